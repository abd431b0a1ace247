/*
 * Turns a scene into the plain data the autopilot plans with: box volumes for the level's goals
 * and a linked graph for its roads. Goals are found by component type and measured in world space
 * from the object's BoxCollider. Road objects are named by their address written as text, so
 * buildRoadGraph can link points by name and sceneRoadObjects can trace them back to objects. That
 * holds only while the same objects exist, so both road functions must see the same loaded scene.
 */
#include "level/AutopilotWorld.h"

#include "level/ChargingPoint.h"
#include "level/CollisionDetector.h"
#include "level/ParkIt.h"
#include "level/RepairPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "traffic/Node.h"
#include "traffic/WaysControl.h"

#include <fmt/format.h>

#include <cmath>

// The point is turned into the box's own axes first, so the test holds for a rotated box. With
// half.x 1.5 and margin -0.5, a point passes up to 1 metre from the middle along x.
bool GoalVolume::contains(const Vec3& p, float margin) const {
    const Vec3 d = glm::inverse(rotation) * (p - centre);
    return std::abs(d.x) <= half.x + margin && std::abs(d.z) <= half.z + margin;
}

Vec3 GoalVolume::local(const Vec3& offset) const { return origin + rotation * offset; }

namespace {

// An object without a BoxCollider gives no volume, and byComponent then leaves it out.
std::optional<GoalVolume> volumeOf(const GameObject& object, GoalVolume::Kind kind) {
    const BoxCollider* box = object.getComponent<BoxCollider>();
    if (!box) return std::nullopt;
    GoalVolume v;
    v.kind = kind;
    v.object = &object;
    const Transform& t = object.transform();
    v.centre = t.transformPoint(box->center());
    v.rotation = t.rotation();
    v.half = box->size() * t.lossyScale() * 0.5f;
    v.origin = t.position();
    return v;
}

template <class T>
void byComponent(const Scene& scene, GoalVolume::Kind kind, std::vector<GoalVolume>& out) {
    for (T* c : scene.findObjectsOfType<T>())
        if (auto v = volumeOf(c->gameObject(), kind)) out.push_back(*v);
}

std::optional<GoalVolume> first(const std::vector<GoalVolume>& v) {
    if (v.empty()) return std::nullopt;
    return v.front();
}

std::string idOf(const GameObject* o) { return o ? fmt::format("{}", static_cast<const void*>(o)) : ""; }

}  // namespace

LevelGoals findLevelGoals(const Scene& scene) {
    std::vector<GoalVolume> spots, chargers, garages, zones;
    byComponent<ParkIt>(scene, GoalVolume::Kind::Spot, spots);
    byComponent<ChargingPoint>(scene, GoalVolume::Kind::Charger, chargers);
    byComponent<RepairPoint>(scene, GoalVolume::Kind::Garage, garages);
    byComponent<CollisionDetector>(scene, GoalVolume::Kind::Zone, zones);

    LevelGoals goals;
    goals.spot = first(spots);
    goals.charger = first(chargers);
    goals.garage = first(garages);
    goals.zones = zones;
    return goals;
}

RoadGraph sceneRoadGraph(const Scene& scene, std::vector<std::string>& problems) {
    std::vector<NetworkPoint> network;
    for (const Node* node : scene.findObjectsOfType<Node>()) {
        NetworkPoint p{idOf(&node->gameObject()), node->transform().position()};
        p.previousNode = idOf(node->previousNode.get());
        p.nextNode = idOf(node->nextNode.get());
        p.twoWay = node->mode == "TwoWay";
        network.push_back(p);
    }
    for (const WaysControl* junction : scene.findObjectsOfType<WaysControl>()) {
        NetworkPoint p{idOf(&junction->gameObject()), junction->transform().position()};
        p.junction = true;
        p.ways = junction->ways;
        // A way without an object still adds its entry, so exits[0] stays way 1 and exits[3] way
        // 4.
        for (int k = 1; k <= 4; ++k) p.exits.push_back(idOf(junction->way(k).get()));
        network.push_back(p);
    }
    return buildRoadGraph(network, problems);
}

std::vector<Ref<GameObject>> sceneRoadObjects(const Scene& scene, const RoadGraph& graph) {
    std::vector<Ref<GameObject>> objects(graph.size());
    auto put = [&](GameObject& o) {
        const int i = graph.find(idOf(&o));
        // A negative index means the graph has no such point. Slots that no object claims stay
        // null, so callers must check.
        if (i >= 0) objects[static_cast<std::size_t>(i)] = Ref<GameObject>::of(&o);
    };
    for (Node* node : scene.findObjectsOfType<Node>()) put(node->gameObject());
    for (WaysControl* junction : scene.findObjectsOfType<WaysControl>()) put(junction->gameObject());
    return objects;
}
