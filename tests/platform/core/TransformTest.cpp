#include "platform/core/Math.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

TEST(Transform, EulerAnglesRoundTripInZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90.5f, 0}, {45, 270, 180}, {80, 359, 5}, {300, 0, 200}};
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        const Vec3 back = math::toEuler(math::fromEuler(e));
        const Quat a = math::fromEuler(e), b = math::fromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0);
            EXPECT_LT(back[i], 360);
        }
    }
    // Roll is applied first, then pitch, then yaw: a rolled, yawed forward axis stays level.
    const Quat q = math::fromEuler({0, 90, 45});
    EXPECT_NEAR(glm::distance(q * Vec3(0, 0, 1), Vec3(1, 0, 0)), 0, 1e-5f);
    // Pitch is about x: positive pitch tips the nose down.
    EXPECT_LT((math::fromEuler({30, 0, 0}) * Vec3(0, 0, 1)).y, 0);
}

TEST(Transform, WorldPoseFollowsTheParentAndReparentingCanKeepIt) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": []})");
    GameObject* parent = ctx.scene().createObject("Parent");
    GameObject* child = ctx.scene().createObject("Child", &parent->transform());
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    parent->transform().setLocalScale({2, 2, 2});
    child->transform().setLocalPosition({0, 0, 1});
    EXPECT_NEAR(glm::distance(child->transform().position(), Vec3(12, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(child->transform().inverseTransformPoint(Vec3(12, 0, 0)), Vec3(0)), 0, 1e-5f);

    child->transform().setParent(nullptr, true);
    EXPECT_NEAR(glm::distance(child->transform().position(), Vec3(12, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(child->transform().lossyScale().x, 2, 1e-5f);
    child->transform().setParent(&parent->transform(), false);
    EXPECT_NEAR(glm::distance(child->transform().localPosition(), Vec3(12, 0, 0)), 0, 1e-5f);
    // A transform never becomes its own ancestor.
    parent->transform().setParent(&child->transform());
    EXPECT_EQ(parent->transform().parent(), nullptr);

    child->transform().hasChanged = false;
    parent->transform().translate({0, 1, 0}, Space::World);
    EXPECT_TRUE(child->transform().hasChanged) << "moving a parent moves its children";
}
