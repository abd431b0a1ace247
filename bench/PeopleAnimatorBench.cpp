// The animator's evaluation: eight characters on the human skeleton, each blending five clips in a
// 2D tree and bending both hands and both feet to goals.
#include "BenchRuntime.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorGraph.h"
#include "platform/anim/Skeleton.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// The 21 joints of every character, with their parents and rest offsets (metres).
struct JointDef {
    const char* name;
    // Index into kHuman, or -1 for the root. Parents stand before their children: LowerArm.L, at
    // index 7, names 6, which is UpperArm.L.
    int parent;
    // Relative to the parent joint, so the left foot rests at 0.95 - 0.05 - 0.42 - 0.42 = 0.06 m.
    Vec3 offset;
};
// A row's place in this array is its joint number, which swingClip writes into its tracks.
// Inserting or moving a row means renumbering the parents after it.
const JointDef kHuman[] = {
    {"Hips", -1, {0, 0.95f, 0}},
    {"Spine", 0, {0, 0.1f, 0}},
    {"Chest", 1, {0, 0.2f, 0}},
    {"Neck", 2, {0, 0.25f, 0}},
    {"Head", 3, {0, 0.1f, 0}},
    {"Shoulder.L", 2, {-0.08f, 0.2f, 0}},
    {"UpperArm.L", 5, {-0.1f, 0, 0}},
    {"LowerArm.L", 6, {-0.05f, -0.27f, -0.02f}},
    {"Hand.L", 7, {-0.03f, -0.25f, 0.02f}},
    {"Shoulder.R", 2, {0.08f, 0.2f, 0}},
    {"UpperArm.R", 9, {0.1f, 0, 0}},
    {"LowerArm.R", 10, {0.05f, -0.27f, -0.02f}},
    {"Hand.R", 11, {0.03f, -0.25f, 0.02f}},
    {"UpperLeg.L", 0, {-0.09f, -0.05f, 0}},
    {"LowerLeg.L", 13, {0, -0.42f, 0.02f}},
    {"Foot.L", 14, {0, -0.42f, -0.02f}},
    {"Toes.L", 15, {0, -0.05f, 0.12f}},
    {"UpperLeg.R", 0, {0.09f, -0.05f, 0}},
    {"LowerLeg.R", 17, {0, -0.42f, 0.02f}},
    {"Foot.R", 18, {0, -0.42f, -0.02f}},
    {"Toes.R", 19, {0, -0.05f, 0.12f}},
};

// A looping clip of `length` seconds that swings every joint about X (and the hips up and down),
// with a key every 1/30 s as an exporter writes them.
SkeletalClip swingClip(const std::string& name, float length, float amplitudeDegrees, float turnDegrees) {
    SkeletalClip c;
    c.name = name;
    c.duration = length;
    // One key more than there are intervals: 2 s gives 61 keys. A clip must last at least 1/30 s,
    // or keys - 1 would be zero in the division below.
    const int keys = static_cast<int>(length * 30) + 1;
    // The count has to match the rows of kHuman.
    for (int j = 0; j < 21; ++j) {
        SkeletalClip::Track t;
        t.joint = j;
        for (int k = 0; k < keys; ++k) {
            // Dividing by keys - 1 puts the last key on the clip's end rather than one interval
            // short of it.
            const float time = length * static_cast<float>(k) / static_cast<float>(keys - 1);
            // One whole sine period per clip makes the first and last keys agree, so the loop
            // closes without a jump. The j radians of phase keep the joints from swinging in
            // unison.
            const float s = std::sin(2 * math::kPi * time / length + static_cast<float>(j));
            t.rotationTimes.push_back(time);
            // The turn is scaled down to a fifth: 30 degrees gives at most 6 about Y.
            t.rotations.push_back(math::fromEuler(Vec3(amplitudeDegrees * s, turnDegrees * s * 0.2f, 0)));
            // The other joints carry rotation keys only. The hips' keys hold the full rest offset
            // plus the bob, so their height runs from 0.92 to 0.98 m.
            if (j == 0) {
                t.positionTimes.push_back(time);
                t.positions.push_back(kHuman[0].offset + Vec3(0, 0.03f * s, 0));
            }
        }
        c.tracks.push_back(std::move(t));
    }
    return c;
}

std::shared_ptr<const SkinnedModel> humanModel() {
    auto m = std::make_shared<SkinnedModel>();
    for (const JointDef& j : kHuman) {
        m->skeleton.names.push_back(j.name);
        m->skeleton.parents.push_back(j.parent);
        JointPose p;
        p.position = j.offset;
        m->skeleton.rest.push_back(p);
        m->skeleton.inverseBind.push_back(Mat4(1.0f));
    }
    auto mesh = std::make_shared<Mesh>("Body");
    mesh->setVertices({Vec3(0, 0, 0), Vec3(0.1f, 0, 0), Vec3(0, 0.1f, 0)});
    mesh->setTriangles({0, 1, 2});
    m->mesh = mesh;
    // One entry per vertex of the single triangle, each bound with its whole weight to joint 0,
    // the hips.
    m->joints.assign(3, {0, 0, 0, 0});
    m->weights.assign(3, Vec4(1, 0, 0, 0));
    // walkGraph refers to these clips by name, so a rename has to be made in both places.
    m->clips = {swingClip("Idle", 2.0f, 3, 0), swingClip("Walk", 1.0f, 25, 0), swingClip("Run", 0.7f, 45, 0),
                swingClip("TurnLeft", 1.0f, 25, 30), swingClip("TurnRight", 1.0f, 25, -30)};
    return m;
}

std::shared_ptr<const AnimatorGraph> walkGraph() {
    // Child positions are given as [Turn, Forward], the order of the blend's parameters. Each ik
    // chain runs from the upper joint to the tip and uses joint names from kHuman.
    const auto doc = nlohmann::json::parse(R"({
      "parameters": [{"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"}],
      "ik": {"LeftHand": ["UpperArm.L", "LowerArm.L", "Hand.L"], "RightHand": ["UpperArm.R", "LowerArm.R", "Hand.R"],
             "LeftFoot": ["UpperLeg.L", "LowerLeg.L", "Foot.L"], "RightFoot": ["UpperLeg.R", "LowerLeg.R", "Foot.R"]},
      "states": [{"name": "Grounded", "blend": {"parameters": ["Turn", "Forward"], "children": [
        {"position": [0, 0], "clip": "Idle"}, {"position": [0, 0.5], "clip": "Walk"}, {"position": [0, 1], "clip": "Run"},
        {"position": [-1, 0.5], "clip": "TurnLeft"}, {"position": [1, 0.5], "clip": "TurnRight"}]}}]})");
    std::string error;
    return AnimatorGraph::parse(doc, "bench.anim.json", error);
}

// Puts all four goals a little away from where the limbs are, fully weighted.
class FourGoals : public Behaviour, public AnimatorIKHandler {
public:
    void onAnimatorIK(Animator& a) override {
        // The goals are offsets from the character's own position, because the characters stand 2
        // m apart.
        const Vec3 base = transform().position();
        const Vec3 goals[] = {
            {-0.1f, 0.05f, 0.1f}, {0.1f, 0.05f, -0.1f}, {-0.3f, 1.0f, 0.3f}, {0.3f, 1.0f, 0.3f}};
        for (int g = 0; g < 4; ++g) {
            // The enum's value doubles as the index into goals: 0 and 1 lie at ground height, 2
            // and 3 at hand height, so the order of the rows matters.
            const auto goal = static_cast<AvatarIKGoal>(g);
            a.setIKPosition(goal, base + goals[g]);
            a.setIKRotation(goal, math::fromEuler(Vec3(10.0f * static_cast<float>(g), 0, 0)));
            a.setIKPositionWeight(goal, 1);
            a.setIKRotationWeight(goal, 1);
        }
    }
};

void PeopleAnimatorEvaluate8Characters(benchmark::State& state) {
    BenchRuntime b(std::nullopt);
    b.runtime->loadSceneFromJson({{"scene", "Bench"}, {"objects", nlohmann::json::array()}}, "bench");
    const auto model = humanModel();
    const auto graph = walkGraph();
    std::vector<Animator*> animators;
    for (int i = 0; i < 8; ++i) {
        GameObject* o = b.runtime->scene().createObject(numbered("Pedestrian", i));
        o->transform().setPosition(Vec3(2.0f * static_cast<float>(i), 0, 0));
        o->addComponent<SkinnedMeshRenderer>()->setModel(model);
        auto animator = std::make_unique<Animator>();
        animator->setGraph(graph);
        // The raw pointer has to be taken before the move below hands ownership to the object and
        // leaves the unique_ptr empty.
        animators.push_back(animator.get());
        o->addComponent(std::move(animator));
        o->addComponent<FourGoals>();
        // The parameters are set once, outside the timing, and differ per character: the last one
        // gets Forward 0.95 and Turn 0.3.
        animators.back()->setFloat("Forward", 0.6f + 0.05f * static_cast<float>(i));
        animators.back()->setFloat("Turn", -0.4f + 0.1f * static_cast<float>(i));
    }
    // SkipWithError does not return, but a skipped state makes the timed loop below run zero
    // times.
    for (Animator* a : animators)
        if (!a->isValid()) state.SkipWithError("the bench character does not fit its graph");
    // The animators are evaluated directly rather than through a runtime frame, which keeps the
    // other systems out of the measurement.
    for (auto _ : state)
        for (Animator* a : animators) a->evaluate(1.0f / 60.0f);
    // Counts characters, so the reported rate is per character and not per group of eight.
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(PeopleAnimatorEvaluate8Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
