// Feeds one input as a scene file and as a template file through the loader, the scene index, a
// scene switch, template instancing and a copy, then runs two frames of what was built.
#include "FuzzTempDir.h"

#include "game/GameTypes.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneError.h"
#include "platform/services/MemoryStore.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Content the fuzzed file can refer to: a template, an included part and a second scene.
constexpr const char* kCarTemplate = R"({"template": "Car", "objects": [{"id": "body", "name": "Car",
    "components": [{"type": "BoxCollider", "size": [2, 1, 4]}, {"type": "Rigidbody", "mass": 900}],
    "children": [{"id": "wheel", "components": [{"type": "SphereCollider", "radius": 0.4}]}]}]})";
constexpr const char* kPart = R"({"objects": [{"id": "lamp", "components": [{"type": "Light"}]}]})";
constexpr const char* kOtherScene = R"({"scene": "Other", "objects": [{"id": "cam", "components":
    [{"type": "Camera"}, {"type": "AudioListener"}]}]})";

struct World {
    FuzzTempDir assets{"vantrel-fuzz-scene"};
    ComponentRegistry registry;

    World() {
        Log::setConsoleQuiet(true);
        registerPlatformTypes(registry);
        registerGameTypes(registry);
        put("templates/Car.json", kCarTemplate);
        put("scenes/parts/Part.json", kPart);
        put("scenes/Other.json", kOtherScene);
    }
    void put(const char* file, const std::string& text) {
        assets.write(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
};

void runFrames(Runtime& runtime) {
    for (int i = 0; i < 2; ++i) runtime.frame(1.0f / 60.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    world.assets.write("scenes/Fuzz.json", data, size);
    world.assets.write("templates/Fuzz.json", data, size);

    Runtime runtime(world.registry, Assets(world.assets.path()), std::make_unique<MemoryStore>());
    std::string error;
    if (!addPlatformSystems(runtime, PlatformOptions{}, error)) return 0;
    // The index reads every scene file, so a bad one must not stop the good ones loading.
    for (const std::string& name : runtime.assets().sceneNames()) {
        try {
            runtime.loadSceneNow(name);
            runFrames(runtime);
        } catch (const SceneError&) {
        }
    }
    std::shared_ptr<const Template> made;
    try {
        made = runtime.assets().loadTemplate("Fuzz");
    } catch (const SceneError&) {
    }
    if (made) {
        if (GameObject* root = runtime.scene().instantiate(*made)) runtime.scene().instantiate(*root);
        runFrames(runtime);
    }
    return 0;
}
