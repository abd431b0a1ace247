/*
 * Builds scene JSON for the physics tests and records contact callbacks. A test makes objects with
 * ground, car or its own helpers, may patch the returned JSON, wraps the list with scene and hands
 * it to SceneTestContext::loadJson; stepFrames supplies the timing under which one frame is one
 * physics step.
 */
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "support/SceneTestContext.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace physics_test {

using nlohmann::json;

// One fixed step per frame keeps step counts exact.
inline SceneTestContext::Setup stepFrames() {
    SceneTestContext::Setup s;
    s.frameTime = 0.02f;
    return s;
}

// A static ground box whose top face is at y = 0 (before rotation), tagged "street".
inline json ground(const std::string& name = "Ground", json rotation = json::array({0, 0, 0})) {
    // Centre -0.5 plus half the 1 m height puts the top at 0. A rotation turns the box about that
    // centre, so a tilted top no longer passes exactly through the origin.
    return {{"id", name},
            {"name", name},
            {"tag", "street"},
            {"position", {0, -0.5, 0}},
            {"rotation", rotation},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}})}};
}

// A 200 kg box on four wheels (spring 35000, damper 4000, travel 0.2, radius 0.3); the wheels are
// "<name>/W0".."W3" (front left, front right, rear left, rear right).
inline std::vector<json> car(const std::string& name, json position, json rotation = json::array({0, 0, 0})) {
    // Tests edit the result by index: entry 0 is the body (component 0 the Rigidbody, 1 the
    // BoxCollider), entries 1 to 4 are W0 to W3. Reordering breaks them.
    std::vector<json> out;
    out.push_back({{"id", name},
                   {"name", name},
                   {"tag", "Vehicle"},
                   {"position", position},
                   {"rotation", rotation},
                   {"components", json::array({{{"type", "Rigidbody"}, {"mass", 200}},
                                               {{"type", "BoxCollider"}, {"size", {1.2, 0.3, 2.0}}}})}});
    const float xs[] = {-0.6f, 0.6f, -0.6f, 0.6f};
    const float zs[] = {0.8f, 0.8f, -0.8f, -0.8f};
    for (int i = 0; i < 4; ++i) {
        // The id carries the car's name to stay unique in a scene, while the plain name W0 is what
        // Transform::find looks up under the car.
        const std::string id = name + "W" + std::to_string(i);
        out.push_back(
            {{"id", id},
             {"name", fmt::format("W{}", i)},
             {"parent", "#" + name},
             {"position", {xs[i], -0.1, zs[i]}},
             {"components", json::array({{{"type", "WheelCollider"},
                                          {"radius", 0.3},
                                          {"mass", 20},
                                          {"suspensionDistance", 0.2},
                                          {"suspensionSpring", {{"spring", 35000}, {"damper", 4000}}}}})}});
    }
    return out;
}

inline json scene(std::vector<json> objects, json extra = json::object()) {
    json doc = extra;
    // Replaces any "objects" already in extra.
    doc["objects"] = objects;
    return doc;
}

// Records contact hooks as "<hook>:<other tag>" and keeps the last collision.
class ContactRecorder : public Behaviour {
public:
    std::vector<std::string> events;
    // Set on enter; stay and exit leave it as it was.
    Collision last;
    int count(const std::string& entry) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : events) n += e == entry;
        return n;
    }
    void onTriggerEnter(Collider& c) override { events.push_back("triggerEnter:" + c.gameObject().tag()); }
    void onTriggerStay(Collider& c) override { events.push_back("triggerStay:" + c.gameObject().tag()); }
    void onTriggerExit(Collider& c) override { events.push_back("triggerExit:" + c.gameObject().tag()); }
    void onCollisionEnter(const Collision& c) override {
        events.push_back("collisionEnter:" + c.tag());
        last = c;
    }
    void onCollisionStay(const Collision& c) override { events.push_back("collisionStay:" + c.tag()); }
    void onCollisionExit(const Collision& c) override { events.push_back("collisionExit:" + c.tag()); }
};

}  // namespace physics_test
