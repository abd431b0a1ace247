// UI and text: building the showcase canvas's draw list each frame, and shaping a line of text in
// each script from scratch.
#include "BenchRuntime.h"
#include "game/GameTypes.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/MemoryStore.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextShaper.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"

#include <benchmark/benchmark.h>

namespace {

struct UiBench : BenchRuntime {
    UiBench() {
        runtime->loadSceneNow("UiShowcase");
        runtime->frame(1.0f / 60.0f);
    }
};

void UiShowcaseDrawList(benchmark::State& state) {
    UiBench b;
    UiSystem& ui = *b.runtime->system<UiSystem>();
    const Vec2 size = b.runtime->system<Display>()->size();
    std::size_t vertices = 0;
    for (auto _ : state) {
        const UiDrawList& list = ui.buildUiDrawList(size);
        vertices = list.vertices.size();
        benchmark::DoNotOptimize(list.indices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["batches"] = static_cast<double>(ui.drawList().batches.size());
}
BENCHMARK(UiShowcaseDrawList);

void UiShowcaseFrame(benchmark::State& state) {
    UiBench b;
    for (auto _ : state) b.runtime->frame(1.0f / 60.0f);
}
BENCHMARK(UiShowcaseFrame);

void TextShapeLine(benchmark::State& state) {
    static FontLibrary fonts;
    const std::pair<const char*, const char*> lines[] = {
        {"English", "Park your bike on the marked spot"},
        {"Arabic", "اركن دراجتك في المكان المحدد"},
        {"Hindi", "अपनी बाइक चिह्नित स्थान पर पार्क करें"},
        {"Japanese", "バイクを指定の場所に駐車しよう"},
    };
    const auto& [language, text] = lines[state.range(0)];
    TextShaper shaper(fonts);
    TextStyle style;
    style.fontSize = 36;
    style.language = language;
    style.maxWidth = 400;
    for (auto _ : state) benchmark::DoNotOptimize(shaper.shape(text, style));
    state.SetLabel(language);
}
BENCHMARK(TextShapeLine)->DenseRange(0, 3);

}  // namespace
