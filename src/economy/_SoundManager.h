#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class AudioSource;

// The booster panel's click sound, on the scene object's own audio source.
class _SoundManager : public Behaviour {
public:
    static inline Ref<_SoundManager> Instance;

    Ref<AudioSource> _audioSource;
    AudioClipHandle _buttonClickSound;

    void describe(Fields& f) override;
    void start() override;
    void Play_ButtonClick_Sound();
};
