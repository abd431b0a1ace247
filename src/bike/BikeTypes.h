#pragma once

class ComponentRegistry;

// Registers the bike's component types.
void registerBikeTypes(ComponentRegistry& registry);
