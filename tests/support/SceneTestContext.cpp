/*
 * Builds a runtime with the platform's and the game's types for a test, and holds the small
 * helpers tests use around it. Construction fills the registry once, and makeRuntime then builds
 * the store, runtime and systems, again at each restart. Scenes from JSON text or documents go
 * through loadDocument, and stepping by seconds is turned into whole frames. The hook log is one
 * list shared by the whole process, so a new context empties it.
 */
#include "support/SceneTestContext.h"

#include "game/GameTypes.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/Fields.h"
#include "platform/services/MemoryStore.h"
#include "platform/services/SqliteStore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

SceneTestContext::SceneTestContext() : SceneTestContext(Setup{}) {}

SceneTestContext::SceneTestContext(Setup setup) : setup_(std::move(setup)) {
    if (setup_.assetsDir.empty()) setup_.assetsDir = VANTREL_ASSETS_DIR;
    registerPlatformTypes(registry_);
    registerGameTypes(registry_);
    registry_.add<HookRecorder>("HookRecorder");
    HookRecorder::log().clear();
    makeRuntime();
}

SceneTestContext::~SceneTestContext() { runtime_.reset(); }

void SceneTestContext::makeRuntime() {
    std::unique_ptr<KeyValueStore> store;
    // Without a data folder, or when the file store cannot be opened, the store is in memory, and
    // a restart then begins with an empty one.
    if (!setup_.dataDir.empty()) store = SqliteStore::open(setup_.dataDir);
    if (!store) store = std::make_unique<MemoryStore>();
    runtime_ = std::make_unique<Runtime>(registry_, Assets(setup_.assetsDir), std::move(store));
    systemsError_.clear();
    // systemsReady() looks only at whether the text is empty, so a failure that gave no reason
    // needs one here.
    if (!addPlatformSystems(*runtime_, setup_.platform, systemsError_) && systemsError_.empty())
        systemsError_ = "the platform's systems could not be made";
}

void SceneTestContext::restart() {
    // The old runtime must be gone before makeRuntime opens the same store file; assigning over it
    // would keep both alive for a while.
    runtime_.reset();
    makeRuntime();
}

void SceneTestContext::load(const std::string& sceneName) { runtime_->loadSceneNow(sceneName); }

void SceneTestContext::loadJson(const std::string& json) { loadDocument(nlohmann::json::parse(json)); }

void SceneTestContext::loadDocument(nlohmann::json document) {
    if (!document.contains("scene")) document["scene"] = "Test";
    runtime_->loadSceneFromJson(document, "test scene");
}

void SceneTestContext::step(int frames) {
    for (int i = 0; i < frames; ++i) runtime_->frame(setup_.frameTime);
}

void SceneTestContext::stepSeconds(float seconds) {
    // The small slack absorbs rounding: 0.1 s at 1/60 s is 6 frames, and a quotient a hair above 6
    // must not become 7. A real remainder still rounds up, so 0.11 s (6.6) gives 7.
    const int frames = static_cast<int>(std::ceil(seconds / setup_.frameTime - 1e-4f));
    step(std::max(frames, 0));
}

// Roots are tried first, so a root wins over a nested object of the same name. Gives null when no
// object has the name.
GameObject* SceneTestContext::object(const std::string& name) const {
    for (GameObject* root : runtime_->scene().rootObjects()) {
        if (root->name() == name) return root;
    }
    // Then anywhere, inactive ones included.
    std::vector<GameObject*> stack = runtime_->scene().rootObjects();
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->name() == name) return o;
        for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
    }
    return nullptr;
}

LogCapture::LogCapture() {
    // The listener holds this object's address, so the destructor has to remove it before the
    // lines go away.
    id_ = Log::addListener([this](Log::Level level, const std::string& line) {
        lines_.push_back(line);
        if (level == Log::Level::Error) errors_.push_back(line);
    });
}

LogCapture::~LogCapture() { Log::removeListener(id_); }

bool LogCapture::contains(const std::string& text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The random number keeps test processes apart, the counter the folders within one process.
    path_ = fs::temp_directory_path() /
            ("vantrel-test-" + std::to_string(rd()) + "-" + std::to_string(counter.fetch_add(1)));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which matters in a
    // destructor.
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const std::string& relative, const std::string& text) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string>& HookRecorder::log() {
    static std::vector<std::string> entries;
    return entries;
}

// Matches the text anywhere in an entry: ".update" picks one hook, "door." one label, but also a
// label that merely ends in "door".
std::vector<std::string> HookRecorder::filtered(const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& e : log())
        if (e.find(part) != std::string::npos) out.push_back(e);
    return out;
}

void HookRecorder::describe(Fields& f) { f("label", label); }
