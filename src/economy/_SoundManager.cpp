/*
 * Plays a click sound: start() publishes the component as Instance and prefers its own object's
 * audio source over the described one, and without a source or clip the handler does nothing.
 */
#include "economy/_SoundManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"

void _SoundManager::describe(Fields& f) {
    f("_audioSource", _audioSource)("_buttonClickSound", _buttonClickSound);
    f.handler("Play_ButtonClick_Sound", &_SoundManager::Play_ButtonClick_Sound);
}

void _SoundManager::start() {
    Instance = refTo(this);
    if (AudioSource* own = getComponent<AudioSource>()) _audioSource = refTo(own);
}

void _SoundManager::Play_ButtonClick_Sound() {
    if (_audioSource && _buttonClickSound.clip) _audioSource->playOneShot(_buttonClickSound);
}
