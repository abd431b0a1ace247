#pragma once

class ComponentRegistry;

// "Camera", "MeshRenderer", "Light", "ParticleSystem".
void registerRenderTypes(ComponentRegistry& registry);
