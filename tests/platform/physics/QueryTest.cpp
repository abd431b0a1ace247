/*
 * Checks raycasts, overlaps and sphere casts against one fixed row of boxes along +z. The fixture
 * loads the row and keeps a pointer to the PhysicsSystem; tests query it straight after the load,
 * except the scaling test, which steps first to pick up the new shape. Expected distances follow
 * from 1 m boxes: a face lies 0.5 m in front of its centre.
 */
#include "PhysicsScenes.h"

#include "platform/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

// No size is given, so the expected distances lean on the BoxCollider default being a 1 m cube.
// For a child, position is local to the parent.
json box(const std::string& id, json position, int layer, bool trigger = false,
         const std::string& parent = "") {
    json o = {{"id", id},
              {"name", id},
              {"layer", layer},
              {"position", position},
              {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", trigger}}})}};
    if (!parent.empty()) o["parent"] = "#" + parent;
    return o;
}

// Along +z from the origin: a trigger at 3, a box on layer 0 at 5, a box on layer 3 at 10, and a body
// at 15 whose child box (at 20) is on layer 5.
class Queries : public ::testing::Test {
protected:
    Queries() : ctx(stepFrames()) {
        json body = {{"id", "Body"},
                     {"name", "Body"},
                     {"position", {0, 0, 15}},
                     {"components", json::array({{{"type", "Rigidbody"}, {"useGravity", false}},
                                                 {{"type", "BoxCollider"}}})}};
        ctx.loadJson(scene({box("T", {0, 0, 3}, 0, true), box("A", {0, 0, 5}, 0), box("B", {0, 0, 10}, 3),
                            body, box("Child", {0, 0, 5}, 5, false, "Body")}));
        physics = ctx.runtime().system<PhysicsSystem>();
    }
    std::string firstHit(LayerMask mask, QueryTriggers triggers) {
        auto hit = physics->raycast({0, 0, 0}, {0, 0, 1}, 100, mask, triggers);
        return hit ? hit->collider->gameObject().name() : "none";
    }
    SceneTestContext ctx;
    PhysicsSystem* physics = nullptr;
};

TEST_F(Queries, RaycastRespectsLayerMasksAndTriggers) {
    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        const char* expected;
    };
    const Case cases[] = {
        {kAllLayers, QueryTriggers::Collide, "T"},
        {kAllLayers, QueryTriggers::Ignore, "A"},
        {~layerBit(0), QueryTriggers::Collide, "B"},
        {layerBit(5), QueryTriggers::Collide, "Child"},  // a child of a body, found by its own layer
        {layerBit(7), QueryTriggers::Collide, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(firstHit(c.mask, c.triggers), c.expected);
    }
    // The direction has length 2, yet the distance must still be in metres, 5 - 0.5 = 4.5, so the
    // query has to normalise it.
    auto hit = physics->raycast({0, 0, 0}, {0, 0, 2}, 100, kAllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    // A reach of 4 m ends short of A's face at 4.5.
    EXPECT_FALSE(physics->raycast({0, 0, 0}, {0, 0, 1}, 4.0f, kAllLayers, QueryTriggers::Ignore));
}

TEST_F(Queries, RaycastAllIsNearestFirst) {
    std::vector<std::string> names;
    for (const RaycastHit& h : physics->raycastAll({0, 0, 0}, {0, 0, 1}, 100))
        names.push_back(h.collider->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"T", "A", "B", "Body", "Child"}));
    EXPECT_EQ(physics->raycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Ignore).size(), 4u);
}

TEST_F(Queries, OverlapAndSphereCastRespectMasksAndTriggers) {
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject().name());
        return out;
    };
    using V = std::vector<std::string>;
    // The sphere spans z 2.8 to 5.2 and so touches T (2.5 to 3.5) and A (4.5 to 5.5). The
    // comparison also fixes the order of the result.
    EXPECT_EQ(names(physics->overlapSphere({0, 0, 4}, 1.2f)), (V{"T", "A"}));
    EXPECT_EQ(names(physics->overlapSphere({0, 0, 4}, 1.2f, kAllLayers, QueryTriggers::Ignore)), (V{"A"}));
    EXPECT_EQ(names(physics->overlapSphere({0, 0, 4}, 1.2f, layerBit(3))), V{});
    EXPECT_EQ(names(physics->overlapSphere({0, 0, 20}, 0.6f, layerBit(5))), (V{"Child"}));

    auto cast = physics->sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(cast);
    EXPECT_EQ(cast->collider->gameObject().name(), "A");
    // The distance is the travel of the sphere's centre: 4.5 minus the radius 0.5.
    EXPECT_NEAR(cast->distance, 4.0f, 0.02f);
    // A lies in the way but is on layer 0, so the mask lets the sphere pass through it to B.
    cast = physics->sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100, layerBit(3));
    ASSERT_TRUE(cast);
    EXPECT_EQ(cast->collider->gameObject().name(), "B");
}

TEST_F(Queries, ScalingAColliderReshapesItAtTheNextStep) {
    // Half the depth becomes 0.5 * 3 = 1.5, which brings the near face from 4.5 to 3.5 once a step
    // has taken the scale in.
    ctx.object("A")->transform().setLocalScale({1, 1, 3});
    ctx.step();
    auto hit = physics->raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
}

TEST_F(Queries, BadQueriesFindNothing) {
    const float nan = std::nanf("");
    EXPECT_FALSE(physics->raycast({nan, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(physics->raycast({0, 0, 0}, {0, 0, 0}));
    // The centre lies inside A, so the empty result can come from nothing but the negative radius.
    EXPECT_TRUE(physics->overlapSphere({0, 0, 5}, -1).empty());
    EXPECT_FALSE(physics->sphereCast({0, 0, 0}, 0, {0, 0, 1}));
}

}  // namespace
