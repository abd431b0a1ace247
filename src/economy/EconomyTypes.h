#pragma once

class ComponentRegistry;

// Registers the economy's component types under their scene names.
void registerEconomyTypes(ComponentRegistry& registry);
