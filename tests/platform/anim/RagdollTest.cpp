/*
 * Tests a Ragdoll in its two modes: stiff, where kinematic bodies follow the animated bones with
 * their colliders off, and limp, where physics moves the bodies and the joints hold them together.
 * The scenes are JSON put together here: the skeleton table becomes a tree of objects, the rig
 * goes into a temporary assets folder, and both meet when the scene loads. Rest rotations must be
 * taken before the character first goes limp, since joint limits are measured from them. The
 * remaining tests break the character or its rig and check that the game carries on.
 */
#include "platform/physics/JointAngles.h"
#include "platform/physics/PhysicsScenes.h"

#include "platform/anim/Animator.h"
#include "platform/anim/Ragdoll.h"
#include "platform/core/Scene.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <map>

using namespace physics_test;

namespace {

// The human skeleton in a standing pose, feet at y = 0: bone, parent, local position.
struct BoneSpec {
    const char* name;
    const char* parent;
    Vec3 at;
};
// Parents come before their children. Offsets add up along the chain: a foot is at 0.95 - 0.05 -
// 0.42 - 0.42 = 0.06 and an upper arm at 0.95 + 0.1 + 0.15 + 0.15 = 1.35. "Model" is not in the
// table; character() makes it.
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

// Centres the capsule half its length below the bone, because limbs hang down their own y axis. An
// upper leg of 0.42 is centred at -0.21 and so reaches down to where the lower leg's bone sits.
json limb(const char* bone, const char* parent, float mass, float radius, float length, json joint) {
    return {{"bone", bone},     {"parent", parent}, {"mass", mass},     {"shape", "capsule"},
            {"radius", radius}, {"height", length}, {"direction", "y"}, {"center", {0, -length / 2, 0}},
            {"joint", joint}};
}

// Limits are in degrees. Twist has separate low and high ends, so a knee can bend from -5 to 110
// and hardly the other way, while each swing is one number that holds to both sides.
json joint(json axis, float low, float high, float swing1, float swing2) {
    return {{"axis", axis},      {"swingAxis", {0, 0, 1}}, {"lowTwist", low},
            {"highTwist", high}, {"swing1", swing1},       {"swing2", swing2}};
}

// Eleven bodies, 66 kg.
json humanRig() {
    // The order matters: the bad-rig test edits entries 2 (Head) and 3 (UpperArm.L) by index.
    // Masses are 12 + 14 + 5 for the trunk and head and 2 * (2.5 + 2 + 8 + 5) for the limbs, 66 in
    // all.
    json bones = json::array();
    // The root of the ragdoll has neither parent nor joint, which is why eleven bodies have ten
    // joints.
    bones.push_back({{"bone", "Hips"}, {"mass", 12}, {"shape", "box"}, {"size", {0.3, 0.2, 0.2}}});
    bones.push_back({{"bone", "Spine"},
                     {"parent", "Hips"},
                     {"mass", 14},
                     {"shape", "capsule"},
                     {"radius", 0.13},
                     {"height", 0.45},
                     {"direction", "y"},
                     {"center", {0, 0.22, 0}},
                     {"joint", joint({1, 0, 0}, -20, 20, 10, 10)}});
    // The parent is the nearest bone with a body, not the one directly above: Neck and Chest lie
    // in between and have none. The upper arms skip Shoulder and Chest in the same way.
    bones.push_back({{"bone", "Head"},
                     {"parent", "Spine"},
                     {"mass", 5},
                     {"shape", "sphere"},
                     {"radius", 0.11},
                     {"center", {0, 0.08, 0}},
                     {"joint", joint({1, 0, 0}, -40, 25, 25, 25)}});
    for (const char* side : {"L", "R"}) {
        const std::string s = side;
        // The joined names are temporaries, but they live until the whole statement ends, and by
        // then the strings have been copied into the JSON.
        bones.push_back(
            limb(("UpperArm." + s).c_str(), "Spine", 2.5f, 0.05f, 0.3f, joint({1, 0, 0}, -70, 10, 50, 50)));
        bones.push_back(limb(("LowerArm." + s).c_str(), ("UpperArm." + s).c_str(), 2, 0.045f, 0.28f,
                             joint({1, 0, 0}, -120, 5, 5, 5)));
        bones.push_back(
            limb(("UpperLeg." + s).c_str(), "Hips", 8, 0.07f, 0.42f, joint({1, 0, 0}, -70, 30, 30, 20)));
        bones.push_back(limb(("LowerLeg." + s).c_str(), ("UpperLeg." + s).c_str(), 5, 0.055f, 0.42f,
                             joint({1, 0, 0}, -5, 110, 5, 5)));
    }
    return {{"layer", "Ragdoll"}, {"bones", bones}};
}

// A layer's number is its position here, so the empty names have to stay as placeholders: Human
// must come out as 13 and Ragdoll as 15, the numbers used further down.
const char* kLayers[] = {"Default", "TransparentFX", "Ignore Raycast", "",       "Water", "UI",      "",
                         "",        "Player",        "Wall",           "Ground", "Node",  "Vehicle", "Human",
                         "Volume",  "Ragdoll"};

// A walker: a kinematic root body on the "Human" layer, its "Model" with the Ragdoll and the bones.
std::vector<json> character(const std::string& name, json position, json ragdoll = json::object()) {
    // The ragdoll is taken by value and filled in only where the caller left a field out. By
    // default it does not follow an animator, so tests switch it by hand with setLimp.
    ragdoll["type"] = "Ragdoll";
    if (!ragdoll.contains("rig")) ragdoll["rig"] = "characters/Test.rig.json";
    if (!ragdoll.contains("followAnimator")) ragdoll["followAnimator"] = false;
    std::vector<json> out;
    // The root is entry 0 and the Model entry 1. Tests add components to the Model through that
    // index.
    out.push_back(
        {{"id", name},
         {"name", name},
         {"layer", 13},
         {"position", position},
         {"components",
          json::array(
              {{{"type", "Rigidbody"}, {"isKinematic", true}},
               {{"type", "CapsuleCollider"}, {"radius", 0.3}, {"height", 1.8}, {"center", {0, 0.9, 0}}}})}});
    out.push_back({{"id", name + "/Model"},
                   {"name", "Model"},
                   {"parent", "#" + name},
                   {"components", json::array({ragdoll})}});
    for (const BoneSpec& b : kSkeleton) {
        // Ids are flat, character name plus bone name, so two characters can share a scene; the
        // tree comes from the parent references alone. Chest is "Walker/Chest" with the parent
        // "#Walker/Spine".
        const std::string parent = name + "/" + b.parent;
        out.push_back({{"id", name + "/" + b.name},
                       {"name", b.name},
                       {"parent", "#" + parent},
                       {"position", {b.at.x, b.at.y, b.at.z}}});
    }
    return out;
}

json ragdollScene(std::vector<json> objects) {
    objects.push_back(ground());
    json doc = scene(objects);
    doc["layers"] = json::array();
    for (const char* l : kLayers) doc["layers"].push_back(l);
    // The ragdoll's row leaves out Human, the layer of the root's capsule. That capsule surrounds
    // the skeleton, so limp bodies would otherwise start inside it and be pushed out.
    doc["physics"] = {{"collisionMatrix", {{"Ragdoll", {"Default", "Water", "Wall", "Ground", "Ragdoll"}}}}};
    return doc;
}

class Ragdolls : public ::testing::Test {
protected:
    // ContactRecorder has to be registered before a scene that names it is loaded.
    Ragdolls() : ctx(setup()) { ctx.registry().add<ContactRecorder>("ContactRecorder"); }
    SceneTestContext::Setup setup() {
        // The rig must be on disk before a scene refers to it. This runs while ctx is being
        // constructed, and again in the test that makes a context of its own for each case.
        dir.write("characters/Test.rig.json", humanRig().dump());
        SceneTestContext::Setup s = stepFrames();
        s.assetsDir = dir.path();
        return s;
    }
    // Expects a loaded scene with a character of that name; the lookups are dereferenced without a
    // check.
    Ragdoll& ragdoll(const std::string& name) {
        return *ctx.object(name)->transform().find("Model")->gameObject().getComponent<Ragdoll>();
    }
    // The path starts below the character's root, so it begins with "Model/" and names each bone
    // on the way down.
    GameObject& bone(const std::string& character, const std::string& path) {
        return ctx.object(character)->transform().find(path)->gameObject();
    }
    // Every joint's rotation in the pose it was made in.
    std::map<const CharacterJoint*, Quat> restOf(Ragdoll& r) {
        std::map<const CharacterJoint*, Quat> out;
        for (auto& j : r.joints()) out[j.get()] = jointRelative(*j);
        return out;
    }
    // Every joint within its limits, give or take `slack` degrees.
    void expectWithinLimits(Ragdoll& r, const std::map<const CharacterJoint*, Quat>& rest, float slack) {
        // Angles are measured from the rest rotations, so the map must come from these same
        // joints; at() throws for one it does not hold. With a slack of 5 a knee passes from -10
        // to 115.
        for (auto& ref : r.joints()) {
            const CharacterJoint& j = *ref;
            const Vec3 a = jointAngles(j, rest.at(&j));
            const std::string& n = j.gameObject().name();
            EXPECT_GE(a.x, j.lowTwistLimit - slack) << n;
            EXPECT_LE(a.x, j.highTwistLimit + slack) << n;
            EXPECT_LE(std::abs(a.y), j.swing1Limit + slack) << n;
            EXPECT_LE(std::abs(a.z), j.swing2Limit + slack) << n;
        }
    }
    // Declared before ctx because ctx is initialised from setup(), which writes into this folder.
    // The reverse order of destruction also keeps the folder there until the context is gone.
    TempDir dir;
    SceneTestContext ctx;
};

TEST_F(Ragdolls, WakesStiffWithABodyPerRiggedBoneOnItsLayer) {
    ctx.loadJson(ragdollScene(character("Walker", {0, 0, 0})));
    Ragdoll& r = ragdoll("Walker");
    ASSERT_EQ(r.bodies().size(), 11u);
    EXPECT_EQ(r.joints().size(), 10u);
    EXPECT_FALSE(r.isLimp());
    float mass = 0;
    for (auto& b : r.bodies()) {
        EXPECT_TRUE(b->isKinematic());
        // The rig gives its layer by name; 15 is where "Ragdoll" stands in the layer list.
        EXPECT_EQ(b->gameObject().layer(), 15);
        mass += b->mass();
    }
    EXPECT_NEAR(mass, 66, 1e-3f);
    // Colliders are off while stiff, so the animated limbs do not knock things about.
    for (auto& c : r.colliders()) EXPECT_FALSE(c->enabled());
    // The spine's body joins the hips', the arm's the spine's (Chest and Shoulder have none).
    EXPECT_EQ(bone("Walker", "Model/Hips/Spine").getComponent<CharacterJoint>()->connectedBody.get(),
              bone("Walker", "Model/Hips").getComponent<Rigidbody>());
    EXPECT_EQ(bone("Walker", "Model/Hips/Spine/Chest/Shoulder.L/UpperArm.L")
                  .getComponent<CharacterJoint>()
                  ->connectedBody.get(),
              bone("Walker", "Model/Hips/Spine").getComponent<Rigidbody>());
    EXPECT_EQ(bone("Walker", "Model/Hips").getComponent<CharacterJoint>(), nullptr);
}

TEST_F(Ragdolls, LimpFallsOntoTheGroundAndComesToRestWithinItsLimits) {
    ctx.loadJson(ragdollScene(character("Walker", {0, 0.3, 0})));
    Ragdoll& r = ragdoll("Walker");
    // Taken while the bones are still in the pose the joints were made in. Once limp, that
    // reference could no longer be read from the bones.
    const auto rest = restOf(r);
    // A push so that it falls over rather than folding straight down.
    r.setLimp(true);
    ctx.step();
    // The push comes after setLimp because a kinematic body takes no impulse. It acts on the
    // spine, but shared through the joints over 66 kg it comes to about 300 / 66 = 4.5 m/s.
    bone("Walker", "Model/Hips/Spine").getComponent<Rigidbody>()->addForce({0, 0, 300}, ForceMode::Impulse);
    for (int i = 0; i < 200; ++i) {
        ctx.step();
        // Checked on the way down as well, with a wider slack: hard hits can push a joint past its
        // limits for a moment, and it has 5 degrees to settle within by the end.
        if (i % 20 == 0) expectWithinLimits(r, rest, 8);
    }
    expectWithinLimits(r, rest, 5);
    for (auto& b : r.bodies()) {
        SCOPED_TRACE(b->gameObject().name());
        EXPECT_LT(glm::length(b->velocity()), 0.1f);
        // The two bounds on height catch a body that sank into the ground and one still held
        // upright.
        EXPECT_GT(b->worldCenterOfMass().y, 0.02f);
        EXPECT_LT(b->worldCenterOfMass().y, 0.5f);  // lying, not standing
        // Shown where it lies (interpolated, so within the last step's motion).
        EXPECT_NEAR(glm::length(b->transform().position() - b->position()), 0, 2e-3f);
    }
    // The hand, which has no body, went down with its arm.
    EXPECT_LT(bone("Walker", "Model/Hips/Spine/Chest/Shoulder.L/UpperArm.L/LowerArm.L/Hand.L")
                  .transform()
                  .position()
                  .y,
              0.5f);
}

// A script moving bones each frame, as the animator does.
class Waver : public Behaviour {
public:
    // Advanced by a fixed amount per update, so the motion depends on the number of frames alone.
    float t = 0;
    void update() override {
        t += 0.02f;
        Transform* arm = transform().find("Hips/Spine/Chest/Shoulder.L/UpperArm.L");
        // Swings up to 1.2 radians either way. At -1.2 the elbow is 0.26 out and 0.10 down from
        // the shoulder, near (-0.44, 1.25), which is inside the crate of the next test.
        arm->setLocalRotation(glm::angleAxis(std::sin(t * 4) * 1.2f, Vec3(0, 0, 1)));
        Transform* hips = transform().find("Hips");
        hips->setLocalPosition({0, 0.95f + 0.1f * std::sin(t * 3), 0});
    }
};

TEST_F(Ragdolls, StiffBodiesFollowTheAnimatedBonesAndTouchNothing) {
    // Registered before loading, as the scene names the component by this string.
    ctx.registry().add<Waver>("Waver");
    std::vector<json> objects = character("Walker", {0, 0, 0});
    // Added to the Model, since the paths Waver looks up start at Hips.
    objects[1]["components"].push_back({{"type", "Waver"}});
    // A crate standing in the waving arm's way.
    objects.push_back({{"id", "Crate"},
                       {"name", "Crate"},
                       {"position", {-0.5, 1.2, 0}},
                       {"components", json::array({{{"type", "Rigidbody"}, {"useGravity", false}},
                                                   {{"type", "BoxCollider"}, {"size", {0.3, 0.3, 0.3}}},
                                                   {{"type", "ContactRecorder"}}})}});
    ctx.loadJson(ragdollScene(objects));
    Ragdoll& r = ragdoll("Walker");
    for (int i = 0; i < 100; ++i) {
        // The step follows the pose the bones have before it (the animation moves them after).
        std::vector<Vec3> posed;
        // Copied before the step, because the same step moves the bones on after the bodies have
        // been placed. Comparing with the bones afterwards would be a frame out.
        for (auto& b : r.bodies()) posed.push_back(b->transform().position());
        ctx.step();
        for (std::size_t k = 0; k < posed.size(); ++k)
            ASSERT_NEAR(glm::length(r.bodies()[k]->position() - posed[k]), 0, 1e-4f)
                << r.bodies()[k]->gameObject().name();
    }
    // The crate has no gravity, so only a touch could move it. Its place is checked as well as the
    // recorded contacts, in case it was pushed without an event.
    EXPECT_TRUE(ctx.object("Crate")->getComponent<ContactRecorder>()->events.empty());
    EXPECT_NEAR(glm::length(ctx.object("Crate")->transform().position() - Vec3(-0.5f, 1.2f, 0)), 0, 1e-4f);
}

TEST_F(Ragdolls, LimpStiffLimpAgainAndAgain) {
    ctx.loadJson(ragdollScene(character("Walker", {0, 0, 0})));
    Ragdoll& r = ragdoll("Walker");
    const auto rest = restOf(r);
    for (int round = 0; round < 6; ++round) {
        // Even rounds are limp and odd ones stiff. Round 4 lasts a single step, so the ragdoll
        // goes stiff again before it has had time to fall.
        const bool limp = round % 2 == 0;
        r.setLimp(limp);
        ctx.step(round == 4 ? 1 : 15);
        EXPECT_EQ(r.isLimp(), limp);
        // Kinematic and collider state must change together: dynamic bodies with colliders off
        // would fall through the ground. The joints stay joined in both modes.
        for (auto& b : r.bodies()) EXPECT_EQ(b->isKinematic(), !limp);
        for (auto& c : r.colliders()) EXPECT_EQ(c->enabled(), limp);
        for (auto& j : r.joints()) EXPECT_TRUE(j->isJoined());
    }
    // Round 5 ended stiff. After the last switch it gets four seconds to fall, and is measured
    // against the rest rotations from before the first round, so drift built up by switching would
    // show.
    r.setLimp(true);
    ctx.stepSeconds(4);
    expectWithinLimits(r, rest, 5);
    for (auto& b : r.bodies()) EXPECT_GT(b->worldCenterOfMass().y, 0.02f);
}

// Something done to a character that is limp and moving, after which the simulation has to keep
// running.
struct Breakage {
    const char* name;
    std::function<void(SceneTestContext&)> act;
};

// Under the sanitizers: a body or the whole character going while the joints hold must not leave
// Bullet a constraint on a freed body.
TEST_F(Ragdolls, CharacterOrBodiesGoingWhileLimpDoNotCrash) {
    auto find = [](SceneTestContext& c, const char* path) -> GameObject& {
        return c.object("Walker")->transform().find(path)->gameObject();
    };
    // The spine is the most connected body, joined to the hips, the head and both arms. Destroying
    // the right upper leg's object takes the lower leg with it as a child, so two bodies and their
    // joints go at once.
    const Breakage cases[] = {
        {"character destroyed", [](SceneTestContext& c) { c.scene().destroy(c.object("Walker")); }},
        {"character destroyed at once",
         [](SceneTestContext& c) { c.scene().destroyImmediate(c.object("Walker")); }},
        {"one body disabled",
         [&](SceneTestContext& c) {
             find(c, "Model/Hips/Spine").getComponent<Rigidbody>()->setEnabled(false);
         }},
        {"one body destroyed",
         [&](SceneTestContext& c) {
             c.scene().destroy(find(c, "Model/Hips/UpperLeg.L").getComponent<Rigidbody>());
         }},
        {"a bone object destroyed",
         [&](SceneTestContext& c) { c.scene().destroyImmediate(&find(c, "Model/Hips/UpperLeg.R")); }},
        {"model deactivated", [&](SceneTestContext& c) { find(c, "Model").setActive(false); }},
        {"scene unloaded", [](SceneTestContext& c) { c.loadJson(ragdollScene({})); }},
    };
    for (const Breakage& b : cases) {
        SCOPED_TRACE(b.name);
        dir.write("characters/Test.rig.json", humanRig().dump());
        // A context per case, so damage from one cannot reach the next. It reads the rig from the
        // fixture's folder.
        SceneTestContext c(setup());
        c.loadJson(ragdollScene(character("Walker", {0, 0, 0})));
        c.object("Walker")->transform().find("Model")->gameObject().getComponent<Ragdoll>()->setLimp(true);
        c.step(10);
        // Started after the fall has begun, so it holds only what the breakage and the second
        // after it log.
        LogCapture log;
        b.act(c);
        c.stepSeconds(1);
        // The message is evaluated only if the check fails, and then there is an error for front()
        // to return.
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        // Three of the cases leave no Walker to look at. In the others a body may be gone or
        // switched off, so each is tested first; those still active must not have dropped through
        // the ground.
        if (GameObject* w = c.object("Walker"))
            for (auto& body : w->transform().find("Model")->gameObject().getComponent<Ragdoll>()->bodies())
                if (body && body->isActiveAndEnabled()) {
                    EXPECT_GT(body->worldCenterOfMass().y, -0.1f);
                }
    }
}

TEST_F(Ragdolls, ThrownWhileStiffFliesOnWithTheCharactersVelocity) {
    ctx.loadJson(ragdollScene(character("Rider", {0, 1, 0})));
    Ragdoll& r = ragdoll("Rider");
    Transform& root = ctx.object("Rider")->transform();
    const Vec3 v(0, 0, 12);
    for (int i = 0; i < 20; ++i) {
        // The object is moved by hand 12 * 0.02 = 0.24 m a step, so the bodies' speed has to come
        // from how far they were carried, not from a velocity anyone set.
        root.setPosition(root.position() + v * 0.02f);
        ctx.step();
    }
    Rigidbody& hips = *bone("Rider", "Model/Hips").getComponent<Rigidbody>();
    const float z = hips.position().z;
    r.setLimp(true);
    // Short enough to stay in the air: from 1 m up the bodies fall only about 0.2 m in this time,
    // so the ground does not slow them. At 12 m/s they should cover 2.4 m.
    ctx.stepSeconds(0.2f);
    EXPECT_NEAR(hips.velocity().z, 12, 1.0f);
    EXPECT_NEAR(hips.position().z - z, 12 * 0.2f, 0.3f);
}

TEST_F(Ragdolls, FollowsTheEnabledStateOfTheAnimator) {
    // Passing the field here overrides the default of false that character() would fill in.
    std::vector<json> objects = character("Walker", {0, 0, 0}, {{"followAnimator", true}});
    // The animator gets no controller, as only its enabled flag matters to this test.
    objects[1]["components"].push_back({{"type", "Animator"}});
    ctx.loadJson(ragdollScene(objects));
    Ragdoll& r = ragdoll("Walker");
    auto* animator = r.gameObject().getComponent<Animator>();
    ctx.step();
    EXPECT_FALSE(r.isLimp());
    animator->setEnabled(false);
    // The ragdoll picks the change up during a frame, so a step must pass before it is limp.
    ctx.step();
    EXPECT_TRUE(r.isLimp());
    EXPECT_FALSE(r.bodies()[0]->isKinematic());
    animator->setEnabled(true);
    ctx.step();
    EXPECT_FALSE(r.isLimp());
    EXPECT_TRUE(r.bodies()[0]->isKinematic());
}

struct BadRig {
    const char* name;
    std::string text;  // of the rig file; empty: no file
    // Must appear in the single error that is logged.
    std::string line;
    // How many bodies the ragdoll should still have.
    std::size_t bodies;
};

TEST_F(Ragdolls, MissingBoneOrBadRigLogsOneLineAndTheGameGoesOn) {
    json missingBone = humanRig();
    missingBone["bones"][2]["bone"] = "Skull";  // the head's
    json badShape = humanRig();
    badShape["bones"][3]["shape"] = "cone";
    // A bone missing from the model costs only its own body, so the head's goes and 10 of 11 stay.
    // A fault in the file itself, even in one bone's shape, leaves no ragdoll at all.
    const BadRig cases[] = {
        {"missing bone", missingBone.dump(),
         "assets/characters/Bad.rig.json: no bone \"Skull\" under Model; left out of the ragdoll", 10},
        {"no file", "", "characters/Bad.rig.json: cannot open the file; Model gets no ragdoll", 0},
        {"not JSON", "{\"bones\": [", "characters/Bad.rig.json", 0},
        {"unknown shape", badShape.dump(),
         "characters/Bad.rig.json: bone \"UpperArm.L\": unknown shape \"cone\" (box, capsule or sphere); "
         "Model gets no ragdoll",
         0},
        {"no bones", "{\"layer\": \"Ragdoll\"}",
         "characters/Bad.rig.json: no \"bones\" list; Model gets no ragdoll", 0},
    };
    for (const BadRig& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        if (!c.text.empty()) d.write("characters/Bad.rig.json", c.text);
        SceneTestContext::Setup s = stepFrames();
        s.assetsDir = d.path();
        SceneTestContext sc(s);
        // Capturing starts before loading, since the rig's errors are expected from then on.
        LogCapture log;
        sc.loadJson(ragdollScene(character("Walker", {0, 0, 0}, {{"rig", "characters/Bad.rig.json"}})));
        sc.step(5);
        Ragdoll& r = *sc.object("Walker")->transform().find("Model")->gameObject().getComponent<Ragdoll>();
        // Going limp must do no harm when there are no bodies, and must not log a second error.
        r.setLimp(true);
        sc.step(5);
        EXPECT_EQ(r.bodies().size(), c.bodies);
        // The message handles an empty list, because this check also fails when nothing was
        // logged. It is asserted so that the next line can read the first error.
        ASSERT_EQ(log.errors().size(), 1u) << (log.errors().empty() ? "" : log.errors()[0]);
        EXPECT_NE(log.errors()[0].find(c.line), std::string::npos) << log.errors()[0];
    }
}

}  // namespace
