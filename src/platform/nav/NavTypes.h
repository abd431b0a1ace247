/*
 * Declares the function that enters the navigation components into a registry.
 */
#pragma once

class ComponentRegistry;

// Registers "NavMeshSurface".
void registerNavTypes(ComponentRegistry& registry);
