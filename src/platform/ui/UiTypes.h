#pragma once

class ComponentRegistry;

// Registers the widget component types under their scene names.
void registerUiTypes(ComponentRegistry& registry);
