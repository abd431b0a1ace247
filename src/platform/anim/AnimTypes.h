/*
 * Declares the entry point that puts the animation component types into a registry.
 */
#pragma once

class ComponentRegistry;

// "Animation".
void registerAnimTypes(ComponentRegistry& registry);
