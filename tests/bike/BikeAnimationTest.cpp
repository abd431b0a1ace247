/*
 * Checks how the rider follows the bike: seated and animated while riding, thrown off by a ray
 * that meets an obstacle at speed, and put back after a rest. Most tests load a settled scene,
 * write the bike's speed, ground contact or crash flag directly and call the rider's hook once, so
 * a result comes from that single call. Where physics matters, the tests step the whole scene
 * instead: new colliders need a step before a ray can meet them, and the rest time and the lift
 * are measured over steps.
 */
#include "BikeTestScene.h"
#include "bike/BikeAnimation.h"
#include "bike/BikeControl.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using bike_test::json;

// The stock Bike1 with its rider on the flat street, settled; the rider's frame hook is called by
// hand with the bike's state set by the test, so nothing else changes it between calls.
class BikeAnimationTest : public bike_test::RideFixture {
public:
    void loadWith(json extra = json::array()) {
        load(json::object(), json::array({0, 0.05, 0}), json::array({0, 0, 0}), std::move(extra));
        settle(0.5f);
        // Looked up again after each load, because several tests load repeatedly in a loop and
        // must not keep the rider of the scene before.
        rider_ = ctx.object("Rider")->getComponent<BikeAnimation>();
        ASSERT_NE(rider_, nullptr);
    }
    BikeAnimation& rider() { return *rider_; }
    Transform& eventPoint() { return *rider_->eventPoint; }
    // A box of `size` whose centre is `ahead` metres in front of the event point and `below` under it.
    void placeBox(float ahead, float below, Vec3 size, int layer = 0, bool trigger = false) {
        GameObject* box = ctx.scene().createObject("Obstacle");
        box->setLayer(layer);
        // The distance ahead follows the event point's own direction, while the drop is straight
        // down in the world.
        box->transform().setPosition(eventPoint().position() + eventPoint().forward() * ahead -
                                     Vec3(0, below, 0));
        auto* collider = box->addComponent<BoxCollider>();
        collider->setSize(size);
        collider->setTrigger(trigger);
    }
    // One frame hook of the rider with the bike's speed and ground contact as given.
    void frame(float speed, bool grounded = true) {
        // Both fields are written before the hook runs, as the rider reads them in that same call.
        bike().speed = speed;
        bike().grounded = grounded;
        rider().update();
    }

private:
    BikeAnimation* rider_ = nullptr;
};

TEST_F(BikeAnimationTest, WakeUpFindsTheBikeAndSeatsTheRiderWithTheRagdollOff) {
    loadWith();
    EXPECT_EQ(rider().BikeScript.get(), &bike());
    EXPECT_EQ(rider().bikeRigidbody.get(), &body());
    EXPECT_EQ(rider().animator.get(), ctx.object("Rider")->getComponent<Animator>());
    // The rider hangs below the bike's main body while seated; the other tests tell a thrown rider
    // by the missing parent.
    EXPECT_EQ(rider().player->parent(), bike().bikeSetting.MainBody.get());
    EXPECT_TRUE(rider().animator->enabled());
    EXPECT_FLOAT_EQ(rider().RestTime, 5.0f);
    EXPECT_TRUE(rider().ikActive);
}

TEST_F(BikeAnimationTest, CrashRayThrowsTheRiderOffOnlyAboveSpeedFiftyAndNotForItsOwnBike) {
    struct Case {
        const char* name;
        float speed;
        bool grounded;
        std::function<void(BikeAnimationTest&)> obstacle;  // null: a part of the bike itself
        bool crash;
    } cases[] = {
        {"wall ahead at speed 60", 60, true,
         [](BikeAnimationTest& t) {
             // The box is 0.2 m thick, so with its centre at 0.8 m the near face is about 0.7 m
             // away, well within the ray's metre.
             t.placeBox(0.8f, 0, {4, 2, 0.2f});
         },
         true},
        {"wall ahead at speed 50.1", 50.1f, true,
         [](BikeAnimationTest& t) {
             t.placeBox(0.8f, 0, {4, 2, 0.2f});
         },
         true},
        {"wall ahead at speed 50", 50, true,
         [](BikeAnimationTest& t) {
             // The same wall at exactly 50 does nothing: the limit itself does not count as above
             // it.
             t.placeBox(0.8f, 0, {4, 2, 0.2f});
         },
         false},
        {"wall beyond the ray's metre", 200, true,
         [](BikeAnimationTest& t) {
             // The near face is at about 1.1 m, just out of reach, and the speed of 200 shows that
             // the ray does not grow with speed.
             t.placeBox(1.2f, 0, {4, 2, 0.2f});
         },
         false},
        {"wall on the layer rays pass through", 60, true,
         [](BikeAnimationTest& t) {
             t.placeBox(0.8f, 0, {4, 2, 0.2f}, 2);
         },
         false},
        {"trigger volume ahead", 60, true,
         [](BikeAnimationTest& t) {
             t.placeBox(0.8f, 0, {4, 2, 0.2f}, 0, true);
         },
         false},
        // A low block under the straight ray: only the airborne ray, tipped down, reaches it.
        {"low block, grounded", 60, true,
         [](BikeAnimationTest& t) {
             // The block spans 0.15 to 0.35 m below the event point and 0.8 to 1.0 m ahead, so a
             // level ray passes 0.15 m over its top.
             t.placeBox(0.9f, 0.25f, {4, 0.2f, 0.2f});
         },
         false},
        {"low block, airborne", 60, false,
         [](BikeAnimationTest& t) {
             t.placeBox(0.9f, 0.25f, {4, 0.2f, 0.2f});
         },
         true},
        {"the bike's own part ahead", 60, true, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene per case, since a crash detaches the rider and the obstacle would stay for
        // the next case.
        loadWith();
        if (c.obstacle) {
            c.obstacle(*this);
        } else {
            // A bumper on the bike's root, right in the ray's way.
            GameObject* bumper = ctx.scene().createObject("Bumper", &bike().transform());
            // At 0.5 m and speed 60 this would count as a crash if it were not part of the bike.
            bumper->transform().setPosition(eventPoint().position() + eventPoint().forward() * 0.5f);
            bumper->addComponent<BoxCollider>()->setSize({1, 1, 0.2f});
        }
        ctx.step();  // the colliders join the world
        // Taken before the frame, because a crash clears the parent.
        Transform* seatedOn = rider().player->parent();
        frame(c.speed, c.grounded);
        EXPECT_EQ(bike().crash, c.crash);
        EXPECT_EQ(rider().player->parent() == nullptr, c.crash);
        EXPECT_EQ(rider().animator->enabled(), !c.crash);
        // The crash loads the timer with the full rest time, and the same call does not yet count
        // it down.
        EXPECT_FLOAT_EQ(rider().timer, c.crash ? rider().RestTime : 0.0f);
        if (!c.crash) {
            EXPECT_EQ(rider().player->parent(), seatedOn);
        }
    }
}

TEST_F(BikeAnimationTest, ThrownOffRiderLiesForTheRestTimeThenIsSeatedOnTheBikeSetUpright) {
    loadWith();
    GameObject* wall = ctx.scene().createObject("Wall");
    wall->transform().setPosition(eventPoint().position() + eventPoint().forward() * 0.7f);
    wall->addComponent<BoxCollider>()->setSize({4, 2, 0.2f});
    ctx.step();
    // Must be set before the crash, which copies it into the timer; a later change would leave the
    // timer at 5 s.
    rider().RestTime = 0.5f;
    frame(70);
    ASSERT_TRUE(bike().crash);
    EXPECT_TRUE(rider().crashSound->isPlaying());
    EXPECT_EQ(rider().player->parent(), nullptr);

    // Lying for the rest time.
    ctx.scene().destroyImmediate(wall);
    ctx.step(10);
    EXPECT_TRUE(bike().crash);
    EXPECT_EQ(rider().player->parent(), nullptr);
    EXPECT_FALSE(rider().animator->enabled());
    // Ten steps of 0.02 s use up 0.2 s of the 0.5 s rest, which leaves about 0.3 s.
    EXPECT_GT(rider().timer, 0);

    // Tip the tumbling bike over in the air, so the righting shows.
    const float yaw = 35;
    body().teleport({0, 4, 0}, math::fromEuler({-30, yaw, 20}));
    // The cast cuts the fraction off, so one step is added to be sure the timer runs out: 0.3 s
    // left at 0.02 s a step makes about 16 steps.
    ctx.step(int(rider().timer / ctx.frameTime()) + 1);
    EXPECT_FALSE(bike().crash);
    EXPECT_EQ(rider().player->parent(), bike().bikeSetting.MainBody.get());
    EXPECT_EQ(rider().player->localPosition(), rider().myPosition);
    EXPECT_TRUE(rider().animator->enabled());
    ctx.step();
    const Vec3 euler = math::toEuler(body().rotation());
    // Pitch and roll must be gone while the heading of 35 degrees is kept. The difference is taken
    // around the circle, so an angle read as 359.9 counts as 0.1 from zero.
    EXPECT_NEAR(math::deltaAngle(euler.x, 0), 0, 1.0f);
    EXPECT_NEAR(math::deltaAngle(euler.z, 0), 0, 1.0f);
    EXPECT_NEAR(math::deltaAngle(euler.y, yaw), 0, 1.0f);
}

TEST_F(BikeAnimationTest, PuttingTheRiderBackLiftsTheBikeByTenThousandNewtonsForAStep) {
    // Two identical falls, upright in the air; in the first the rider's rest ends as it starts.
    float climb[2];
    for (bool crashed : {true, false}) {
        loadWith();
        // Four metres up there is no ground contact to disturb the measured velocity.
        body().teleport({0, 4, 0}, math::fromEuler({0, 20, 0}));
        ctx.step();
        bike().crash = crashed;
        // Shorter than one 0.02 s frame, so in the crashed run the next update already ends the
        // rest and seats the rider.
        rider().timer = 0.01f;
        rider().update();
        // Read after the update and before the step, so the difference holds just what that one
        // step adds.
        const float before = body().velocity().y;
        ctx.step();
        climb[crashed ? 0 : 1] = body().velocity().y - before;
    }
    // Gravity acts alike in both falls and cancels out, leaving force / mass * time. A body of 200
    // kg, for example, would gain 10000 / 200 * 0.02 = 1 m/s.
    EXPECT_NEAR(climb[0] - climb[1], 10000.0f / body().mass() * 0.02f, 0.02f);
}

TEST_F(BikeAnimationTest, SeatedRiderIsPutBackOnTheBikeEveryFrame) {
    loadWith();
    // Both the place and the parent are spoiled, so the frame has to restore the two of them.
    rider().player->setLocalPosition(rider().myPosition + Vec3(0.3f, 1, 0));
    rider().player->setParent(nullptr, true);
    frame(10);
    EXPECT_EQ(rider().player->parent(), bike().bikeSetting.MainBody.get());
    EXPECT_EQ(rider().player->localPosition(), rider().myPosition);
    EXPECT_EQ(rider().player->localRotation(), rider().myRotation);
}

TEST_F(BikeAnimationTest, SteeringIsPassedOnOnlyAboveSpeedFiftyWhileGroundedLastFrame) {
    struct Case {
        const char* name;
        float speed;
        bool riderGrounded;  // the rider's own flag, from the frame before
        float expected;      // from 0.5 with the bike steering 0.8
    } cases[] = {
        {"fast and grounded", 51, true, 0.8f},
        {"speed 50", 50, true, 0.3f},  // eased toward 0 by 10 per second
        {"fast, rider still airborne last frame", 51, false, 0.3f},
    };
    // One load is enough, since each case sets the steering, the rider's flag and the speed anew.
    loadWith();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rider().steer = 0.5f;
        // The frame below passes the bike as grounded, so the third case shows that the steering
        // is decided from the rider's old flag before it is refreshed.
        rider().grounded = c.riderGrounded;
        bike().steer = 0.8f;
        frame(c.speed);
        // Easing takes 10 * 0.02 = 0.2 off in one frame, from 0.5 to 0.3, while passed-on steering
        // jumps straight to the bike's 0.8.
        EXPECT_NEAR(rider().steer, c.expected, 1e-5f);
        if (rider().animator->isValid()) {
            EXPECT_NEAR(rider().animator->getFloat("right"), c.expected, 1e-5f);
        }
    }
}

TEST_F(BikeAnimationTest, RiderShowsAirborneOnlyAfterAFifthOfASecondWithoutGround) {
    loadWith();
    // One grounded frame fills the grace value, so the count below starts from a known point.
    frame(20, true);
    EXPECT_FLOAT_EQ(rider().groundedTime, 2.0f);
    int frames = 0;
    // The cap ends the loop if the flag never clears; the count of 10 below then fails instead of
    // the test hanging.
    while (rider().grounded && frames < 100) {
        frame(20, false);
        ++frames;
    }
    EXPECT_EQ(frames, 10) << "0.2 s of 0.02 s frames";
    EXPECT_FALSE(rider().grounded);
    // Landing has no delay: a single frame on the ground sets the flag again.
    frame(20, true);
    EXPECT_TRUE(rider().grounded);
}

TEST_F(BikeAnimationTest, ReversingGivesTheAnimationANegativeSpeed) {
    struct Case {
        // The sign turns only with gear 0 and the backward flag together; either one without the
        // other leaves the speed at 20.
        int gear;
        bool backward;
        float expected;
    } cases[] = {{0, true, -20}, {0, false, 20}, {1, true, 20}};
    loadWith();
    for (const Case& c : cases) {
        // Makes a distinct number per case: 1, 0 and 11.
        SCOPED_TRACE(c.gear * 10 + c.backward);
        bike().currentGear = c.gear;
        bike().Backward = c.backward;
        frame(20);
        EXPECT_FLOAT_EQ(rider().speed, c.expected);
    }
}

TEST_F(BikeAnimationTest, InverseKinematicsPinsHandsAndFeetToTheGripPoints) {
    using G = AvatarIKGoal;
    struct Case {
        const char* name;
        bool ikActive;
        // The bike's speed has no sign here; the reversing row tells the direction by the rider's
        // -5.
        float bikeSpeed;
        float riderSpeed;
        bool dropRightFoot;  // the right peg's grip point is missing
        bool pinned[4];      // LeftFoot, RightFoot, LeftHand, RightHand
    } cases[] = {
        {"riding fast", true, 40, 40, false, {true, true, true, true}},
        {"slow: left foot put down", true, 20, 20, false, {false, true, true, true}},
        {"reversing: only the left hand holds on", true, 5, -5, false, {false, false, true, false}},
        {"no right peg", true, 40, 40, true, {true, false, true, true}},
        {"ik off", false, 40, 40, false, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadWith();
        Animator& a = *rider().animator;
        rider().ikActive = c.ikActive;
        bike().speed = c.bikeSpeed;
        rider().speed = c.riderSpeed;
        // Must come after the load, which brings the grip points, and before the pass that reads
        // them.
        if (c.dropRightFoot) rider().IKPoints.rightFoot.reset();
        const G goals[] = {G::LeftFoot, G::RightFoot, G::LeftHand, G::RightHand};
        // A full weight left from an earlier pass, as the right hand would have before ik was turned off.
        for (G g : goals) {
            a.setIKPositionWeight(g, 0);
            a.setIKRotationWeight(g, 0);
        }
        // With ik off the pass has to bring this weight down to 0 itself; had it started at 0, the
        // check would prove nothing.
        a.setIKPositionWeight(G::RightHand, 1);
        rider().onAnimatorIK(a);
        const Ref<Transform> points[] = {rider().IKPoints.leftFoot, rider().IKPoints.rightFoot,
                                         rider().IKPoints.leftHand, rider().IKPoints.rightHand};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Reversing leaves the right hand's weight as it was, here the 1 set above, so there
            // is nothing to compare.
            if (i == 3 && c.ikActive && !c.pinned[3]) continue;  // the reset is the animator's
            EXPECT_EQ(a.ikPositionWeight(goals[i]), c.pinned[i] ? 1.0f : 0.0f);
            EXPECT_EQ(a.ikRotationWeight(goals[i]), c.pinned[i] ? 1.0f : 0.0f);
            if (c.pinned[i]) {
                // A missing grip point is null, so a position is read just for pinned goals; the
                // case without the right peg does not reach this line for that foot.
                const Vec3 d = a.ikPosition(goals[i]) - points[i]->position();
                EXPECT_LT(glm::length(d), 1e-5f);
            }
        }
    }
}

TEST_F(BikeAnimationTest, DisableRagdollSwitchesEveryBodyAndColliderBelowTheRider) {
    loadWith();
    Transform& player = *rider().player;
    // One limb hangs below the other, so a switch that stopped at the rider's direct children
    // would miss the shin. Both start kinematic with their colliders off, the opposite of what the
    // first pass expects.
    GameObject* hips = ctx.scene().createObject("LimbA", &player);
    hips->addComponent<Rigidbody>()->setKinematic(true);
    hips->addComponent<BoxCollider>()->setEnabled(false);
    GameObject* shin = ctx.scene().createObject("LimbB", &hips->transform());
    shin->addComponent<Rigidbody>()->setKinematic(true);
    shin->addComponent<SphereCollider>()->setEnabled(false);
    auto* bikeBox = bike().getComponent<BoxCollider>();
    for (bool active : {true, false, true}) {
        SCOPED_TRACE(active);
        // Contrary to the name, true sets the limbs free and turns their colliders on, and false
        // freezes them again.
        rider().DisableRagdoll(active);
        for (GameObject* limb : {hips, shin}) {
            EXPECT_EQ(limb->getComponent<Rigidbody>()->isKinematic(), !active);
            EXPECT_EQ(limb->getComponent<Collider>()->enabled(), active);
        }
        // The rider sits below the bike, so the walk must go down from the rider and leave the
        // bike's own body and collider alone.
        EXPECT_TRUE(bikeBox->enabled()) << "the bike's own collider is not the rider's";
        EXPECT_FALSE(body().isKinematic());
    }
}

}  // namespace
