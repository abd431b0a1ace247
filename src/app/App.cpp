#include "app/App.h"

#include "app/PrefsCommand.h"
#include "bike/DriveDemo.h"
#include "game/GameTypes.h"
#include "game/SavingNotice.h"
#include "level/Autopilot.h"
#include "level/AutopilotTakeover.h"
#include "level/GamePlayUIController.h"
#include "level/ScriptedInputRunner.h"
#include "level/StateDump.h"
#include "level/TrafficSpectator.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneError.h"
#include "platform/services/Application.h"
#include "platform/services/DataDirectory.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/MemoryStore.h"
#include "platform/services/SqliteStore.h"
#include "platform/window/WindowPlacement.h"
#include "state/Constant.h"
#include "traffic/TrafficStats.h"

#include <SDL.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr float kLongestFrame = 0.1f;    // seconds; a longer stall (a breakpoint, a drag) is not simulated
constexpr int kTargetFps = 60;           // until the game asks the application for another rate
constexpr double kBackgroundWait = 0.1;  // seconds; a paused game still looks at its clock this often

// The content folder next to the executable (build and install layouts) or in the working folder.
fs::path findAssets() {
    std::vector<fs::path> candidates;
    if (char* base = SDL_GetBasePath()) {
        const fs::path dir(base);
        SDL_free(base);
        candidates = {dir / "assets", dir / ".." / "assets", dir / ".." / "share" / "vantrel" / "assets"};
    }
    candidates.push_back(fs::current_path() / "assets");
    for (const fs::path& c : candidates)
        if (fs::is_directory(c / "scenes")) return fs::weakly_canonical(c);
    return {};
}

std::unique_ptr<KeyValueStore> openStore(const fs::path& dataDir) {
    if (auto store = SqliteStore::open(dataDir)) return store;
    Log::error("progress will not be saved this session");
    return std::make_unique<MemoryStore>("the saved data cannot be opened");
}

// The log is a convenience for `vantrel prefs`: in a read-only folder it goes without, quietly.
bool canAppend(const fs::path& file) { return static_cast<bool>(std::ofstream(file, std::ios::app)); }

}  // namespace

int runApp(const Options& options) {
    if (!options.error.empty()) {
        std::cerr << "vantrel: " << options.error << " (vantrel --help lists the options)\n";
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << versionText();
        return 0;
    }

    // A script with a bad line stops the run before it starts, like a bad option.
    std::optional<InputScript> script;
    if (!options.script.empty()) {
        std::string error;
        script = loadInputScript(options.script, error);
        if (!script) {
            std::cerr << "vantrel: " << error << "\n";
            return 2;
        }
    }

    const fs::path dataDir = options.dataDir.empty() ? defaultDataDirectory() : fs::path(options.dataDir);
    if (dataDir.empty()) {
        std::cerr << "vantrel: no data directory; pass --data-dir DIR\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    const fs::path logFile = dataDir / "vantrel.log";
    if (options.prefsCommand) {
        Log::setConsoleQuiet(true);
        if (canAppend(logFile)) Log::openFile(logFile.string());
        auto store = SqliteStore::open(dataDir);
        if (!store) return 1;
        return runPrefsCommand(*store, options.prefsArgs, std::cin, std::cout, std::cerr);
    }
    Log::openFile(logFile.string());

    const fs::path assets = options.assetsDir.empty() ? findAssets() : fs::path(options.assetsDir);
    if (assets.empty()) {
        Log::error("no content folder found (looked next to the executable); pass --assets DIR");
        return 1;
    }
    if (!fs::is_directory(assets / "scenes", ec)) {
        Log::error("content folder {} {}", assets.string(),
                   fs::is_directory(assets, ec) ? "has no scenes folder" : "does not exist");
        return 1;
    }

    ComponentRegistry registry;
    registerPlatformTypes(registry);
    registerGameTypes(registry);
    Runtime runtime(registry, Assets(assets), openStore(dataDir));
    Log::info("data in {}, content in {}", dataDir.string(), assets.string());

    PlatformOptions platform;
    platform.headless = options.headless;
    // Headless, a size not given is 1920 x 1080; a window picks its own (WindowPlacement).
    const WindowPlacement size = options.headless
                                     ? requestedOr(options.width, options.height, {1920, 1080, false})
                                     : WindowPlacement{options.width, options.height, false};
    platform.width = size.width;
    platform.height = size.height;
    platform.vsync = options.vsync;
    platform.overlay = options.overlay;
    platform.rememberWindow = true;
    platform.dataDir = dataDir;
    std::string error;
    if (!addPlatformSystems(runtime, platform, error)) {
        Log::error("cannot open a window ({}); run with --headless on a machine without a display", error);
        return 1;
    }
    // The phrase table, the house ads, the analytics and the application, reached by their interfaces.
    DesktopServiceOptions services;
    services.dataDir = dataDir;
    services.headless = options.headless;
    services.purchaseLedger = options.purchaseLedger;
    using Answer = DesktopPurchasingOptions::Answer;
    services.purchaseAnswer = options.purchaseAnswer == "confirm"  ? Answer::Confirm
                              : options.purchaseAnswer == "cancel" ? Answer::Cancel
                                                                   : Answer::Ask;
    addDesktopServices(runtime, services);

    // The menu's level choice, made on the command line: read by the gameplay scene when it starts.
    if (options.level) Constant::levelControllerVar = *options.level;
    // The bike page's and the front page's choices, likewise.
    if (options.bike) Constant::bikeIndex = *options.bike;
    if (options.controlMode) Constant::ControlModeDecider = *options.controlMode;
    // Kept across scene loads, so a restarted level adds to the same report.
    TrafficStats* trafficStats =
        options.trafficStats ? &runtime.addSystem(std::make_unique<TrafficStats>(runtime)) : nullptr;
    try {
        runtime.loadSceneNow(options.scene);
    } catch (const SceneError& e) {
        Log::error("cannot load scene \"{}\": {}", options.scene, e.what());
        return 1;
    }
    SavingNotice::addTo(runtime);

    const bool fixedFrames = options.headless || options.frameTime;
    const float fixedFrame = options.frameTime.value_or(kHeadlessFrame);
    Uint64 last = SDL_GetPerformanceCounter();
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    long frames = 0;
    std::optional<DriveDemo> demo;
    if (options.driveDemo) demo.emplace(runtime);
    std::optional<ScriptedInputRunner> scripted;
    if (script) scripted.emplace(runtime, std::move(*script));
    std::optional<Autopilot> autopilot;
    std::optional<AutopilotTakeover> takeover;
    if (options.autopilotTakesOver)
        takeover.emplace(runtime, Options::kGameplayScene, std::cout);
    else if (options.autopilot)
        autopilot.emplace(runtime, *options.level);
    std::optional<TrafficSpectator> spectator;
    if (trafficStats && !options.autopilot) spectator.emplace(runtime);
    // Script times count real frame time from the first scene's load, so that they run on while the
    // simulation is paused (an objective panel waits for its click at time scale 0).
    float sinceLoad = 0;
    float rideSeconds = 0;
    int ridesWon = 0;
    bool rideLost = false;
    while (!runtime.quitRequested() && (!options.frames || frames < *options.frames) &&
           !(autopilot && autopilot->finished())) {
        float dt = fixedFrame;
        if (!fixedFrames) {
            const Uint64 now = SDL_GetPerformanceCounter();
            dt = std::min(kLongestFrame, static_cast<float>((now - last) / ticks));
            last = now;
        }
        if (demo) demo->beforeFrame(rideSeconds);
        if (scripted) scripted->beforeFrame(sinceLoad);
        if (autopilot) autopilot->beforeFrame();
        if (takeover) takeover->beforeFrame();
        if (spectator) spectator->beforeFrame();
        runtime.frame(dt);
        rideSeconds += dt;
        sinceLoad += dt;
        if (demo) demo->afterFrame();
        if (autopilot) autopilot->afterFrame();
        if (takeover) takeover->afterFrame();
        ++frames;
        if (options.rideOn && autopilot && autopilot->finished()) {
            // Won: the level starts again (as its restart button does) for a fresh autopilot.
            std::cout << autopilot->resultLine() << std::endl;
            if (autopilot->exitCode() != 0) {
                rideLost = true;
                break;
            }
            ++ridesWon;
            if (auto* screen = runtime.scene().findObjectOfType<GamePlayUIController>(true))
                screen->Restart();
            autopilot.emplace(runtime, *options.level);
        }
        if (runtime.paused() && runtime.waitForEvents(kBackgroundWait)) {
            last = SDL_GetPerformanceCounter();  // time asleep in the background is no frame's time
            continue;
        }
        if (!options.headless) {
            // The platform's target rate: sleep off what is left of the frame.
            const double spent = (SDL_GetPerformanceCounter() - last) / ticks;
            const Application* app = runtime.system<Application>();
            const int fps = app && app->targetFrameRate() > 0 ? app->targetFrameRate() : kTargetFps;
            const double budget = 1.0 / fps;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    runtime.prefs().save();
    if (takeover) takeover->runEnded();
    if (demo) std::cout << demo->summary() << std::endl;
    if (options.dumpState) std::cout << stateDump(runtime.scene()).dump() << std::endl;
    if (options.rideOn)
        std::cout << fmt::format("autopilot: rides won={} lost={}", ridesWon, rideLost ? 1 : 0) << std::endl;
    else if (autopilot)
        std::cout << autopilot->resultLine() << std::endl;
    if (trafficStats)
        std::cout << trafficStats->line() << '\n' << trafficStats->pedestrianLine() << std::endl;
    if (!options.screenshot.empty() && !savePlatformScreenshot(runtime, platform, options.screenshot))
        return 1;
    if (runtime.exitCode() != 0) return runtime.exitCode();
    Log::info("stopped after {} frames", frames);
    if (options.rideOn) return rideLost || ridesWon == 0 ? 1 : 0;
    if (takeover) return takeover->exitCode();
    return autopilot ? autopilot->exitCode() : 0;
}
