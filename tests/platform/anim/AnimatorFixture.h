#pragma once

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorGraph.h"
#include "platform/anim/Skeleton.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// Small skinned models and graphs built in code for the animator's tests.
namespace animfix {

using json = nlohmann::json;

inline Quat yaw(float degrees) { return glm::angleAxis(degrees * math::kDeg2Rad, Vec3(0, 1, 0)); }

inline SkeletalClip::Track positions(int joint, std::vector<float> times, std::vector<Vec3> values) {
    SkeletalClip::Track t;
    t.joint = joint;
    t.positionTimes = std::move(times);
    t.positions = std::move(values);
    return t;
}

inline SkeletalClip::Track rotations(int joint, std::vector<float> times, std::vector<Quat> values) {
    SkeletalClip::Track t;
    t.joint = joint;
    t.rotationTimes = std::move(times);
    t.rotations = std::move(values);
    return t;
}

inline SkeletalClip clip(std::string name, float duration, std::vector<SkeletalClip::Track> tracks) {
    SkeletalClip c;
    c.name = std::move(name);
    c.duration = duration;
    c.tracks = std::move(tracks);
    return c;
}

// Joints of the little rig: a root, a marker joint whose x tells the clip playing, and one leg.
enum Joint { kHips, kSpine, kUpperLeg, kLowerLeg, kFoot };
constexpr float kThigh = 0.5f, kShin = 0.5f;

// A clip holding the marker joint at x = `marker` for `duration` seconds.
inline SkeletalClip markerClip(std::string name, float marker, float duration = 1.0f) {
    return clip(std::move(name), duration,
                {positions(kSpine, {0, duration}, {Vec3(marker, 0.2f, 0), Vec3(marker, 0.2f, 0)})});
}

// Hips at 1 m; Spine above it; a leg hanging from the hips with the knee a little forward (+Z), so
// the bend plane is the Y-Z plane. `clips` are added to the model.
inline std::shared_ptr<SkinnedModel> rigModel(std::vector<SkeletalClip> clips) {
    auto m = std::make_shared<SkinnedModel>();
    Skeleton& s = m->skeleton;
    s.names = {"Hips", "Spine", "UpperLeg.L", "LowerLeg.L", "Foot.L"};
    s.parents = {-1, 0, 0, 2, 3};
    s.rest.resize(5);
    s.rest[kHips].position = Vec3(0, 1, 0);
    s.rest[kSpine].position = Vec3(0, 0.2f, 0);
    s.rest[kUpperLeg].position = Vec3(-0.1f, 0, 0);
    const float knee = 0.05f;
    const float down = std::sqrt(kThigh * kThigh - knee * knee);
    s.rest[kLowerLeg].position = Vec3(0, -down, knee);
    s.rest[kFoot].position = Vec3(0, -down, -knee);
    s.inverseBind.assign(5, Mat4(1.0f));
    auto mesh = std::make_shared<Mesh>("Body");
    mesh->setVertices({Vec3(0, 0, 0), Vec3(0.1f, 0, 0), Vec3(0, 0.1f, 0)});
    mesh->setTriangles({0, 1, 2});
    m->mesh = mesh;
    m->joints.assign(3, {0, 0, 0, 0});
    m->weights.assign(3, Vec4(1, 0, 0, 0));
    m->clips = std::move(clips);
    return m;
}

inline std::shared_ptr<const AnimatorGraph> graphOf(const json& doc) {
    std::string error;
    auto g = AnimatorGraph::parse(doc, "test.anim.json", error);
    EXPECT_TRUE(g) << error;
    return g;
}

// An object with a SkinnedMeshRenderer showing `model` and an Animator on `graph` (or on the
// controller file when the graph is null).
struct Character {
    GameObject* object = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    Animator* animator = nullptr;

    Transform& bone(int joint) const {
        return renderer->bones()[static_cast<std::size_t>(joint)]->transform();
    }
};

inline Character addCharacter(Scene& scene, std::shared_ptr<const SkinnedModel> model,
                              std::shared_ptr<const AnimatorGraph> graph,
                              const std::string& controller = "") {
    Character c;
    c.object = scene.createObject("Character");
    c.renderer = c.object->addComponent<SkinnedMeshRenderer>();
    c.renderer->setModel(std::move(model));
    auto animator = std::make_unique<Animator>();
    if (graph)
        animator->setGraph(std::move(graph));
    else
        animator->setController(controller);
    c.animator = animator.get();
    c.object->addComponent(std::move(animator));
    return c;
}

}  // namespace animfix
