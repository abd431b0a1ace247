#pragma once

#include "platform/core/Assets.h"
#include "platform/core/Clock.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

class ComponentRegistry;
class FieldContext;
class KeyValueStore;
class SceneLoader;

// Owns the clock, the scheduler, the scene, the services and the systems, and runs the frame.
class Runtime {
public:
    static constexpr int kMaxFixedStepsPerFrame = 8;

    Runtime(const ComponentRegistry& registry, Assets assets, std::unique_ptr<KeyValueStore> prefs);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    Scene& scene() { return scene_; }
    KeyValueStore& prefs() { return *prefs_; }
    const ComponentRegistry& registry() const { return registry_; }
    Assets& assets() { return assets_; }
    SceneLoader& loader() { return *loader_; }

    // Adds a system; the runtime owns it. Systems are reached by type.
    template <class T>
    T& addSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systemsByType_[std::type_index(typeid(T))] = system.get();
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* system() const {
        auto it = systemsByType_.find(std::type_index(typeid(T)));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // A top-level section of scene files ("physics", "render") that a system reads; the handler
    // runs when such a scene loads, before its objects wake, and reports bad data through the context.
    using SettingsHandler = std::function<void(const nlohmann::json&, FieldContext&)>;
    void addSceneSection(const std::string& key, SettingsHandler handler);
    bool hasSceneSection(const std::string& key) const { return sections_.count(key) != 0; }
    void applySceneSection(const std::string& key, const nlohmann::json& value, FieldContext& context);

    // Loads a scene at once; throws SceneError when it cannot (nothing changes then).
    void loadSceneNow(const std::string& name);
    // Loads a scene from a JSON document (tests, tools); same rules as a file.
    void loadSceneFromJson(const nlohmann::json& document, const std::string& displayName);
    // Requested during a frame, applied at the end of it.
    void loadScene(const std::string& name) { pendingScene_ = name; }
    const std::optional<std::string>& pendingScene() const { return pendingScene_; }

    // Runs one frame of `frameSeconds` real time.
    void frame(float frameSeconds);
    // While paused (focus lost, minimised, in the background) frames only read events and draw
    // nothing, unless the window asks for its picture again (exposed, resized).
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // The next frame draws even when paused.
    void requestRedraw() { redrawRequested_ = true; }
    // Sleeps until a system that can wait (the window) has an event queued or `seconds` pass, so that
    // a paused loop does not spin; false, at once, when no system can (headless).
    bool waitForEvents(double seconds);
    float interpolation() const { return static_cast<float>(accumulator_ / Clock::kFixedStep); }

    void quit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }
    // What made the runtime stop with an error (a scene that could not load).
    const std::string& failure() const { return failure_; }

    // Layer names 0..31 (empty for unnamed layers); scene files may name layers.
    const std::array<std::string, 32>& layerNames() const { return layerNames_; }
    void setLayerName(int layer, std::string name);
    int layerFromName(const std::string& name) const;  // -1 when unknown

private:
    void applyPendingScene();
    void switchTo(struct LoadedScene loaded);

    const ComponentRegistry& registry_;
    Assets assets_;
    std::unique_ptr<KeyValueStore> prefs_;
    KeyValueStore* previousPrefs_ = nullptr;
    Clock clock_;
    Scheduler scheduler_;
    Scene scene_;
    std::unique_ptr<SceneLoader> loader_;
    std::vector<std::unique_ptr<RuntimeSystem>> systems_;
    std::map<std::type_index, RuntimeSystem*> systemsByType_;
    std::map<std::string, SettingsHandler> sections_;
    std::array<std::string, 32> layerNames_{};
    std::optional<std::string> pendingScene_;
    double accumulator_ = 0;
    bool paused_ = false;
    bool redrawRequested_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    std::string failure_;
};
