// vantrel_audioprobe CLIP SECONDS PITCH...: plays CLIP (a WAV or Ogg file) looping at each PITCH for
// SECONDS, with 0.3 s of silence after each, through the default OpenAL device.
//   ALSOFT_DRIVERS=wave ALSOFT_CONF=probe.conf vantrel_audioprobe engine_high.wav 2 1 2 3
// with probe.conf holding "[wave]" and "file = out.wav" records the result.
#include "platform/audio/AudioClip.h"
#include "platform/audio/OpenAlBackend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
void pump(AudioBackend& backend, double seconds) {
    const auto step = std::chrono::milliseconds(20);
    for (double t = 0; t < seconds; t += 0.02) {
        backend.update(0.02f);
        std::this_thread::sleep_for(step);
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vantrel_audioprobe CLIP SECONDS PITCH...\n");
        return 2;
    }
    std::string error;
    auto clip = AudioClip::load(argv[1], "probe", 600.0, error);
    if (!clip) {
        std::fprintf(stderr, "vantrel_audioprobe: %s %s\n", argv[1], error.c_str());
        return 1;
    }
    auto backend = OpenAlBackend::open(error);
    if (!backend) {
        std::fprintf(stderr, "vantrel_audioprobe: %s\n", error.c_str());
        return 1;
    }
    const double seconds = std::atof(argv[2]);
    const AudioBackend::Voice voice = backend->createVoice();
    backend->setClip(voice, clip);
    pump(*backend, 0.3);
    for (int i = 3; i < argc; ++i) {
        VoiceParams p;
        p.pitch = static_cast<float>(std::atof(argv[i]));
        p.loop = true;
        backend->setParams(voice, p);
        backend->play(voice);
        pump(*backend, seconds);
        backend->stop(voice);
        pump(*backend, 0.3);
        std::printf("played at pitch %s\n", argv[i]);
    }
    return 0;
}
