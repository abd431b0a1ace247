#pragma once

class ComponentRegistry;

// Registers the game-wide state components under their scene names.
void registerStateTypes(ComponentRegistry& registry);
