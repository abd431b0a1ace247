/*
 * Tests the character joint through whole scenes of hanging sticks. The stick helper writes each
 * object as JSON, the scene is loaded and stepped, and the joint is then judged by poses, recorded
 * contacts and isJoined. The tests push a joint against its limits, check that joined bodies
 * ignore each other, change bodies and colliders under a live joint, and unload a scene with
 * joints still in it. Each case in a loop gets its own context, so no pose or speed carries over.
 */
#include "JointAngles.h"
#include "PhysicsScenes.h"

#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <functional>

using namespace physics_test;

namespace {

// A 0.5 m stick hanging from its top at `position`; joined to the world or to `connected`.
json stick(const std::string& name, json position, const std::string& connected, json body = json::object(),
           json joint = json::object()) {
    // Callers pass only the settings that matter to them; the type is filled in here on the
    // function's own copies.
    body["type"] = "Rigidbody";
    joint["type"] = "CharacterJoint";
    // Without a connected body the key is left out altogether, which joins the stick to the world.
    if (!connected.empty()) joint["connectedBody"] = "#" + connected;
    // The same string serves as id, name and tag, so one name works for references, object lookups
    // and recorded contact events. The joint must stay the third component, because the collision
    // test removes it by index 2.
    return {{"id", name},
            {"name", name},
            {"tag", name},
            {"position", position},
            {"components",
             json::array({body,
                          {{"type", "BoxCollider"}, {"size", {0.1, 0.5, 0.1}}, {"center", {0, -0.25, 0}}},
                          joint})}};
}

// One row of the limit test: a steady torque and the angle at which it should be stopped. The
// other two angles are expected to stay near zero.
struct Limit {
    const char* name;
    Vec3 torque;     // world frame, N m
    int angle;       // 0 twist, 1 swing 1, 2 swing 2
    float expected;  // degrees: the limit it comes to rest against
};

TEST(CharacterJoint, TwistAndSwingsStopAtTheirLimitsAboutTheirAxes) {
    // Twist about x, swing 1 about the swing axis (z here), swing 2 about the third axis (-y).
    const Limit cases[] = {
        {"twist up", {4, 0, 0}, 0, 30},   {"twist down", {-4, 0, 0}, 0, -20},
        {"swing 1 +", {0, 0, 4}, 1, 15},  {"swing 1 -", {0, 0, -4}, 1, -15},
        {"swing 2 +", {0, -4, 0}, 2, 25}, {"swing 2 -", {0, 4, 0}, 2, -25},
    };
    // The third axis is cross((1, 0, 0), (0, 0, 1)) = (0, -1, 0), so a torque of -4 about y drives
    // swing 2 towards its positive limit.
    for (const Limit& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestContext ctx(stepFrames());
        ctx.loadJson(scene({stick("Arm", {0, 2, 0}, "", {{"useGravity", false}},
                                  {{"axis", {1, 0, 0}},
                                   {"swingAxis", {0, 0, 1}},
                                   {"lowTwistLimit", -20},
                                   {"highTwistLimit", 30},
                                   {"swing1Limit", 15},
                                   {"swing2Limit", 25}})}));
        auto* joint = ctx.object("Arm")->getComponent<CharacterJoint>();
        auto* body = ctx.object("Arm")->getComponent<Rigidbody>();
        // Taken before the first step, while the stick is still as loaded; the angles below are
        // measured from this pose.
        const Quat rest = jointRelative(*joint);
        for (int i = 0; i < 75; ++i) {
            // Added again before each step to keep the push up, so that the stick ends up leaning
            // on its limit instead of swinging back from it.
            body->addTorque(c.torque);
            ctx.step();
        }
        EXPECT_TRUE(joint->isJoined());
        const Vec3 angles = jointAngles(*joint, rest);
        EXPECT_NEAR(angles[c.angle], c.expected, 3.0f);
        for (int k = 0; k < 3; ++k)
            if (k != c.angle) {
                // A wrong axis order or a sign slip in the joint's frame would show up here as
                // movement about an axis that was not pushed.
                EXPECT_NEAR(angles[k], 0, 3.0f) << "angle " << k;
            }
        // Held at the anchor all along.
        EXPECT_NEAR(glm::length(ctx.object("Arm")->transform().position() - Vec3(0, 2, 0)), 0, 0.01f);
    }
}

TEST(CharacterJoint, JoinedBodiesDoNotCollideWithEachOther) {
    // The second round is the control: the same overlap without the joint must report a contact,
    // which proves that the silence of the first round is the joint's doing.
    for (const bool joined : {true, false}) {
        SCOPED_TRACE(joined ? "joined" : "apart");
        SceneTestContext ctx(stepFrames());
        // The recorder has to be registered before loadJson, since the scene names it by type.
        ctx.registry().add<ContactRecorder>("ContactRecorder");
        // The lower stick's top overlaps the upper one's bottom by 0.1 m.
        json upper = stick("Upper", {0, 2, 0}, "", {{"useGravity", false}});
        json lower = stick("Lower", {0, 1.6, 0}, "Upper", {{"useGravity", false}});
        // Index 2 is the joint in the component list that stick builds.
        if (!joined) lower["components"].erase(2);
        upper["components"].push_back({{"type", "ContactRecorder"}});
        ctx.loadJson(scene({upper, lower}));
        ctx.stepSeconds(1);
        const auto& r = *ctx.object("Upper")->getComponent<ContactRecorder>();
        const float gap =
            ctx.object("Upper")->transform().position().y - ctx.object("Lower")->transform().position().y;
        if (joined) {
            EXPECT_EQ(r.count("collisionEnter:Lower"), 0);
            // Stronger than the missing event: the physics system does not even count a contact
            // pair for the two.
            EXPECT_EQ(ctx.runtime().system<PhysicsSystem>()->contactPairCount(), 0u);
            // The sticks keep their loaded distance, 2 - 1.6 = 0.4, instead of being pushed apart
            // to clear the overlap.
            EXPECT_NEAR(gap, 0.4f, 0.01f);
        } else {
            EXPECT_EQ(r.count("collisionEnter:Lower"), 1);
        }
    }
}

// A change made to a running two-stick chain, with the state expected one second later. Both flags
// are about the lower stick and go unused when the change destroys it.
struct LifeCase {
    const char* name;
    std::function<void(SceneTestContext&)> act;
    bool lowerJoined;  // afterwards
    bool lowerHangs;   // still held up by the upper stick
};

// Bodies leave, come back and are rebuilt under live joints; nothing of Bullet may outlive them (the
// sanitizer build catches a constraint left on a freed body).
TEST(CharacterJoint, SurvivesItsBodiesLeavingComingBackAndBeingRebuilt) {
    // Components are looked up anew on each call and not kept, because a case may destroy the
    // object they belong to.
    auto rb = [](SceneTestContext& c, const char* n) { return c.object(n)->getComponent<Rigidbody>(); };
    auto jt = [](SceneTestContext& c, const char* n) { return c.object(n)->getComponent<CharacterJoint>(); };
    const LifeCase cases[] = {
        {"upper destroyed", [](SceneTestContext& c) { c.scene().destroy(c.object("Upper")); }, false, false},
        {"lower destroyed", [](SceneTestContext& c) { c.scene().destroy(c.object("Lower")); }, false, false},
        {"upper body off", [&](SceneTestContext& c) { rb(c, "Upper")->setEnabled(false); }, false, false},
        {"upper body off and on",
         [&](SceneTestContext& c) {
             rb(c, "Upper")->setEnabled(false);
             // A step runs while the body is off, so the joint has to cope with its absence and
             // not just with two changes inside one frame.
             c.step();
             rb(c, "Upper")->setEnabled(true);
         },
         true, true},
        {"lower body off and on",
         [&](SceneTestContext& c) {
             rb(c, "Lower")->setEnabled(false);
             c.step();
             rb(c, "Lower")->setEnabled(true);
         },
         true, true},
        {"joint off", [&](SceneTestContext& c) { jt(c, "Lower")->setEnabled(false); }, false, false},
        {"joint off and on",
         [&](SceneTestContext& c) {
             jt(c, "Lower")->setEnabled(false);
             c.step();
             jt(c, "Lower")->setEnabled(true);
         },
         true, true},
        {"collider resized",
         [](SceneTestContext& c) {
             c.object("Lower")->getComponent<BoxCollider>()->setSize({0.12f, 0.5f, 0.12f});
         },
         true, true},
        {"collider added",
         [](SceneTestContext& c) {
             c.object("Upper")->addComponent<BoxCollider>()->setSize({0.2f, 0.05f, 0.2f});
         },
         true, true},
        {"upper kinematic and back",
         [&](SceneTestContext& c) {
             rb(c, "Upper")->setKinematic(true);
             c.step();
             rb(c, "Upper")->setKinematic(false);
         },
         true, true},
        {"connected body changed to none",
         [&](SceneTestContext& c) {
             auto* j = jt(c, "Lower");
             // Clearing the reference and refreshing joins the lower stick to the world where it
             // is. It therefore still counts as joined and keeps its height, now without the upper
             // stick's help.
             j->connectedBody.reset();
             j->refresh();
         },
         true, true},
    };
    for (const LifeCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        SceneTestContext ctx(stepFrames());
        // The upper stick hangs from the world at y = 3 and ends at 2.5, which is where the lower
        // one is joined to it.
        ctx.loadJson(scene({stick("Upper", {0, 3, 0}, ""), stick("Lower", {0, 2.5, 0}, "Upper"), ground()}));
        ctx.stepSeconds(0.5f);
        ASSERT_TRUE(jt(ctx, "Lower")->isJoined());
        // Created after the chain has settled, so only errors logged by the change and the second
        // after it count.
        LogCapture log;
        lc.act(ctx);
        ctx.stepSeconds(1);
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        GameObject* lower = ctx.object("Lower");
        // When the lower stick itself was destroyed there is nothing left to measure; getting here
        // without logged errors is the test.
        if (!lower) continue;
        EXPECT_EQ(jt(ctx, "Lower")->isJoined(), lc.lowerJoined);
        const float y = lower->transform().position().y;
        if (lc.lowerHangs)
            EXPECT_NEAR(y, 2.5f, 0.05f);
        else
            EXPECT_LT(y, 1.0f);  // fell to the ground
    }
}

TEST(CharacterJoint, SceneUnloadWithLiveJointsAndAConnectedBodyThatWasNeverThere) {
    SceneTestContext ctx(stepFrames());
    // Placed 3 m to the side so that it falls without touching the other two sticks.
    json orphan = stick("Orphan", {3, 2, 0}, "Missing");
    ctx.loadJson(scene(
        {stick("Upper", {0, 3, 0}, ""),
         stick("Lower", {0, 2.5, 0}, "Upper"),
         ground(),
         {{"id", "Missing"}, {"name", "Missing"}, {"components", json::array({{{"type", "Rigidbody"}}})}},
         orphan}));
    // The connected body goes: the joint joins nothing, it does not hold the stick to the world.
    ctx.scene().destroy(ctx.object("Missing"));
    // No step has run before this one, so the joint loses its connected body before it is ever
    // simulated.
    ctx.stepSeconds(1);
    EXPECT_FALSE(ctx.object("Orphan")->getComponent<CharacterJoint>()->isJoined());
    EXPECT_LT(ctx.object("Orphan")->transform().position().y, 1.0f);
    // Loads a new scene over the old one while the joint between Upper and Lower is still live, so
    // the unload has to take bodies and joints down together.
    ctx.loadJson(scene({ground()}));
    ctx.stepSeconds(0.1f);
    EXPECT_EQ(ctx.object("Upper"), nullptr);
}

}  // namespace
