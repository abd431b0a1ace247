/*
 * Tests when a falling body counts as having left the world. The fixture loads a ball beside the
 * ground, or with no ground at all, and lets it fall while a listener on the same object notes
 * each height reported. The line is the lowest static ground minus a margin, and one fall gives
 * one report until the body has been back above it.
 */
#include "PhysicsScenes.h"

#include "platform/physics/FallListener.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

// Notes the height at which its body was heard falling out of the world.
class FallRecorder : public Behaviour, public FallListener {
public:
    std::vector<float> heights;
    void onFellOutOfWorld(Rigidbody& body) override { heights.push_back(body.position().y); }
};

class FallNet : public ::testing::Test {
protected:
    FallNet() : ctx(stepFrames()) { ctx.registry().add<FallRecorder>("FallRecorder"); }
    // A ball beside the ground (bottom at y = -1, or none), falling freely.
    void load(json physics, bool withGround = true) {
        std::vector<json> objects = {
            {{"id", "ball"},
             {"name", "Ball"},
             {"position", {150, 2, 0}},
             {"components", json::array({{{"type", "Rigidbody"}, {"mass", 1}},
                                         {{"type", "SphereCollider"}, {"radius", 0.5}},
                                         {{"type", "FallRecorder"}}})}}};
        if (withGround) objects.push_back(ground());
        // A null argument leaves the physics section out of the scene, so the default margin
        // applies.
        ctx.loadJson(scene(objects, physics.is_null() ? json::object() : json{{"physics", physics}}));
        // Both pointers belong to the scene just loaded and have to be fetched again after every
        // load.
        ball = ctx.object("Ball")->getComponent<Rigidbody>();
        recorder = ctx.object("Ball")->getComponent<FallRecorder>();
    }
    SceneTestContext ctx;
    Rigidbody* ball = nullptr;
    FallRecorder* recorder = nullptr;
};

TEST_F(FallNet, ABodyThatDropsPastTheMarginBelowTheLowestGroundIsHeardOncePerFall) {
    const struct {
        // With the ground's bottom at -1, a margin of 5 puts the line at -6; the default case
        // expects -21, a margin of 20.
        json physics;
        float line;  // metres
    } cases[] = {{nullptr, -21}, {{{"fallMargin", 5}}, -6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        load(c.physics);
        EXPECT_FLOAT_EQ(*ctx.runtime().system<PhysicsSystem>()->lowestGround(), -1);
        ctx.stepSeconds(6);
        ASSERT_EQ(recorder->heights.size(), 1u) << "heard once, though it keeps falling";
        EXPECT_LT(recorder->heights[0], c.line);
        EXPECT_GT(recorder->heights[0], c.line - 1.5f) << "heard in the step it crossed the line";
        // Put back above the line, the next fall is heard again.
        ball->teleport({150, 2, 0}, Quat(1, 0, 0, 0));
        ctx.stepSeconds(6);
        EXPECT_EQ(recorder->heights.size(), 2u);
    }
}

TEST_F(FallNet, WithoutStaticGeometryNothingCountsAsOutOfTheWorld) {
    load(nullptr, false);
    // Four seconds of free fall are about 78 m, far past the line that the default margin would
    // give with ground.
    ctx.stepSeconds(4);
    EXPECT_FALSE(ctx.runtime().system<PhysicsSystem>()->lowestGround());
    EXPECT_TRUE(recorder->heights.empty());
}

}  // namespace
