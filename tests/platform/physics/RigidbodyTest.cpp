/*
 * Checks how a single Rigidbody answers its API and its Transform: centre of mass, constraints,
 * teleports, interpolation, queued moves, fast motion, sliding over a mesh and bad values. Tests
 * load a scene built from crate JSON and step it; writes to the Transform and movePosition take
 * effect at the following step, so a check placed before that step sees the old pose. With
 * stepFrames, one ctx.step() is one 0.02 s physics step.
 */
#include "PhysicsScenes.h"

#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physics_test;

namespace {

json crate(const std::string& id, json position, json body, json size = json::array({1, 1, 1}),
           json rotation = json::array({0, 0, 0})) {
    body["type"] = "Rigidbody";
    return {{"id", id},
            {"name", id},
            {"position", position},
            {"rotation", rotation},
            {"components", json::array({body, {{"type", "BoxCollider"}, {"size", size}}})}};
}

// Maps 0 to 360 onto -180 to 180: 350 becomes -10, 20 stays 20.
float signedDegrees(float d) { return d > 180 ? d - 360 : d; }

TEST(Rigidbody, SettingCentreOfMassMovesNeitherBodyNorObject) {
    SceneTestContext ctx(stepFrames());
    ctx.loadJson(scene({crate("Crate", {0, 0.5, 0}, {{"mass", 50}}, {1, 1, 2}), ground()}));
    ctx.stepSeconds(2);
    auto* body = ctx.object("Crate")->getComponent<Rigidbody>();
    const Vec3 before = ctx.object("Crate")->transform().position();
    // position() is the object's origin, not the centre of mass, so shifting the latter must leave
    // it alone.
    body->setCenterOfMass({0, -0.4f, 0.3f});
    EXPECT_NEAR(glm::length(body->position() - before), 0, 1e-5f);
    // The offset is local; it can be added as it is because the crate still has no rotation.
    EXPECT_NEAR(glm::length(body->worldCenterOfMass() - (before + Vec3(0, -0.4f, 0.3f))), 0, 1e-4f);
    ctx.stepSeconds(1);
    EXPECT_NEAR(glm::length(ctx.object("Crate")->transform().position() - before), 0, 1e-3f);
}

TEST(Rigidbody, FrozenRollHoldsUnderSideForcesInTheBodysOwnFrame) {
    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "roll frozen" : "free");
        SceneTestContext ctx(stepFrames());
        // Yawed 90 degrees, so the body's roll axis is the world x axis.
        json settings = {{"mass", 100}, {"useGravity", false}};
        if (frozen) settings["constraints"] = RigidbodyConstraints::FreezeRotationZ;
        ctx.loadJson(scene({crate("Bike", {0, 1, 0}, settings, {0.5, 1, 2}, {0, 90, 0})}));
        auto* body = ctx.object("Bike")->getComponent<Rigidbody>();
        Transform& t = ctx.object("Bike")->transform();
        for (int i = 0; i < 50; ++i) {
            // Pushing 0.8 m above the origin gives 200 * 0.8 = 160 N m about the roll axis. The
            // force is renewed each step and follows the body's current axes.
            body->addForceAtPosition(t.right() * 200.0f, t.position() + t.up() * 0.8f);
            ctx.step();
        }
        const float roll = signedDegrees(t.eulerAngles().z);
        if (frozen)
            EXPECT_NEAR(roll, 0, 0.5f);
        else
            EXPECT_GT(std::abs(roll), 20.0f);
    }
}

TEST(Rigidbody, WritingTheTransformTeleportsTheBody) {
    SceneTestContext ctx(stepFrames());
    ctx.loadJson(scene({crate("Crate", {0, 5, 0}, {{"useGravity", false}, {"velocity", {1, 0, 0}}})}));
    ctx.step();
    ctx.object("Crate")->transform().setPosition({10, 2, 3});
    ctx.step();
    auto* body = ctx.object("Crate")->getComponent<Rigidbody>();
    // One step at 1 m/s adds 0.02 to the written 10.
    EXPECT_NEAR(body->position().x, 10.02f, 1e-3f);  // kept its velocity
    EXPECT_NEAR(body->position().y, 2, 1e-3f);
    // The step that took the write in must also have cleared the flag.
    EXPECT_FALSE(ctx.object("Crate")->transform().hasChanged);
}

TEST(Rigidbody, InterpolatedBodiesMoveSmoothlyBetweenSteps) {
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "interpolated" : "stepped");
        SceneTestContext::Setup setup;
        setup.frameTime = 0.005f;  // four frames per step
        SceneTestContext ctx(setup);
        ctx.loadJson(scene({crate(
            "Crate", {0, 5, 0}, {{"useGravity", false}, {"interpolate", smooth}, {"velocity", {1, 0, 0}}})}));
        // Two whole steps first, so that interpolation has a pair of poses to work between.
        ctx.step(8);
        int still = 0;
        float last = ctx.object("Crate")->transform().position().x;
        for (int i = 0; i < 16; ++i) {
            ctx.step();
            const float x = ctx.object("Crate")->transform().position().x;
            // Adds 1 for a frame in which nothing moved. 16 frames hold 4 steps, so a stepped body
            // moves in 4 and stands still in 12.
            still += std::abs(x - last) < 1e-6f;
            last = x;
        }
        if (smooth)
            EXPECT_EQ(still, 0);
        else
            EXPECT_EQ(still, 12);
        // 24 frames are 0.12 s; the tolerance covers one step of 0.02 m either way.
        EXPECT_NEAR(ctx.object("Crate")->getComponent<Rigidbody>()->position().x, 0.12f, 0.021f);
    }
}

TEST(Rigidbody, MovePositionAppliesAtTheNextStep) {
    SceneTestContext ctx(stepFrames());
    ctx.loadJson(scene({crate("Lift", {0, 0, 0}, {{"isKinematic", true}})}));
    auto* body = ctx.object("Lift")->getComponent<Rigidbody>();
    body->movePosition({0, 1, 0});
    body->moveRotation(math::fromEuler({0, 45, 0}));
    EXPECT_NEAR(body->position().y, 0, 1e-6f);
    ctx.step();
    EXPECT_NEAR(body->position().y, 1, 1e-5f);
    EXPECT_NEAR(ctx.object("Lift")->transform().eulerAngles().y, 45, 0.01f);
}

TEST(Rigidbody, FastBodyDoesNotTunnelThroughAThinWall) {
    SceneTestContext ctx(stepFrames());
    json wall = {{"id", "Wall"},
                 {"name", "Wall"},
                 {"position", {0, 1, 5}},
                 {"components", json::array({{{"type", "BoxCollider"}, {"size", {6, 6, 0.1}}}})}};
    ctx.loadJson(
        scene({crate("Bullet", {0, 1, 0}, {{"useGravity", false}, {"velocity", {0, 0, 30}}}, {0.3, 0.3, 0.3}),
               wall}));
    // At 30 m/s the bullet covers 0.6 m a step, more than wall and bullet together (0.1 + 0.3), so
    // overlap checks at step ends alone could miss the wall.
    ctx.stepSeconds(1);
    EXPECT_LT(ctx.object("Bullet")->getComponent<Rigidbody>()->position().z, 5.0f);
}

TEST(Rigidbody, SlidingOverTriangleEdgesDoesNotBump) {
    SceneTestContext ctx(stepFrames());
    // The floor's MeshCollider starts without triangles; setMesh supplies them before the first
    // step.
    ctx.loadJson(scene(
        {crate("Sled", {-20, 0.25, 0}, {{"mass", 10}, {"velocity", {8, 0, 0}}}, {1, 0.5, 1}),
         {{"id", "Floor"}, {"name", "Floor"}, {"components", json::array({{{"type", "MeshCollider"}}})}}}));
    // A flat floor of 0.5 m triangles.
    std::vector<Vec3> v;
    std::vector<std::uint32_t> t;
    const int n = 100;
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= n; ++x) v.push_back({-25 + x * 0.5f, 0, -2 + z * 0.5f});
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < n; ++x) {
            // A row has n + 1 vertices, so i + n + 1 is the same x in the next row. The first cell
            // gives (0, 101, 1) and (1, 101, 102), both facing up.
            const auto i = static_cast<std::uint32_t>(z * (n + 1) + x);
            t.insert(t.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
        }
    ctx.object("Floor")->getComponent<MeshCollider>()->setMesh(v, t);
    auto* body = ctx.object("Sled")->getComponent<Rigidbody>();
    float maxRise = 0;
    for (int i = 0; i < 60; ++i) {
        ctx.step();
        // Leaves out the first three steps, while the sled settles on the floor.
        if (i > 2) maxRise = std::max(maxRise, body->velocity().y);
    }
    EXPECT_GT(body->position().x, -19.0f);  // it did slide
    EXPECT_LT(maxRise, 0.05f);              // point contacts per triangle rock it by 0.15 m/s
}

TEST(Rigidbody, BadInputIsReportedAndChangesNothing) {
    SceneTestContext ctx(stepFrames());
    LogCapture log;
    ctx.loadJson(scene({crate("Crate", {0, 5, 0}, {{"useGravity", false}, {"velocity", {1, 0, 0}}}),
                        {{"id", "Empty"},
                         {"name", "EmptyMesh"},
                         {"components", json::array({{{"type", "MeshCollider"}}})}}}));
    ctx.step();
    EXPECT_TRUE(log.contains("EmptyMesh: mesh has no triangles"));
    auto* body = ctx.object("Crate")->getComponent<Rigidbody>();
    const float nan = std::nanf("");
    // Each of these calls must be dropped whole: the velocity, spin, centre of mass and mass
    // checked below are the values from before them.
    body->addForce({nan, 0, 0});
    body->addTorque({0, nan, 0}, ForceMode::Impulse);
    body->setVelocity({0, nan, 0});
    body->setCenterOfMass({nan, 0, 0});
    body->setMass(-3);
    EXPECT_TRUE(log.contains("Crate: Rigidbody force got a non-finite value"));
    EXPECT_TRUE(log.contains("Crate: Rigidbody mass must be positive"));
    ctx.step(5);
    EXPECT_NEAR(body->velocity().x, 1, 1e-5f);
    EXPECT_EQ(body->angularVelocity(), Vec3(0));
    EXPECT_EQ(body->centerOfMass(), Vec3(0));
    EXPECT_FLOAT_EQ(body->mass(), 1);
}

}  // namespace
