/*
 * Builds the JSON objects and car templates that the spawner tests run on, and picks the spawned
 * cars out of a running scene. A SpawnerAssets writes its templates to a folder of its own, and
 * setup() points a scene context at that folder. The spawner_scene functions each return one
 * object, and scene() wraps a list of them into a document to load. Objects refer to each other by
 * id, so a scene with manager() also needs player(). spawnedCars() reads the outcome once frames
 * have run.
 */
#include "traffic/SpawnerFixture.h"

#include "platform/core/Scene.h"

using json = nlohmann::json;

namespace {

json at(const Vec3& p) { return json::array({p.x, p.y, p.z}); }

// A wheel is a bare transform with no components. VehicleControl finds it through its id, written
// "#wheelFR" and so on.
json wheel(const std::string& id, const std::string& name, const Vec3& p) {
    return {{"id", id}, {"name", name}, {"position", at(p)}};
}

// The car structure the game's templates share; `driver` false leaves the AIVehicle out and `wheels`
// says how many of the four wheel slots are set.
json carTemplate(const std::string& name, bool driver, int wheels) {
    json root = {{"id", "car"}, {"name", name}, {"tag", "Vehicle"}, {"layer", 12}};
    json components = json::array();
    components.push_back({{"type", "Rigidbody"}, {"mass", 1400}, {"interpolate", true}});
    // The box spans y 0.4 to 1.5 and z -2.1 to 2.1, so RayPoint at z 2.1 lies on its front face.
    // The Body child repeats this centre and size; change them together.
    components.push_back({{"type", "BoxCollider"}, {"center", {0, 0.95, 0}}, {"size", {1.8, 1.1, 4.2}}});
    // The mask 12544 is 2^13 + 2^12 + 2^8, so it includes layer 12, the car's own.
    if (driver)
        components.push_back({{"type", "AIVehicle"},
                              {"vehicleStatus", "AI"},
                              {"forwardSpeed", 12},
                              {"nextNodeDistance", 8},
                              {"raycastPoint", "#rayPoint"},
                              {"layerMask", 12544}});
    json slots = {{"frontWheelDrive", false}, {"backWheelDrive", true}};
    // Slot names and ids pair up by index, so both lists must keep the same order.
    const char* names[] = {"frontRight", "frontLeft", "backRight", "backLeft"};
    const char* ids[] = {"#wheelFR", "#wheelFL", "#wheelRR", "#wheelRL"};
    // With `wheels` 2 only the front slots are set and the back keys are absent, not null, though
    // all four wheel children still exist. `wheels` must not exceed 4, the length of both lists.
    for (int i = 0; i < wheels; ++i) slots[names[i]] = ids[i];
    components.push_back(
        {{"type", "VehicleControl"},
         {"carWheels", {{"wheels", slots}, {"setting", {{"Radius", 0.33}, {"Distance", 0.2}}}}}});
    components.push_back(
        {{"type", "DestroyGameObject"}, {"myRoot", "#car"}, {"myBody", "#body"}, {"vehicle", true}});
    root["components"] = components;
    // json::array is spelled out because a braced list of pairs that each start with a string
    // would turn into a JSON object.
    root["children"] =
        json::array({{{"id", "body"},
                      {"name", "Body"},
                      {"position", {0, 0.95, 0}},
                      {"scale", {1.8, 1.1, 4.2}},
                      {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "Box"}}})}},
                     {{"id", "rayPoint"}, {"name", "RayPoint"}, {"position", {0, 0.6, 2.1}}},
                     wheel("wheelFR", "WheelFR", {0.8f, 0.33f, 1.3f}),
                     wheel("wheelFL", "WheelFL", {-0.8f, 0.33f, 1.3f}),
                     wheel("wheelRR", "WheelRR", {0.8f, 0.33f, -1.3f}),
                     wheel("wheelRL", "WheelRL", {-0.8f, 0.33f, -1.3f})});
    return {{"template", name}, {"objects", json::array({root})}};
}

}  // namespace

SpawnerAssets::SpawnerAssets() {
    dir_.write("scenes/.keep", "");
    // The same name serves as file name, "template" entry and root object name; the tests look for
    // it in error lines and in the drawn template.
    dir_.write("templates/CarFixture.json", carTemplate("CarFixture", true, 4).dump(1));
    dir_.write("templates/CarNoDriver.json", carTemplate("CarNoDriver", false, 4).dump(1));
    dir_.write("templates/CarTwoWheels.json", carTemplate("CarTwoWheels", true, 2).dump(1));
}

// The folder belongs to dir_, so this object has to exist before a context is built from the
// result. The Spawner fixture therefore declares `assets` ahead of `ctx`.
SceneTestContext::Setup SpawnerAssets::setup(float frameTime) const {
    SceneTestContext::Setup s;
    s.assetsDir = dir_.path();
    s.frameTime = frameTime;
    return s;
}

namespace spawner_scene {

json ground() {
    return {{"id", "ground"},
            {"name", "Ground"},
            {"tag", "street"},
            {"layer", 10},
            {"position", {0, -0.5, 0}},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {500, 1, 500}}}})}};
}

// `templates` goes in unchanged, so a null entry reaches the manager as an empty slot.
json manager(const json& templates, int maxVehicles) {
    return {{"id", "trafficManager"},
            {"name", "TrafficManager"},
            {"components", json::array({{{"type", "AIContoller"},
                                         {"playerCamera", "#player"},
                                         {"maxVehicles", maxVehicles},
                                         {"vehiclesPrefabs", templates}}})}};
}

json player(const Vec3& p) {
    return {{"id", "player"},
            {"name", "Player"},
            {"position", at(p)},
            {"components", json::array({{{"type", "HookRecorder"}}})}};
}

// The mask 1 << 11 selects layer 11, on which waypoint() puts its objects; the two must change
// together.
json spawner(const Vec3& p) {
    return {{"id", "spawner"},
            {"name", "Spawner"},
            {"position", at(p)},
            {"components", json::array({{{"type", "CreateAI"}, {"nodeMask", 1 << 11}}})}};
}

json camera() {
    return {{"id", "cam"},
            {"name", "Cam"},
            {"tag", "MainCamera"},
            {"position", {0, 1, 0}},
            {"components", json::array({{{"type", "Camera"}, {"farClipPlane", 1000}}})}};
}

json waypoint(const std::string& id, const Vec3& p, json fields) {
    // `fields` is a copy, so the caller's object stays as it was. A given "type" is overwritten, a
    // given widthDistance is kept. The Node must stay the first component: a test erases entry 0
    // to get a waypoint without one.
    fields["type"] = "Node";
    if (!fields.contains("widthDistance")) fields["widthDistance"] = 3.5;
    return {{"id", id},
            {"name", id},
            {"layer", 11},
            {"position", at(p)},
            {"components",
             json::array({fields, {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 1.5}}})}};
}

json taggedBox(const std::string& id, const std::string& tag, const Vec3& p) {
    return {{"id", id},
            {"name", id},
            {"tag", tag},
            {"position", at(p)},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}})}};
}

json scene(const std::vector<json>& objects) { return {{"objects", objects}}; }

}  // namespace spawner_scene

std::vector<GameObject*> spawnedCars(const Scene& scene) {
    std::vector<GameObject*> out;
    for (GameObject* root : scene.rootObjects())
        if (root->name() == "AIVehicle" && !root->isMarkedForDestroy()) out.push_back(root);
    return out;
}
