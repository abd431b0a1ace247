#pragma once

class ComponentRegistry;

// Registers "AudioSource" and "AudioListener".
void registerAudioTypes(ComponentRegistry& registry);
