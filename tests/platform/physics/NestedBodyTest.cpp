/*
 * Checks Rigidbodies that hang under one another in the transform hierarchy: each is simulated as
 * a body of its own, while a kinematic one still follows the object that carries it. The tests
 * build scenes from boxBody and empty, step a SceneTestContext, and mostly compare the pose of a
 * Rigidbody with that of its Transform, which must agree after a step. Positions in the JSON are
 * local to the parent, so expected world positions are sums down the chain.
 */
#include "PhysicsScenes.h"

#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

// The 0.4 m cube has a half height of 0.2, which is the y it rests at on the ground. The body
// argument holds extra Rigidbody fields and is taken by value, so adding the type leaves the
// caller's JSON alone.
json boxBody(const std::string& name, const std::string& parent, json position, json body) {
    body["type"] = "Rigidbody";
    json o = {{"id", name},
              {"name", name},
              {"position", position},
              {"components", json::array({body, {{"type", "BoxCollider"}, {"size", {0.4, 0.4, 0.4}}}})}};
    if (!parent.empty()) o["parent"] = "#" + parent;
    return o;
}

json empty(const std::string& name, json position) {
    return {{"id", name}, {"name", name}, {"position", position}};
}

Rigidbody* body(SceneTestContext& ctx, const std::string& name) {
    return ctx.object(name)->getComponent<Rigidbody>();
}

TEST(NestedBodies, EachIsItsOwnBodyAndRestsWhereItFellWhateverTheOrder) {
    for (const bool rootKinematic : {true, false})
        for (const bool childrenFirst : {false, true}) {
            SCOPED_TRACE(std::string(rootKinematic ? "kinematic root" : "dynamic root") +
                         (childrenFirst ? ", children listed first" : ""));
            SceneTestContext ctx(stepFrames());
            // World starts are (0, 3, 0), (2, 3, 0) and (4, 3.5, 0), so the boxes are 2 m apart
            // and fall without touching.
            std::vector<json> objects = {boxBody("Root", "", {0, 3, 0}, {{"isKinematic", rootKinematic}}),
                                         boxBody("Bone", "Root", {2, 0, 0}, {}),
                                         boxBody("Tip", "Bone", {2, 0.5, 0}, {})};
            // Reversed before the ground is added, so a child is read before the parent it refers
            // to.
            if (childrenFirst) std::reverse(objects.begin(), objects.end());
            objects.push_back(ground());
            ctx.loadJson(scene(objects));
            ctx.stepSeconds(3);
            for (const char* name : {"Root", "Bone", "Tip"}) {
                SCOPED_TRACE(name);
                Rigidbody* rb = body(ctx, name);
                // A collider belongs to the body on its own object, not to one further up.
                EXPECT_EQ(ctx.object(name)->getComponent<Collider>()->attachedRigidbody(), rb);
                const Vec3 shown = ctx.object(name)->transform().position();
                EXPECT_NEAR(glm::length(shown - rb->position()), 0, 1e-4f);
            }
            EXPECT_NEAR(ctx.object("Root")->transform().position().y, rootKinematic ? 3.0f : 0.2f, 0.02f);
            EXPECT_NEAR(ctx.object("Bone")->transform().position().y, 0.2f, 0.02f);
            EXPECT_NEAR(ctx.object("Tip")->transform().position().y, 0.2f, 0.02f);
            EXPECT_NEAR(ctx.object("Bone")->transform().position().x, 2.0f, 0.05f);
            EXPECT_NEAR(ctx.object("Tip")->transform().position().x, 4.0f, 0.05f);
        }
}

struct Carried {
    const char* name;
    std::vector<json> objects;
    const char* moved;  // the object the "animation" moves
};

// A rider on a moving bike: the body follows its object each step as it is carried, and flies on with
// that velocity once it is let go.
TEST(NestedBodies, KinematicBodyFollowsItsMovingObjectAndKeepsTheVelocityWhenLetGo) {
    // Gravity is off so that, once let go, the body flies straight and its path is just velocity
    // times time.
    const json still = {{"isKinematic", true}, {"useGravity", false}};
    // In each case Bone starts at world (0, 1, 0); what differs is the object that gets moved.
    const Carried cases[] = {
        {"moved itself", {boxBody("Bone", "", {0, 1, 0}, still)}, "Bone"},
        {"carried by its parent",
         {empty("Carrier", {0, 1, 0}), boxBody("Bone", "Carrier", {0, 0, 0}, still)},
         "Carrier"},
        {"carried by a kinematic body",
         {boxBody("Carrier", "", {0, 1, -3}, {{"isKinematic", true}}),
          boxBody("Bone", "Carrier", {0, 0, 3}, still)},
         "Carrier"},
    };
    const Vec3 v(0, 0, 6);
    for (const Carried& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestContext ctx(stepFrames());
        ctx.loadJson(scene(c.objects));
        Transform& moved = ctx.object(c.moved)->transform();
        Rigidbody* bone = body(ctx, "Bone");
        for (int i = 0; i < 25; ++i) {
            // 6 m/s over a 0.02 s step is 0.12 m, the shift from which the body's velocity must
            // come out as v.
            moved.setPosition(moved.position() + v * 0.02f);
            ctx.step();
            EXPECT_NEAR(glm::length(bone->position() - ctx.object("Bone")->transform().position()), 0, 1e-4f);
        }
        EXPECT_NEAR(glm::length(bone->velocity() - v), 0, 0.01f);
        const Vec3 letGo = bone->position();
        bone->setKinematic(false);
        ctx.stepSeconds(0.2f);
        EXPECT_NEAR(glm::length(bone->position() - (letGo + v * 0.2f)), 0, 0.05f);
        EXPECT_NEAR(glm::length(ctx.object("Bone")->transform().position() - bone->position()), 0, 1e-4f);
    }
}

TEST(NestedBodies, KinematicBodyPlacedFarAwayArrivesAtRest) {
    SceneTestContext ctx(stepFrames());
    ctx.loadJson(scene({boxBody("Bone", "", {0, 1, 0}, {{"isKinematic", true}})}));
    ctx.step();
    // Taken as motion, 100 m in one 0.02 s step would be 5000 m/s; a jump this large must count as
    // a placement and leave no velocity.
    ctx.object("Bone")->transform().setPosition({100, 1, 0});
    ctx.step();
    EXPECT_NEAR(body(ctx, "Bone")->position().x, 100, 1e-4f);
    EXPECT_EQ(body(ctx, "Bone")->velocity(), Vec3(0));
}

TEST(NestedBodies, ColliderOfASwitchedOffBodyIsOutNotLeftAsAWall) {
    SceneTestContext ctx(stepFrames());
    ctx.loadJson(scene({boxBody("Root", "", {0, 1, 0}, {{"useGravity", false}}),
                        boxBody("Bone", "Root", {0, 0, 3}, {{"useGravity", false}})}));
    auto* physics = ctx.runtime().system<PhysicsSystem>();
    auto hitName = [&] {
        // The ray comes straight down on Bone's world spot and misses Root, 3 m away.
        auto hit = physics->raycast({0, 5, 3}, {0, -1, 0});
        return hit ? hit->collider->gameObject().name() : std::string("nothing");
    };
    ctx.step();
    EXPECT_EQ(hitName(), "Bone");
    body(ctx, "Bone")->setEnabled(false);
    ctx.step();
    EXPECT_EQ(hitName(), "nothing");
    // With its own body off, the collider must not fall back to Root's body either.
    EXPECT_EQ(ctx.object("Bone")->getComponent<Collider>()->attachedRigidbody(), nullptr);
    body(ctx, "Bone")->setEnabled(true);
    ctx.step();
    EXPECT_EQ(hitName(), "Bone");
}

// The bodies below a moving body keep their own poses: a write of the parent (the step's or an
// interpolated frame's) is not added on top of them.
TEST(NestedBodies, BodyUnderAMovingBodyKeepsItsOwnPose) {
    for (const bool interpolate : {false, true}) {
        SCOPED_TRACE(interpolate ? "interpolated parent" : "plain parent");
        SceneTestContext::Setup setup = stepFrames();
        // Frames of 1/60 s are shorter than the 0.02 s step, so some frames run no step and can
        // show just an interpolated pose.
        setup.frameTime = 1.0f / 60;
        SceneTestContext ctx(setup);
        ctx.loadJson(
            scene({boxBody("Bike", "", {0, 1, 0},
                           {{"useGravity", false}, {"interpolate", interpolate}, {"velocity", {3, 0, 0}}}),
                   boxBody("Rider", "Bike", {0, 0, 2}, {{"useGravity", false}})}));
        for (int i = 0; i < 60; ++i) {
            ctx.step();
            EXPECT_NEAR(glm::length(ctx.object("Rider")->transform().position() - Vec3(0, 1, 2)), 0, 1e-4f)
                << "frame " << i;
        }
        // One second at 3 m/s is 3 m; the bound leaves room for a shown pose that trails the body.
        EXPECT_GT(ctx.object("Bike")->transform().position().x, 2.5f);
    }
}

}  // namespace
