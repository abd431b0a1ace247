#pragma once

#include "platform/PlatformSystems.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Drives a runtime in tests: loads a scene from the assets or from JSON written in the test, steps
// frames with a fixed frame time, and gives access to the store and the scene's objects.
class SceneTestContext {
public:
    struct Setup {
        std::filesystem::path assetsDir;  // default: the game's assets
        std::filesystem::path dataDir;    // when set, the store is prefs.db there; otherwise in memory
        float frameTime = 1.0f / 60.0f;
        PlatformOptions platform;  // headless unless a test asks for a window
    };

    SceneTestContext();
    explicit SceneTestContext(Setup setup);
    ~SceneTestContext();

    Runtime& runtime() { return *runtime_; }
    Scene& scene() { return runtime_->scene(); }
    KeyValueStore& prefs() { return runtime_->prefs(); }
    ComponentRegistry& registry() { return registry_; }
    // False (with the reason) when a window or device the set-up asked for could not be opened.
    bool systemsReady() const { return systemsError_.empty(); }
    const std::string& systemsError() const { return systemsError_; }

    // Loads a scene of the assets by name (throws SceneError like the game would fail).
    void load(const std::string& sceneName);
    // Loads a scene written in the test: {"scene": "...", "objects": [...]}; "scene" may be left out.
    void loadJson(const std::string& json);
    void loadJson(const char* json) { loadJson(std::string(json)); }
    void loadJson(nlohmann::json document) { loadDocument(std::move(document)); }
    void loadDocument(nlohmann::json document);

    void step(int frames = 1);
    // Steps whole frames until at least `seconds` of frame time has passed.
    void stepSeconds(float seconds);
    float frameTime() const { return setup_.frameTime; }

    GameObject* object(const std::string& name) const;
    template <class T>
    T* find() const {
        return runtime_->scene().findObjectOfType<T>(true);
    }

    // Recreates the runtime on the same store file (a restart of the game); objects are gone.
    void restart();

private:
    void makeRuntime();

    Setup setup_;
    ComponentRegistry registry_;
    std::unique_ptr<Runtime> runtime_;
    std::string systemsError_;
};

// Collects log lines while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& text) const;

private:
    int id_;
    std::vector<std::string> lines_;
    std::vector<std::string> errors_;
};

// A fresh folder under the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    // Writes a text file under the folder (creating subfolders) and returns its path.
    std::filesystem::path write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// Every byte of a file; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& file);

// Records every hook it receives as "<label>.<hook>" in one shared list, in order.
class HookRecorder : public Behaviour {
public:
    static std::vector<std::string>& log();
    // The entries of one hook kind, or of one label, in order.
    static std::vector<std::string> filtered(const std::string& part);

    explicit HookRecorder(std::string label = "recorder") : label(std::move(label)) {}

    std::string label;
    int updates = 0;

    void describe(Fields& f) override;
    void awake() override { record("awake"); }
    void onEnable() override { record("enable"); }
    void start() override { record("start"); }
    void update() override {
        ++updates;
        record("update");
    }
    void fixedUpdate() override { record("fixed"); }
    void lateUpdate() override { record("late"); }
    void onDisable() override { record("disable"); }
    void onDestroy() override { record("destroy"); }

private:
    void record(const char* hook) { log().push_back(label + "." + hook); }
};
