#pragma once

class ComponentRegistry;

// Registers the menus' component types under their scene names.
void registerMenusTypes(ComponentRegistry& registry);
