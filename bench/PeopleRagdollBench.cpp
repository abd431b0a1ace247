// Ragdolls: one physics step of nine characters of eleven bone bodies each, stiff (kinematic bodies
// following bones moved every step, as the animator moves them) and with one of them limp (tossed
// up every second so that it keeps tumbling onto the ground), against the same nine characters with
// no ragdoll.
#include "BenchRuntime.h"
#include "platform/anim/Ragdoll.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

struct BoneSpec {
    const char* name;
    // Names another row or "Model", the object above the hips. world() turns it into an id such as
    // Walker0/Hips, so bone names must be unique within a character.
    const char* parent;
    // Offset from the parent bone, in metres.
    Vec3 at;
};
// The human skeleton standing, feet at y = 0.
const BoneSpec kSkeleton[] = {
    {"Hips", "Model", {0, 0.95f, 0}},
    {"Spine", "Hips", {0, 0.1f, 0}},
    {"Chest", "Spine", {0, 0.15f, 0}},
    {"Neck", "Chest", {0, 0.2f, 0}},
    {"Head", "Neck", {0, 0.1f, 0}},
    {"Shoulder.L", "Chest", {-0.05f, 0.15f, 0}},
    {"UpperArm.L", "Shoulder.L", {-0.13f, 0, 0}},
    {"LowerArm.L", "UpperArm.L", {0, -0.28f, 0}},
    {"Hand.L", "LowerArm.L", {0, -0.25f, 0}},
    {"Shoulder.R", "Chest", {0.05f, 0.15f, 0}},
    {"UpperArm.R", "Shoulder.R", {0.13f, 0, 0}},
    {"LowerArm.R", "UpperArm.R", {0, -0.28f, 0}},
    {"Hand.R", "LowerArm.R", {0, -0.25f, 0}},
    {"UpperLeg.L", "Hips", {-0.1f, -0.05f, 0}},
    {"LowerLeg.L", "UpperLeg.L", {0, -0.42f, 0}},
    {"Foot.L", "LowerLeg.L", {0, -0.42f, 0}},
    {"Toes.L", "Foot.L", {0, -0.04f, 0.12f}},
    {"UpperLeg.R", "Hips", {0.1f, -0.05f, 0}},
    {"LowerLeg.R", "UpperLeg.R", {0, -0.42f, 0}},
    {"Foot.R", "LowerLeg.R", {0, -0.42f, 0}},
    {"Toes.R", "Foot.R", {0, -0.04f, 0.12f}},
};

// Describes a capsule that hangs down from its joint: a length of 0.3 puts the centre at y =
// -0.15. Twist turns about X, which bends a limb forwards and backwards, and both swings share one
// limit.
json capsuleBone(const std::string& bone, const std::string& parent, float mass, float radius, float length,
                 float low, float high, float swing) {
    return {{"bone", bone},
            {"parent", parent},
            {"mass", mass},
            {"shape", "capsule"},
            {"radius", radius},
            {"height", length},
            {"direction", "y"},
            {"center", {0, -length / 2, 0}},
            {"joint",
             {{"axis", {1, 0, 0}},
              {"swingAxis", {0, 0, 1}},
              {"lowTwist", low},
              {"highTwist", high},
              {"swing1", swing},
              {"swing2", swing}}}};
}

// Eleven bodies: hips, spine, head and four per side, 66 kg together. The neck, chest, shoulders,
// hands and feet of kSkeleton get none.
json rig() {
    json bones = json::array();
    // The root of the rig, hence neither parent nor joint.
    bones.push_back({{"bone", "Hips"}, {"mass", 12}, {"shape", "box"}, {"size", {0.3, 0.2, 0.2}}});
    json spine = capsuleBone("Spine", "Hips", 14, 0.13f, 0.45f, -20, 20, 10);
    // The spine rises from its joint instead of hanging from it, so the centre of -0.225 that
    // capsuleBone worked out is replaced by one above the joint.
    spine["center"] = {0, 0.22, 0};
    bones.push_back(spine);
    bones.push_back({{"bone", "Head"},
                     {"parent", "Spine"},
                     {"mass", 5},
                     {"shape", "sphere"},
                     {"radius", 0.11},
                     {"center", {0, 0.08, 0}}});
    for (const std::string s : {"L", "R"}) {
        // A rig parent is the nearest ancestor that has a body, not the direct parent bone: the
        // upper arm attaches to Spine, past Shoulder and Chest.
        bones.push_back(capsuleBone("UpperArm." + s, "Spine", 2.5f, 0.05f, 0.3f, -70, 10, 50));
        bones.push_back(capsuleBone("LowerArm." + s, "UpperArm." + s, 2, 0.045f, 0.28f, -120, 5, 5));
        bones.push_back(capsuleBone("UpperLeg." + s, "Hips", 8, 0.07f, 0.42f, -70, 30, 25));
        // The knee's range, -5 to 110, opens the opposite way to the elbow's, -120 to 5.
        bones.push_back(capsuleBone("LowerLeg." + s, "UpperLeg." + s, 5, 0.055f, 0.42f, -5, 110, 5));
    }
    return {{"layer", "Ragdoll"}, {"bones", bones}};
}

// Nine characters on a ground box, each a kinematic root with a capsule and its bones.
json world(bool ragdolls) {
    json objects = json::array();
    // One metre thick and centred at -0.5, so its top lies at y = 0, where the feet stand.
    objects.push_back({{"id", "Ground"},
                       {"name", "Ground"},
                       {"position", {0, -0.5, 0}},
                       {"components", json::array({{{"type", "BoxCollider"}, {"size", {100, 1, 100}}}})}});
    for (int i = 0; i < 9; ++i) {
        // The name also serves as the id and as the prefix of the ids below it, which keeps the
        // nine copies of each bone apart. The walkers stand on a 3 x 3 grid 3 m wide per cell:
        // Walker 5 is at x = 6, z = 3.
        const std::string name = numbered("Walker", i);
        objects.push_back({{"id", name},
                           {"name", name},
                           {"layer", 13},
                           {"position", {(i % 3) * 3.0f, 0, (i / 3) * 3.0f}},
                           {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}},
                                                       {{"type", "CapsuleCollider"},
                                                        {"radius", 0.3},
                                                        {"height", 1.8},
                                                        {"center", {0, 0.9, 0}}}})}});
        // Model and its bones are created in every variant, so the run without ragdolls still
        // moves the same hierarchy and differs in the bodies alone.
        json model = {{"id", name + "/Model"}, {"name", "Model"}, {"parent", "#" + name}};
        if (ragdolls)
            model["components"] = json::array(
                {{{"type", "Ragdoll"}, {"rig", "characters/Bench.rig.json"}, {"followAnimator", false}}});
        objects.push_back(model);
        for (const BoneSpec& b : kSkeleton)
            objects.push_back({{"id", name + "/" + b.name},
                               {"name", b.name},
                               {"parent", "#" + name + "/" + b.parent},
                               {"position", {b.at.x, b.at.y, b.at.z}}});
    }
    // A layer's number is its place in this list. The walkers' 13 is Human, which the Ragdoll row
    // of the collision matrix below does not name.
    json layers = json::array({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
                               "Player", "Wall", "Ground", "Node", "Vehicle", "Human", "Volume", "Ragdoll"});
    return {
        {"scene", "RagdollBench"},
        {"layers", layers},
        {"physics", {{"collisionMatrix", {{"Ragdoll", {"Default", "Water", "Wall", "Ground", "Ragdoll"}}}}}},
        {"objects", objects}};
}

struct RagdollWorld {
    // Holds the rig file, which the Ragdoll component refers to by its path under the assets
    // folder.
    fs::path dir = fs::temp_directory_path() / "vantrel-ragdoll-bench";
    BenchRuntime bench{std::nullopt};
    PhysicsSystem* physics = nullptr;
    // Parallel lists: the same index is the same character.
    std::vector<Transform*> walkers, arms, legs;
    std::vector<Rigidbody*> tossed;  // the limp ones' hips

    std::size_t limpCount = 0;  // the first ones lie limp; nothing moves them

    // limp may be at most 9, and anything above 0 needs ragdolls to be true, because the limp
    // characters' Ragdoll and hip Rigidbody are used without a check.
    RagdollWorld(bool ragdolls, int limp) : limpCount(static_cast<std::size_t>(limp)) {
        fs::create_directories(dir / "characters");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the scene is loaded.
        std::ofstream(dir / "characters/Bench.rig.json") << rig().dump();
        // Swaps in a runtime whose assets come from dir. Being new, it needs its platform systems
        // added before the scene is loaded.
        bench.runtime =
            std::make_unique<Runtime>(bench.registry, Assets(dir), std::make_unique<MemoryStore>());
        std::string error;
        bench.ok = addPlatformSystems(*bench.runtime, PlatformOptions{}, error);
        bench.runtime->loadSceneFromJson(world(ragdolls), "ragdoll bench");
        physics = bench.runtime->system<PhysicsSystem>();
        for (int i = 0; i < 9; ++i) {
            Transform& w = bench.runtime->scene().find(numbered("Walker", i))->transform();
            walkers.push_back(&w);
            // These paths follow the nesting in kSkeleton and must change along with it.
            arms.push_back(w.find("Model/Hips/Spine/Chest/Shoulder.L/UpperArm.L"));
            legs.push_back(w.find("Model/Hips/UpperLeg.R"));
            if (i < limp) {
                w.find("Model")->gameObject().getComponent<Ragdoll>()->setLimp(true);
                // The scene gives the bones no Rigidbody; the one on the hips comes from the
                // ragdoll.
                tossed.push_back(w.find("Model/Hips")->gameObject().getComponent<Rigidbody>());
            }
        }
        // One step outside the timing. It also tosses the limp characters, since 0 is a multiple
        // of 50, and run() starts again from 0.
        step(0);
    }
    ~RagdollWorld() {
        // The runtime goes first, so nothing is still using the folder when it is removed. The
        // error_code overload keeps a failed removal from throwing out of the destructor.
        bench.runtime.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // What the animation does each step: the walkers travel, swing an arm and a leg.
    void step(int n) {
        const float t = n * 0.02f;
        // Starts past the limp characters, whose bones are left to the physics.
        for (std::size_t i = limpCount; i < walkers.size(); ++i) {
            // 0.02 m per step of 0.02 s is 1 m/s.
            walkers[i]->setPosition(walkers[i]->position() + Vec3(0, 0, 0.02f));
            // Swings up to 0.8 rad either way, one cycle in about 1.6 s.
            arms[i]->setLocalRotation(glm::angleAxis(std::sin(t * 4) * 0.8f, Vec3(1, 0, 0)));
            legs[i]->setLocalRotation(glm::angleAxis(std::sin(t * 4 + 1) * 0.6f, Vec3(1, 0, 0)));
        }
        // The limp ones are thrown up again every second, so that they tumble, fall and land (a
        // ragdoll lying asleep costs next to nothing).
        if (n % 50 == 0)
            for (Rigidbody* hips : tossed) hips->addForce({0, 300, 60}, ForceMode::Impulse);
        // Runs after the bones have moved, so that the kinematic bodies follow this step's pose
        // and not the previous one.
        physics->physicsStep(0.02f);
        physics->afterPhysicsStep();
    }
};

void run(benchmark::State& state, bool ragdolls, int limp) {
    // Building the world, rig file included, happens before the timed loop.
    RagdollWorld w(ragdolls, limp);
    if (!w.bench.ok) {
        state.SkipWithError("no physics");
        return;
    }
    int n = 0;
    // n keeps counting across iterations, which carries the swing on smoothly and brings the toss
    // round every 50th step.
    for (auto _ : state) w.step(n++);
}

void PeopleRagdollStepStiff(benchmark::State& state) { run(state, true, 0); }
void PeopleRagdollStepOneLimp(benchmark::State& state) { run(state, true, 1); }
void PeopleRagdollStepNoRagdolls(benchmark::State& state) { run(state, false, 0); }

}  // namespace

BENCHMARK(PeopleRagdollStepStiff)->Unit(benchmark::kMicrosecond);
BENCHMARK(PeopleRagdollStepOneLimp)->Unit(benchmark::kMicrosecond);
BENCHMARK(PeopleRagdollStepNoRagdolls)->Unit(benchmark::kMicrosecond);
