// Audio: the per-frame cost of placing and attenuating many playing 3D sources (traffic engines and
// wheels), on the null backend so that only our own work is measured.
#include "platform/PlatformTypes.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/MemoryStore.h"

#include <benchmark/benchmark.h>

namespace {

// Builds an otherwise empty scene with one listener and the requested number of looping sources,
// runs one frame untimed, then times a loop that moves the sources and steps a frame. The timed
// figure therefore includes the transform writes and the rest of the frame.
void AudioFrameWithPlaying3dSources(benchmark::State& state) {
    Log::setConsoleQuiet(true);
    ComponentRegistry registry;
    registerPlatformTypes(registry);
    Runtime runtime(registry, Assets(VANTREL_ASSETS_DIR), std::make_unique<MemoryStore>());
    runtime.loadSceneFromJson({{"scene", "Bench"}, {"objects", nlohmann::json::array()}}, "bench");
    runtime.addSystem(AudioSystem::create(runtime, true));
    auto clip = AudioClip::fromSamples("hum", 44100, 1, std::vector<std::int16_t>(44100, 1000));
    runtime.scene().createObject("Camera")->addComponent<AudioListener>();
    const auto count = static_cast<int>(state.range(0));
    std::vector<GameObject*> cars;
    for (int i = 0; i < count; ++i) {
        GameObject* o = runtime.scene().createObject("car " + std::to_string(i));
        auto* s = o->addComponent<AudioSource>();
        // The clip holds 44100 mono samples at 44100 Hz, one second, so an unlooped source could
        // run out mid-measurement.
        s->loop = true;
        s->spatialBlend = 1;
        // Odd indices take the custom curve, even ones the logarithmic: 50 of each at 100 sources.
        s->rolloffMode = i % 2 ? AudioRolloff::Custom : AudioRolloff::Logarithmic;
        s->rolloffCurve = {{0, 1}, {0.3f, 0.4f}, {1, 0}};
        s->setClip(clip);
        s->play();
        cars.push_back(o);
    }
    runtime.frame(1.0f / 60.0f);
    float x = 0;
    for (auto _ : state) {
        x += 0.1f;
        // x grows every iteration, so no position repeats the last; z is the name's length, 5 for
        // "car 7", 6 for "car 42".
        for (GameObject* o : cars)
            o->transform().setPosition(Vec3(x, 0, static_cast<float>(o->name().size())));
        runtime.frame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// Zero sources gives the baseline to subtract from the other two.
BENCHMARK(AudioFrameWithPlaying3dSources)->Arg(0)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
