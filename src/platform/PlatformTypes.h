#pragma once

class ComponentRegistry;
class Runtime;

// Registers the platform's own component types (cameras, bodies, widgets, sources) under their
// scene names.
void registerPlatformTypes(ComponentRegistry& registry);
