/*
 * Drives the program one frame at a time and switches between scenes. A frame lets the systems
 * read events, runs as many fixed simulation steps as the elapsed time allows, then runs the
 * update hooks, routines and late hooks, and finally destroys queued objects, applies a requested
 * scene and renders. Time that does not fill a whole step stays in an accumulator, which also
 * gives the interpolation factor handed to the systems. A scene is built completely before the old
 * one is unloaded, so a load error leaves the running scene untouched.
 */
#include "platform/core/Runtime.h"

#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneError.h"
#include "platform/core/SceneLoader.h"
#include "platform/services/KeyValueStore.h"
#include "platform/services/Prefs.h"

#include <cmath>
#include <exception>

namespace {

// Sections of a scene file carry settings, not objects, so they cannot hold references.
class SectionContext : public FieldContext {
public:
    SectionContext(Runtime& runtime, std::string fileName, const std::string& section) : runtime_(runtime) {
        file = std::move(fileName);
        fieldPath.push_back(section);
    }
    void deferReference(const Json&, Assign) override { fail("a section cannot refer to objects"); }
    Json writeReference(const GameObject*, const Component*) override { return Json(); }
    Runtime& runtime() override { return runtime_; }
    const ComponentRegistry& registry() override { return runtime_.registry(); }

private:
    Runtime& runtime_;
};

// Float sums of frame times land a hair below whole steps; this keeps 1/60 s frames from losing one.
constexpr double kStepEpsilon = 1e-7;

} // namespace

// Members are built in the order the header declares them, not the order written here: `clock_`
// has to stay declared before `scheduler_`, which is constructed from it.
Runtime::Runtime(const ComponentRegistry& registry, Assets assets, std::unique_ptr<KeyValueStore> prefs)
    : registry_(registry),
      assets_(std::move(assets)),
      prefs_(std::move(prefs)),
      scheduler_(clock_),
      scene_(*this),
      loader_(std::make_unique<SceneLoader>(*this)) {
    // The value returned here is passed back to `bind` at the very end of the destructor, after
    // component teardown has finished with this runtime's store.
    previousPrefs_ = Prefs::bind(prefs_.get());
    layerNames_[0] = "Default";
}

Runtime::~Runtime() {
    for (Behaviour* b : scene_.findObjectsOfType<Behaviour>(true)) {
        // A destructor must not throw: a failing hook is logged and the others still run.
        try {
            b->onApplicationQuit();
        } catch (const std::exception& e) {
            Log::error("application quit hook on '{}' failed: {}", b->gameObject().name(), e.what());
        }
    }
    // Components see their systems and services while they are torn down.
    scene_.clear();
    // The scheduler is emptied only after the scene, because tearing down components still calls
    // it to stop their routines. The systems then go newest first, so one may depend on those
    // added before it.
    scheduler_.clear();
    while (!systems_.empty()) systems_.pop_back();
    Prefs::bind(previousPrefs_);
}

void Runtime::addSceneSection(const std::string& key, SettingsHandler handler) { sections_[key] = std::move(handler); }

// A key without a registered handler is skipped without an error.
void Runtime::applySceneSection(const std::string& key, const nlohmann::json& value, FieldContext& context) {
    auto it = sections_.find(key);
    if (it != sections_.end()) it->second(value, context);
}

void Runtime::setLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) layerNames_[static_cast<std::size_t>(layer)] = std::move(name);
}

// The lowest matching index wins. Unnamed layers hold empty strings, so an empty name is refused
// instead of matching the first of them.
int Runtime::layerFromName(const std::string& name) const {
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && layerNames_[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

void Runtime::loadSceneNow(const std::string& name) {
    auto file = assets_.sceneFile(name);
    if (!file) throw SceneError("no scene named \"" + name + "\" in assets/scenes");
    // Loading finishes before `switchTo` starts, so an exception from the loader leaves the
    // current scene as it was.
    switchTo(loader_->loadFile(*file));
}

void Runtime::loadSceneFromJson(const nlohmann::json& document, const std::string& displayName) {
    switchTo(loader_->loadDocument(document, displayName, assets_.root() / "scenes"));
}

void Runtime::switchTo(LoadedScene loaded) {
    // This switch replaces a request made earlier. One made by the hooks that run below is kept
    // and applied at the end of a later frame.
    pendingScene_.reset();
    for (auto& s : systems_) s->sceneUnloading();
    scene_.unloadForSceneChange(loaded.name);
    // Sections are applied between unloading and `adopt`, so wake-up hooks of the new objects
    // already see the new settings and layer names.
    for (auto& [key, value] : loaded.sections) {
        SectionContext context(*this, loaded.file, key);
        if (key == "layers") {
            // Names from the previous scene are dropped first, except layer 0, which keeps its
            // name unless the section replaces it. A section of ["Default", "Ground"] leaves
            // layers 2 to 31 unnamed.
            for (int i = 1; i < 32; ++i) layerNames_[static_cast<std::size_t>(i)].clear();
            for (std::size_t i = 0; i < value.size(); ++i) layerNames_[i] = value[i].get<std::string>();
            continue;
        }
        applySceneSection(key, value, context);
    }
    clock_.markSceneLoaded();
    // Counted now because the list is moved away on the next line and the log message still needs
    // the number.
    const std::size_t count = loaded.objects.size();
    scene_.adopt(std::move(loaded.objects));
    for (auto& s : systems_) s->sceneLoaded();
    Log::info("scene \"{}\" loaded from {} ({} objects)", loaded.name, loaded.file, count);
}

void Runtime::applyPendingScene() {
    if (!pendingScene_) return;
    const std::string name = *pendingScene_;
    // Cleared before loading, so a scene that fails is not tried again on the next frame.
    pendingScene_.reset();
    try {
        loadSceneNow(name);
    } catch (const SceneError& e) {
        failure_ = e.what();
        Log::error("cannot load scene \"{}\": {}", name, e.what());
        quit(1);
    }
}

void Runtime::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    Log::infoLine(paused ? "paused (in the background)" : "resumed");
    for (auto& s : systems_) s->pausedChanged(paused);
}

bool Runtime::waitForEvents(double seconds) {
    // The first system that can wait does so for the whole runtime; asking the others too could
    // add up to several times `seconds`.
    for (auto& s : systems_)
        if (s->waitForEvents(seconds)) return true;
    return false;
}

void Runtime::quit(int exitCode) {
    // The first call sets the code, and later only a non-zero one replaces it: quit(1) followed by
    // quit() still exits with 1, while quit() followed by quit(2) exits with 2.
    if (!quitRequested_ || exitCode != 0) exitCode_ = exitCode;
    quitRequested_ = true;
}

void Runtime::frame(float frameSeconds) {
    // A NaN, infinite or negative duration would corrupt the accumulator for good, so it counts as
    // a frame of no length.
    if (!std::isfinite(frameSeconds) || frameSeconds < 0) frameSeconds = 0;
    for (auto& s : systems_) s->beginFrame();
    const bool redraw = redrawRequested_;
    // Taken and cleared up front, so a request made later in this frame counts for the next one.
    redrawRequested_ = false;
    if (paused_) {
        if (redraw)
            for (auto& s : systems_) s->render(interpolation());
        // Leaving before the clock advances keeps paused time out of the simulation; starts,
        // destruction and scene requests wait as well.
        return;
    }
    clock_.beginFrame(frameSeconds);
    scene_.runPendingStarts();

    accumulator_ += clock_.deltaTime_;
    int steps = 0;
    // The cap bounds the work in one frame. With 10.5 steps accumulated, 8 run and 2.5 remain; the
    // `fmod` below then keeps 0.5 and drops two whole steps.
    while (accumulator_ + kStepEpsilon >= Clock::kFixedStep && steps < kMaxFixedStepsPerFrame) {
        clock_.inFixedStep_ = true;
        scene_.runFixedUpdate();
        for (auto& s : systems_) s->physicsStep(Clock::kFixedStep);
        for (auto& s : systems_) s->afterPhysicsStep();
        clock_.inFixedStep_ = false;
        accumulator_ -= Clock::kFixedStep;
        ++steps;
        // Behaviours created during this step are started now, so they can take part in the next
        // step of the same frame.
        scene_.runPendingStarts();
    }
    // The epsilon can let a step run a hair early and leave a tiny negative remainder, which would
    // make the interpolation factor negative.
    if (accumulator_ < 0) accumulator_ = 0;
    // A long stall is not caught up: the simulation slows down instead of spiralling.
    if (accumulator_ >= Clock::kFixedStep) accumulator_ = std::fmod(accumulator_, Clock::kFixedStep);

    for (auto& s : systems_) s->beforeUpdate(interpolation());
    scene_.runUpdate();
    scheduler_.run();
    scene_.runLateUpdate();
    for (auto& s : systems_) s->endFrame();
    // Queued destruction finishes before the scene changes, and both come before rendering, so the
    // picture drawn below already shows the new scene.
    scene_.flushDestroyed();
    applyPendingScene();
    for (auto& s : systems_) s->render(interpolation());
    clock_.endFrame();
}
