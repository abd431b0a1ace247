#pragma once

class ComponentRegistry;

// The one entry point through which the game hands its component types to the platform.
void registerGameTypes(ComponentRegistry& registry);
