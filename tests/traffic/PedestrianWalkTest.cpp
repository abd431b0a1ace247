/*
 * Tests how pedestrians choose destinations, walk to them and sound their footsteps. The
 * destination tests ask the controller for points directly and judge many draws together; the
 * walking tests step the whole world and watch the agent; the footstep tests drive the motor by
 * hand, calling it without waiting for frames. A last test checks that pedestrian draws do not
 * disturb the traffic draws.
 */
#include "traffic/PedestrianScene.h"

#include "platform/nav/NavMeshAgent.h"
#include "traffic/AICharacterControl.h"
#include "traffic/ThirdPersonCharacter.h"
#include "traffic/TrafficRandom.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace people_test;

namespace {

class PedestrianWalk : public level_test::LevelPlayTest {
protected:
    void SetUp() override {
        LevelPlayTest::SetUp();
        // A fixed seed, set after the base set-up, makes the draws repeat from run to run, so the
        // counts below do not vary.
        seedTrafficRandom(7);
    }
};

// Recast rounds heights up to whole cells and lifts its detail mesh by about one more.
constexpr float kHeightTolerance = 0.15f;

}  // namespace

// The expected boundsSize is a diagonal: a 30 m square that loses about half a metre on each side
// is 29 m wide, and 29 times the square root of 2 is about 41.0.
TEST_F(PedestrianWalk, AFlatOneAreaSurfaceGivesDestinationsAtItsHeight) {
    for (const float height : {0.0f, 3.5f}) {
        SCOPED_TRACE(height);
        PeopleWorld world(flatSquare(30, height));
        world.load({ground(40, height), pedestrian("walker", {0, height, 0})});
        AICharacterControl& walker = *world.controller("walker");
        int found = 0;
        for (int i = 0; i < 200; ++i) {
            const std::optional<Vec3> p = walker.GetRandomTargetPoint();
            if (!p) continue;
            ++found;
            EXPECT_NEAR(p->y, height, kHeightTolerance);
        }
        // A draw misses only where it falls outside the surface by more than a hundredth of its size.
        EXPECT_GT(found, 150);
        // The baked surface keeps a walker's radius from the square's edges.
        EXPECT_NEAR(walker.boundsSize, std::sqrt(2.0f) * 29, 1.5f);
        EXPECT_NEAR(walker.minBoundsPoint.y, height, kHeightTolerance);
    }
}

TEST_F(PedestrianWalk, DestinationsComeFromTheFirstAreaOnly) {
    // Sidewalks (area 1) north and south of a crossing (area 2) that joins them over the road.
    NavSource s;
    // Both sidewalks lie at |z| of 2 or more and the crossing at 2 or less, so z alone tells which
    // area a point is in.
    s.addQuad({-20, 0.15f, 2}, {-20, 0.15f, 12}, {20, 0.15f, 12}, {20, 0.15f, 2}, 1);
    s.addQuad({-20, 0.15f, -12}, {-20, 0.15f, -2}, {20, 0.15f, -2}, {20, 0.15f, -12}, 1);
    s.addQuad({-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}, 2);
    PeopleWorld world(s);
    world.load({ground(60), pedestrian("walker", {0, 0.15f, 6})});
    AICharacterControl& walker = *world.controller("walker");
    int found = 0;
    for (int i = 0; i < 300; ++i)
        if (const std::optional<Vec3> p = walker.GetRandomTargetPoint()) {
            ++found;
            EXPECT_GE(std::abs(p->z), 1.9f) << "on the crossing at " << p->x << ", " << p->z;
        }
    EXPECT_GT(found, 100);
}

TEST_F(PedestrianWalk, DestinationsSpreadOverTheWholeSurfaceNotNearTheWalker) {
    PeopleWorld world(flatSquare(200));
    // The walker stands near one corner, so destinations drawn around the walker would crowd into
    // one quadrant.
    world.load({ground(220), pedestrian("walker", {-95, 0, -95})});
    AICharacterControl& walker = *world.controller("walker");
    std::array<int, 4> quadrants{};
    int found = 0;
    float farthest = 0;
    for (int i = 0; i < 400; ++i) {
        const std::optional<Vec3> p = walker.GetRandomTargetPoint();
        if (!p) continue;
        ++found;
        // x adds 1 and z adds 2, giving indices 0 to 3: a point at (10, -10) counts in 1, one at
        // (-10, 10) in 2.
        quadrants[(p->x > 0 ? 1 : 0) + (p->z > 0 ? 2 : 0)] += 1;
        farthest = std::max(farthest, glm::distance(*p, Vec3(-95, 0, -95)));
    }
    ASSERT_GT(found, 300);
    // An even share would be a quarter; a sixth leaves room for chance. With 360 points found,
    // each quadrant needs more than 60.
    for (const int q : quadrants) EXPECT_GT(q, found / 6) << "a quarter of the surface gets too few";
    // The opposite corner is about 276 m away (195 times the square root of 2), so 220 is reached
    // only by points far across the surface.
    EXPECT_GT(farthest, 220.0f);
}

TEST_F(PedestrianWalk, AWalkerReachesItsDestinationAndPicksANewOne) {
    PeopleWorld world(flatSquare(16));
    world.load({ground(30), pedestrian("walker", {0, 0, 0})});
    NavMeshAgent* agent = world.agent("walker");
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->updateRotation()) << "the motor turns the walker";
    EXPECT_TRUE(agent->updatePosition());

    world.play.ctx->stepSeconds(0.2f);
    const Vec3 first = agent->destination();
    ASSERT_TRUE(agent->hasPath() || agent->pathPending());
    bool walked = false, faced = false;
    float arrivedAt = -1;
    // At most 1500 frames of 0.02 s, which is 30 s of walking.
    for (int i = 0; i < 30 * 50 && arrivedAt < 0; ++i) {
        world.play.ctx->step();
        const Vec3 v = agent->velocity();
        if (glm::length(v) > 1.0f) {
            walked = true;
            // Walking on: the motor has turned it the way it goes, at half the agent's wish.
            if (glm::dot(glm::normalize(v), world.play.at("walker").transform().forward()) > 0.9f) {
                faced = true;
                EXPECT_NEAR(world.motor("walker").forwardAmount(),
                            glm::length(agent->desiredVelocity()) * 0.5f, 0.15f);
            }
        }
        // A changed destination is the sign of arrival. The loop ends in that same frame, so the
        // position read below is still close to the old goal.
        if (agent->destination() != first) arrivedAt = static_cast<float>(world.play.now());
    }
    ASSERT_GT(arrivedAt, 0) << "never picked a second destination";
    EXPECT_TRUE(walked);
    EXPECT_TRUE(faced);
    const Vec3 at = world.position("walker");
    // Height is left out, since the baked surface may lie a little above the ground. With the
    // builder's stopping distance of 0.6 the limit is 1.2 m.
    EXPECT_LT(glm::distance(Vec2(at.x, at.z), Vec2(first.x, first.z)), agent->stoppingDistance + 0.6f)
        << "a new destination only once at the old one";
}

TEST_F(PedestrianWalk, AWalkerPlacedOffTheSurfaceStandsStillAndTheOthersGoOn) {
    PeopleWorld world(flatSquare(20));
    // The ground reaches 200 m out but the walking surface only 10, so "lost" has floor under it
    // and no mesh.
    world.load({ground(400), pedestrian("lost", {150, 0, 150}), pedestrian("walker", {0, 0, 0})});
    EXPECT_TRUE(world.log.contains("lost")) << "one line names the walker that is off the surface";
    world.play.ctx->stepSeconds(3.0f);
    EXPECT_EQ(world.position("lost"), Vec3(150, 0, 150));
    EXPECT_NE(world.controller("lost"), nullptr);
    EXPECT_GT(glm::distance(world.position("walker"), Vec3(0)), 1.0f);
}

// The footsteps: with several sounds never the same one twice in a row, with one sound that one, and
// with none nothing (and no fault).
TEST_F(PedestrianWalk, FootstepsWithNoneOneOrManySounds) {
    const struct {
        const char* what;
        json sounds;
    } cases[] = {
        {"none", json::array()},
        {"one", {"footstep_2"}},
        {"two", {"footstep_1", "footstep_2"}},
        {"four", {"footstep_1", "footstep_2", "footstep_3", "footstep_4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PeopleWorld world(flatSquare(20));
        world.load({ground(30), pedestrian("walker", {0, 0, 0}, {{"m_FootstepSounds", c.sounds}})});
        ThirdPersonCharacter& motor = world.motor("walker");
        motor.Move(Vec3(0), false, false);  // finds the ground
        ASSERT_TRUE(motor.isGrounded());
        std::set<std::string> heard;
        std::string before;
        const int steps = 40;
        for (int i = 0; i < steps; ++i) {
            motor.PlayFootStepAudio();
            // With no sounds the call above still runs and must count no step; there is no last
            // sound to compare.
            if (c.sounds.empty()) continue;
            const std::string now = motor.lastFootstep().name;
            heard.insert(now);
            if (c.sounds.size() > 1) {
                EXPECT_NE(now, before) << "step " << i;
            }
            EXPECT_EQ(motor.m_FootstepSounds.front().name, now) << "the played one goes to the front";
            before = now;
        }
        EXPECT_EQ(motor.footstepsPlayed(), c.sounds.empty() ? 0 : steps);
        EXPECT_EQ(heard.size(), c.sounds.size()) << "every sound is heard";
    }
}

TEST_F(PedestrianWalk, AWalkingPedestrianStepsAtItsIntervalAndAStandingOneNever) {
    PeopleWorld world(flatSquare(20));
    world.load({ground(30), pedestrian("walker", {0, 0, 0})});
    ThirdPersonCharacter& motor = world.motor("walker");
    // Standing: the agent is taken away so that nothing moves it.
    world.play.ctx->scene().destroy(world.agent("walker"));
    world.play.ctx->step();
    const int standing = motor.footstepsPlayed();
    for (int i = 0; i < 100; ++i) motor.Move(Vec3(0), false, false);
    EXPECT_LE(motor.footstepsPlayed(), standing + 1) << "a standing walker's step cycle does not run";

    // Walking at 0.7 of full pace (1.4 m/s halved) for 5 s, the step interval of 0.38 gives a step
    // about every 0.54 s.
    const int before = motor.footstepsPlayed();
    // 250 frames of 0.02 s make 5 s; the body is moved by hand because its agent is gone. 0.38 /
    // 0.7 is about 0.54 s a step, and 5 / 0.54 is about 9.2, hence 9 give or take one.
    for (int i = 0; i < 250; ++i) {
        world.play.at("walker").transform().translate(Vec3(0, 0, 1.4f * 0.02f));
        motor.Move(Vec3(0, 0, 0.7f), false, false);
    }
    EXPECT_NEAR(motor.footstepsPlayed() - before, 9, 1);
}

TEST(PedestrianRandom, PedestrianDrawsLeaveTheTrafficSequenceAlone) {
    seedTrafficRandom(11);
    std::vector<int> plain;
    for (int i = 0; i < 20; ++i) plain.push_back(trafficRange(0, 1000));
    seedTrafficRandom(11);
    std::vector<int> mixed;
    for (int i = 0; i < 20; ++i) {
        // The value is thrown away; only the draw matters. If both functions took from one
        // sequence, each draw here would shift the traffic numbers and mixed would differ from
        // plain.
        pedestrianRange(0.0f, 1.0f);
        mixed.push_back(trafficRange(0, 1000));
    }
    EXPECT_EQ(mixed, plain);
}
