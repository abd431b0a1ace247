/*
 * Checks how AnimationController turns and moves its object toward the target picked by
 * Constant::bikeIndex, and which animator flags it sets on the way. A recording component sits on
 * the same object and keeps the flags written to it, so the tests can read back what the
 * controller asked for. The fixture steps one frame after loading, so that start-up is done before
 * a test calls Walk or Idle.
 */
#include "menus/AnimationController.h"
#include "menus/AnimatorParameters.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Stands in for the animation component: remembers the parameters written to it.
class RecordingAnimator : public Behaviour, public AnimatorParameters {
public:
    // Holds the last value written for each name. Reading with at() throws for a name that was
    // never written, so a check for false also proves the write.
    std::map<std::string, bool> bools;
    void setBool(const std::string& name, bool value) override { bools[name] = value; }
    void setFloat(const std::string&, float) override {}
};

class AnimationControllerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Constant::restoreInitialValues();
        // Has to come before loadJson, whose text names this type.
        ctx.registry().add<RecordingAnimator>("RecordingAnimator");
        // The walker stands 1.0 from target 1 (along +x) and 5.0 from target 0 (along +z).
        ctx.loadJson(std::string(R"({"objects": [
            {"id": "t0", "name": "Bike0", "position": [0, 0, 5]},
            {"id": "t1", "name": "Bike1", "position": [1, 0, 0]},
            {"id": "w", "name": "Walker", "components": [
                {"type": "RecordingAnimator"},
                {"type": "AnimationController", "Target": ["#t0", "#t1"]}]}]})"));
        ctx.step(1);
        walker = ctx.object("Walker");
        controller = walker->getComponent<AnimationController>();
        animator = walker->getComponent<RecordingAnimator>();
    }
    void TearDown() override { Constant::restoreInitialValues(); }

    // The pointers below refer into the scene held by ctx, so they are good until that scene is
    // replaced or destroyed.
    SceneTestContext ctx;
    GameObject* walker = nullptr;
    AnimationController* controller = nullptr;
    RecordingAnimator* animator = nullptr;
};

}  // namespace

// The controller finds the animator on its own object, takes 0.3 as the Speed when the JSON gives
// none, and begins in Idle.
TEST_F(AnimationControllerFixture, StartUpIdlesThroughTheAnimator) {
    EXPECT_EQ(controller->anim, animator);
    EXPECT_FLOAT_EQ(controller->Speed, 0.3f);
    EXPECT_TRUE(animator->bools.at("Idle"));
}

// One call to Walk moves by Speed, not by Speed times the frame time: the distance goes 1.0, 0.7,
// 0.4, 0.1. A fourth full step would reach 1.2 and overshoot, so it is cut off at the target.
TEST_F(AnimationControllerFixture, WalkStepsSpeedTowardTheChosenBikeAndStopsExactlyOnIt) {
    Constant::bikeIndex = 1;
    controller->Walk();
    EXPECT_NEAR(glm::length(Vec3(1, 0, 0) - walker->transform().position()), 0.7f, 1e-6);
    // The dot product of two unit vectors is 1 when they point the same way.
    EXPECT_NEAR(glm::dot(walker->transform().forward(), Vec3(1, 0, 0)), 1.0f, 1e-5) << "faces the bike";
    EXPECT_FALSE(animator->bools.at("Idle"));
    EXPECT_TRUE(animator->bools.at("Walk"));
    for (int i = 0; i < 2; ++i) controller->Walk();
    EXPECT_NEAR(walker->transform().position().x, 0.9f, 1e-6);
    controller->Walk();
    // Exact equality holds because the last step takes over the target's position instead of
    // adding another 0.3.
    EXPECT_EQ(walker->transform().position(), Vec3(1, 0, 0)) << "lands on the target, not short of it";
    controller->Walk();
    EXPECT_EQ(walker->transform().position(), Vec3(1, 0, 0)) << "and stays there";

    controller->Idle();
    EXPECT_TRUE(animator->bools.at("Idle"));
    EXPECT_FALSE(animator->bools.at("Walk"));
}

// Changing bikeIndex takes effect at the next call, since the target is looked up each time.
TEST_F(AnimationControllerFixture, IdleTurnsTowardTheChosenBikeWithoutMoving) {
    Constant::bikeIndex = 0;
    controller->Idle();
    EXPECT_EQ(walker->transform().position(), Vec3(0, 0, 0));
    EXPECT_NEAR(glm::dot(walker->transform().forward(), Vec3(0, 0, 1)), 1.0f, 1e-5);
    Constant::bikeIndex = 1;
    controller->Idle();
    EXPECT_NEAR(glm::dot(walker->transform().forward(), Vec3(1, 0, 0)), 1.0f, 1e-5);
}

TEST_F(AnimationControllerFixture, ABikeWithoutATargetLeavesTheWalkerInPlace) {
    // With two targets, 2 is the first index past the end, 4 is further out and -1 lies below the
    // range. The Walk flag is set all the same.
    for (int index : {2, 4, -1}) {
        SCOPED_TRACE(index);
        Constant::bikeIndex = index;
        controller->Walk();
        EXPECT_EQ(walker->transform().position(), Vec3(0, 0, 0));
        EXPECT_TRUE(animator->bools.at("Walk"));
    }
}

// Does not use the fixture, so it resets Constant itself; the initial bikeIndex picks the one
// target there is.
TEST(AnimationControllerAlone, WorksWithoutAnAnimator) {
    Constant::restoreInitialValues();
    SceneTestContext ctx;
    ctx.loadJson(std::string(R"({"objects": [{"id": "t", "name": "T", "position": [0, 0, 0.2]},
        {"id": "w", "name": "W", "components": [{"type": "AnimationController", "Target": ["#t"], "Speed": 0.5}]}]})"));
    ctx.step(1);
    auto* c = ctx.object("W")->getComponent<AnimationController>();
    EXPECT_EQ(c->anim, nullptr);
    // A step of 0.5 is longer than the distance of 0.2, so the first call already lands on the
    // target, and it must do so with no animator to write to.
    c->Walk();
    EXPECT_EQ(ctx.object("W")->transform().position(), Vec3(0, 0, 0.2f));
}
