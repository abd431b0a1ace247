// UI and text: building the showcase canvas's draw list each frame, and shaping a line of text in
// each script from scratch.
#include "BenchRuntime.h"
#include "game/GameTypes.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/MemoryStore.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextShaper.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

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

// The first draw list of a freshly loaded Showcase (new fonts, atlas and shaping caches each time).
// Arg 0: as loaded headless, nothing warmed; 1: with the texts warmed as a drawing run warms them
// while the scene loads; 2: a later, warm draw list, for comparison.
void UiShowcaseFirstDrawList(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    std::unique_ptr<BenchRuntime> b;
    Vec2 size;
    auto fresh = [&] {
        b = std::make_unique<BenchRuntime>();
        b->runtime->loadSceneNow("Showcase");
        b->runtime->frame(1.0f / 60.0f);  // headless: the canvas is not drawn, so nothing is warm yet
        size = b->runtime->system<Display>()->size();
        if (mode >= 1) b->runtime->system<UiSystem>()->warmTexts();
        if (mode == 2) b->runtime->system<UiSystem>()->buildUiDrawList(size);
    };
    if (mode == 2) fresh();
    for (auto _ : state) {
        if (mode != 2) {
            state.PauseTiming();
            fresh();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(b->runtime->system<UiSystem>()->buildUiDrawList(size).vertices.data());
    }
    state.SetLabel(mode == 0 ? "cold" : mode == 1 ? "cold, texts warmed at load" : "warm");
}
BENCHMARK(UiShowcaseFirstDrawList)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Times each draw-list build the renderer asks the UI for (where text is shaped and rasterised).
class TimedUiSource : public UiDrawSource {
public:
    explicit TimedUiSource(UiDrawSource& inner) : inner_(inner) {}
    const UiDrawList& buildUiDrawList(const Vec2& screenSize) override {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        const UiDrawList& list = inner_.buildUiDrawList(screenSize);
        lastMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        lastCpuMs = threadCpuMs() - cpuStart;
        return list;
    }
    double lastMs = 0;
    double lastCpuMs = 0;  // this thread's processor time: without the moments a busy machine took it away

private:
    UiDrawSource& inner_;
};

// Showcase drawn through the GL backend on the offscreen driver from its load, each iteration a new
// runtime. Counters (milliseconds): the first frame, the worst of the next 119 and the frame it was,
// the worst time any of those 119 spent building the UI's draw list, and the medians of both.
void UiShowcaseFirst120Frames(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformOptions options;
    options.headless = false;
    options.vsync = false;
    double first = 0, worst = 0, worstAt = 0, worstUi = 0, worstUiCpu = 0;
    std::vector<double> frames, uiTimes;
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<BenchRuntime>(options);
        if (!b->ok) {
            state.SkipWithError("no offscreen GL context");
            return;
        }
        TimedUiSource timed(*b->runtime->system<UiSystem>());
        b->runtime->system<RenderSystem>()->setUiSource(&timed);
        state.ResumeTiming();
        b->runtime->loadSceneNow("Showcase");
        for (int i = 0; i < 120; ++i) {
            const auto start = std::chrono::steady_clock::now();
            b->runtime->frame(1.0f / 60.0f);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (i == 0) first = std::max(first, ms);
            if (i > 0 && ms > worst) worst = ms, worstAt = i;
            if (i > 0) worstUi = std::max(worstUi, timed.lastMs);
            if (i > 0) worstUiCpu = std::max(worstUiCpu, timed.lastCpuMs);
            if (i > 0) frames.push_back(ms), uiTimes.push_back(timed.lastMs);
        }
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
    state.counters["firstFrameMs"] = first;
    state.counters["worstLaterFrameMs"] = worst;
    state.counters["worstLaterFrame"] = worstAt;
    state.counters["worstLaterUiMs"] = worstUi;
    state.counters["worstLaterUiCpuMs"] = worstUiCpu;
    // Medians, to tell a stall of the game from the machine being busy for a moment.
    std::sort(frames.begin(), frames.end());
    std::sort(uiTimes.begin(), uiTimes.end());
    state.counters["medianLaterFrameMs"] = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["medianLaterUiMs"] = uiTimes.empty() ? 0 : uiTimes[uiTimes.size() / 2];
}
BENCHMARK(UiShowcaseFirst120Frames)->Iterations(3)->Unit(benchmark::kMillisecond);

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
