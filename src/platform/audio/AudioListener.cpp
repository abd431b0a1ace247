/*
 * Makes this the audio system's listener when enabled and withdraws it when disabled or destroyed;
 * without an audio system nothing happens.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Runtime.h"

AudioListener::~AudioListener() = default;

void AudioListener::onEnable() {
    if (auto* audio = runtime().system<AudioSystem>()) audio->setListener(this);
}

void AudioListener::onDisable() {
    if (auto* audio = runtime().system<AudioSystem>()) audio->removeListener(*this);
}

void AudioListener::onDestroy() { onDisable(); }
