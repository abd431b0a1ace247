#pragma once

class ComponentRegistry;

// Registers the level-play components under their scene names.
void registerLevelTypes(ComponentRegistry& registry);
