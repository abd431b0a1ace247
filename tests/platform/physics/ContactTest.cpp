/*
 * Tests which trigger and collision events reach the components of the objects involved. Scenes
 * are built from JSON with a ContactRecorder on the objects of interest; it keeps each event as a
 * string of kind and other object's tag, and the tests count those strings. Covered are passing
 * through a volume, colliders that are disabled, destroyed or turned into triggers, child
 * colliders under a body, and the scene's layer matrix and gravity.
 */
#include "PhysicsScenes.h"

#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

// The 0.3 m radius enters into the distances worked out in the tests below. Name and id are the
// same, so the ball can be found by either.
json ball(const std::string& id, json position, json velocity, bool gravity,
          const std::string& tag = "Player") {
    return {
        {"id", id},
        {"name", id},
        {"tag", tag},
        {"position", position},
        {"components", json::array({{{"type", "Rigidbody"}, {"useGravity", gravity}, {"velocity", velocity}},
                                    {{"type", "SphereCollider"}, {"radius", 0.3}},
                                    {{"type", "ContactRecorder"}}})}};
}

// A trigger without a body of its own. It fills z from 4 to 6, so a 0.3 m ball moving along z
// overlaps it from 3.7 to 6.3.
json gate() {
    return {{"id", "Gate"},
            {"name", "Gate"},
            {"tag", "Finish"},
            {"position", {0, 0, 5}},
            {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 2}}},
                                        {{"type", "ContactRecorder"}}})}};
}

class Contacts : public ::testing::Test {
protected:
    // Registered in the constructor because each test's loadJson creates recorders by type name.
    Contacts() : ctx(stepFrames()) { ctx.registry().add<ContactRecorder>("ContactRecorder"); }
    ContactRecorder& recorder(const std::string& name) {
        // Dereferences without a check, so the named object must exist and carry a recorder.
        return *ctx.object(name)->getComponent<ContactRecorder>();
    }
    SceneTestContext ctx;
};

TEST_F(Contacts, BodyPassingThroughAVolumeEntersStaysEachStepAndExitsWithTags) {
    // Gravity is off so that the ball flies straight: 2 s at 5 m/s take it from z = 0 to 10, well
    // past the gate.
    ctx.loadJson(scene({ball("Ball", {0, 1, 0}, {0, 0, 5}, false), gate(), ground()}));
    ctx.stepSeconds(2);
    // Both sides are held to the same sequence, each recording the other's tag.
    for (const auto& [name, otherTag] : {std::pair{"Ball", "Finish"}, std::pair{"Gate", "Player"}}) {
        SCOPED_TRACE(name);
        const ContactRecorder& r = recorder(name);
        const std::string tag = otherTag;
        EXPECT_EQ(r.count("triggerEnter:" + tag), 1);
        EXPECT_EQ(r.count("triggerExit:" + tag), 1);
        // 2.6 m of overlap at 5 m/s is 26 steps; enter and exit take one each.
        EXPECT_NEAR(r.count("triggerStay:" + tag), 25, 2);
        ASSERT_FALSE(r.events.empty());
        EXPECT_EQ(r.events.front(), "triggerEnter:" + tag);
        EXPECT_EQ(r.events.back(), "triggerExit:" + tag);
        EXPECT_EQ(r.count("triggerEnter:street"), 0);
    }
}

TEST_F(Contacts, DisabledColliderInsideAVolumeSendsExitAtOnce) {
    // The ball rests in the middle of the gate, so an exit can only come from the collider being
    // switched off.
    ctx.loadJson(scene({ball("Ball", {0, 0, 5}, {0, 0, 0}, false), gate()}));
    ctx.step(5);
    ASSERT_EQ(recorder("Gate").count("triggerEnter:Player"), 1);
    ctx.object("Ball")->getComponent<Collider>()->setEnabled(false);
    // Read without a step in between: the exits must be sent from within setEnabled, to both
    // sides.
    EXPECT_EQ(recorder("Gate").count("triggerExit:Player"), 1);
    EXPECT_EQ(recorder("Ball").count("triggerExit:Finish"), 1);
    const int stays = recorder("Gate").count("triggerStay:Player");
    ctx.step(5);
    // Later steps neither add stays nor repeat the exit that was already sent.
    EXPECT_EQ(recorder("Gate").count("triggerStay:Player"), stays);
    EXPECT_EQ(recorder("Gate").count("triggerExit:Player"), 1);
}

TEST_F(Contacts, DestroyedColliderSendsExit) {
    ctx.loadJson(scene({ball("Ball", {0, 0, 5}, {0, 0, 0}, false), gate()}));
    ctx.step(3);
    ctx.scene().destroy(ctx.object("Ball"));
    ctx.step(3);
    // Only the gate's side can be checked, as the ball's recorder went with the ball.
    EXPECT_EQ(recorder("Gate").count("triggerExit:Player"), 1);
}

TEST_F(Contacts, CollisionEnterReportsOtherTagRelativeSpeedAndContacts) {
    // The ground gets a recorder too, so that the collision can be read from both ends.
    ctx.loadJson(scene({ball("Ball", {0, 2.3, 0}, {0, 0, 0}, true), [] {
                            json g = ground();
                            g["components"].push_back({{"type", "ContactRecorder"}});
                            return g;
                        }()}));
    ctx.stepSeconds(1);
    const ContactRecorder& r = recorder("Ball");
    EXPECT_EQ(r.count("collisionEnter:street"), 1);
    EXPECT_GT(r.count("collisionStay:street"), 0);
    // The ball's centre falls from 2.3 to 0.3, where it touches, so the drop is 2 m and the speed
    // about 6.26 m/s.
    const float impact = std::sqrt(2 * 9.81f * 2.0f);
    EXPECT_NEAR(glm::length(r.last.relativeVelocity), impact, impact * 0.1f);
    EXPECT_EQ(r.last.gameObject, ctx.object("Ground"));
    // The ground has no body, so the ball's report names the object only; the ground's own report
    // below does carry the ball's body.
    EXPECT_EQ(r.last.rigidbody, nullptr);
    ASSERT_FALSE(r.last.contacts.empty());
    EXPECT_GT(r.last.contacts[0].normal.y, 0.9f);  // from the ground towards the ball
    EXPECT_EQ(recorder("Ground").count("collisionEnter:Player"), 1);
    EXPECT_EQ(recorder("Ground").last.rigidbody, ctx.object("Ball")->getComponent<Rigidbody>());

    // Turned into a trigger it ends the collision, and triggers never meet static geometry.
    ctx.object("Ball")->getComponent<Collider>()->setTrigger(true);
    // No step has run since the change, so the exit is sent from within setTrigger.
    EXPECT_EQ(r.count("collisionExit:street"), 1);
    ctx.step(5);
    EXPECT_EQ(r.count("triggerEnter:street"), 0);
}

TEST_F(Contacts, ChildColliderReportsToItsObjectAndToTheBodyWithItsOwnTag) {
    json body = ball("Cart", {0, 0, 0}, {0, 0, 6}, false, "Vehicle");
    // Replaces the list that ball made: the cart keeps a body and a recorder but no collider, so
    // whatever it hears must come through its child.
    body["components"] = json::array({{{"type", "Rigidbody"}, {"useGravity", false}, {"velocity", {0, 0, 6}}},
                                      {{"type", "ContactRecorder"}}});
    json bumper = {{"id", "Bumper"},
                   {"name", "Bumper"},
                   {"tag", "Bumper"},
                   {"parent", "#Cart"},
                   {"position", {0, 0, 0.5}},
                   {"components", json::array({{{"type", "BoxCollider"}, {"size", {1, 0.5, 0.2}}},
                                               {{"type", "ContactRecorder"}}})}};
    // The bumper's front starts at z = 0.6 and the wall's face is at 3.75; at 6 m/s the 3.15 m
    // between them take about 0.53 s, within the second that is stepped.
    json wall = {{"id", "Wall"},
                 {"name", "Wall"},
                 {"tag", "Wall"},
                 {"position", {0, 0, 4}},
                 {"components", json::array({{{"type", "BoxCollider"}, {"size", {4, 4, 0.5}}},
                                             {{"type", "ContactRecorder"}}})}};
    ctx.loadJson(scene({body, bumper, wall}));
    ctx.stepSeconds(1);
    // The wall hears the tag of the collider's own object, Bumper, not the Vehicle tag of the body
    // that carries it.
    EXPECT_EQ(recorder("Wall").count("collisionEnter:Bumper"), 1);
    EXPECT_EQ(recorder("Bumper").count("collisionEnter:Wall"), 1);
    EXPECT_EQ(recorder("Cart").count("collisionEnter:Wall"), 1);
    EXPECT_EQ(ctx.object("Bumper")->getComponent<Collider>()->attachedRigidbody(),
              ctx.object("Cart")->getComponent<Rigidbody>());
}

TEST_F(Contacts, SceneLayerMatrixAndGravity) {
    // Layers are numbered by their place in the list, so Default is 0 and Ghost is 1. The empty
    // array leaves Ghost with no layer to collide with.
    json doc = scene(
        {ball("Ghost", {0, 1, 0}, {0, 0, 0}, true), ball("Solid", {3, 1, 0}, {0, 0, 0}, true), ground()},
        {{"layers", {"Default", "Ghost"}},
         {"physics", {{"gravity", {0, -5, 0}}, {"collisionMatrix", {{"Ghost", json::array()}}}}}});
    // Set on the finished document because ball takes no layer; object 0 is the ghost. Solid names
    // no layer and still lands on the ground.
    doc["objects"][0]["layer"] = "Ghost";
    ctx.loadJson(doc);
    EXPECT_FLOAT_EQ(ctx.runtime().system<PhysicsSystem>()->gravity().y, -5.0f);
    EXPECT_FALSE(ctx.runtime().system<PhysicsSystem>()->layersCollide(1, 0));
    ctx.stepSeconds(1.5f);
    // At 5 m/s² the ghost falls about 5.6 m in 1.5 s, straight through the ground, while the solid
    // ball stops with its centre one radius above it.
    EXPECT_LT(ctx.object("Ghost")->transform().position().y, -1.0f);
    EXPECT_NEAR(ctx.object("Solid")->transform().position().y, 0.3f, 0.02f);
}

}  // namespace
