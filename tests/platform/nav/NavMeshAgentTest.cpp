/*
 * Walks NavMeshAgent components over small baked surfaces in a running scene and checks what the
 * agents report and where they end up. The Crowd fixture bakes a surface, hands it to the
 * NavigationSystem and puts agents on it, and the tests then step the scene. A destination is
 * merely noted when it is set and planned in the next step, so the tests step before they read a
 * route. Loops over cases destroy their agent and step once more, which clears the crowd for the
 * next case. The last test does without the fixture and bakes through a NavMeshSurface component
 * from a model file.
 */
#include "NavFixtures.h"

#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace nav_test;

namespace {

// Bakes with default settings. A failure is recorded and gives null, which the navigation system
// takes as having no surface, so the test goes on to fail at its agents too.
std::shared_ptr<const NavMesh> bakeSurface(const NavSource& source) {
    std::string error;
    std::shared_ptr<const NavMesh> mesh = NavMesh::bake(source, {}, 1, error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

// Distance over the ground. Height is left out because a baked surface may lie up to
// kHeightTolerance off the source's height.
float flat(const Vec3& a, const Vec3& b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

// A scene stepped one fixed step per frame, with a walking surface handed to the navigation system
// the way the scene's NavMeshSurface hands it over.
struct Crowd : ::testing::Test {
    // The frame time has to be in the setup before the context is constructed, hence the lambda.
    // With one fixed step per frame, a count of steps converts directly into seconds.
    SceneTestContext ctx{[] {
        SceneTestContext::Setup s;
        s.frameTime = Clock::kFixedStep;
        return s;
    }()};

    // Starts each test with an empty scene: no objects, and no surface until the test hands one
    // over.
    void SetUp() override { ctx.loadJson(R"({"objects": []})"); }

    NavigationSystem& navigation() { return *ctx.runtime().system<NavigationSystem>(); }
    NavCrowd& crowd() { return *ctx.runtime().system<NavCrowd>(); }
    void surface(const NavSource& source) { navigation().setMesh(bakeSurface(source)); }

    // An agent on a new object at `at` (pedestrian-sized unless `tune` says otherwise), enabled
    // after tuning, as a template's agent is.
    NavMeshAgent& agent(const std::string& name, const Vec3& at,
                        const std::function<void(NavMeshAgent&)>& tune = {}) {
        GameObject* o = ctx.scene().createObject(name);
        // Switched off while it is being set up. Otherwise the agent could join the crowd at the
        // origin with its default radius, before its position and settings are there.
        o->setActive(false);
        o->transform().setPosition(at);
        auto* a = o->addComponent<NavMeshAgent>();
        // Set before tune runs, so that tune can override it.
        a->radius = 0.3f;
        if (tune) tune(*a);
        o->setActive(true);
        return *a;
    }

    // Steps until `done` holds; false when it does not within `seconds`.
    bool stepUntil(const std::function<bool()>& done, float seconds = 30) {
        // The condition is looked at once before each step, which lets callers count or sample
        // steps inside it.
        for (int i = 0; i * Clock::kFixedStep < seconds; ++i) {
            if (done()) return true;
            ctx.step();
        }
        // One more look, because the last step of the loop may have been the one that fulfilled
        // the condition.
        return done();
    }
    // Both parts are needed. Between setDestination and the next step an agent standing still
    // wants no velocity yet, and without the check for a pending path it would count as arrived.
    // An agent without any route counts as arrived too.
    static bool arrived(const NavMeshAgent& a) {
        return !a.pathPending() && glm::length(a.desiredVelocity()) < 0.1f;
    }
};

TEST_F(Crowd, AnAgentWalksToItsDestinationAndStopsWithinTheStoppingDistance) {
    surface(flatSquare());
    struct Case {
        float stoppingDistance;
        bool autoBraking;
    };
    // The pairs cover stopping on the point and short of it, with and without braking.
    const Case cases[] = {{0, true}, {1.0f, true}, {2.5f, true}, {0, false}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "stopping " << c.stoppingDistance << " braking " << c.autoBraking);
        NavMeshAgent& a = agent("Walker", {-8, 0, 0}, [&](NavMeshAgent& t) {
            t.stoppingDistance = c.stoppingDistance;
            t.autoBraking = c.autoBraking;
        });
        const Vec3 target{8, 0, 0};
        ASSERT_TRUE(a.setDestination(target));
        ctx.step();
        // Makes sure the agent has set off. One that did not start would look arrived at once.
        ASSERT_GT(glm::length(a.desiredVelocity()), 1.0f);
        ASSERT_TRUE(stepUntil([&] { return arrived(a); }));
        const float stopped = flat(a.transform().position(), target);
        // With a stopping distance of 2.5 the agent has to halt between 2.15 and 2.6 m from the
        // target. At 0 the lower bound is negative and only this upper one counts.
        EXPECT_LE(stopped, c.stoppingDistance + 0.1f);
        // Stopped at the stopping distance, not walked on to the point itself.
        EXPECT_GE(stopped, c.stoppingDistance - 0.35f);
        // Arriving ends the route, so a remaining distance of 0 goes together with having no path.
        EXPECT_FALSE(a.hasPath());
        EXPECT_EQ(a.remainingDistance(), 0);
        // It stays there (what speed it had is braked away) and wants nothing more.
        ctx.stepSeconds(1);
        // Without braking the agent arrives with speed left and rolls on while it loses it, hence
        // the wider bound.
        EXPECT_LE(flat(a.transform().position(), target), c.stoppingDistance + (c.autoBraking ? 0.1f : 0.8f));
        EXPECT_NEAR(glm::length(a.velocity()), 0, 0.01f);
        EXPECT_LT(glm::length(a.desiredVelocity()), 0.1f);
        // The old walker would otherwise stand near the target, in the way of the next one. The
        // step lets the crowd settle without it.
        ctx.scene().destroyImmediate(&a.gameObject());
        ctx.step();
    }
}

TEST_F(Crowd, AutoBrakingSlowsTheApproachAndItsAbsenceArrivesSooner) {
    surface(flatSquare());
    // Indexed by the bool itself: 0 without braking, 1 with it.
    float seconds[2], arrivalSpeed[2];
    for (bool braking : {false, true}) {
        // Stopping well before the end, beyond the crowd's own slowing down over the last two radii.
        NavMeshAgent& a = agent("Walker", {-8, 0, 0}, [&](NavMeshAgent& t) {
            t.autoBraking = braking;
            t.stoppingDistance = 2;
        });
        ASSERT_TRUE(a.setDestination({8, 0, 0}));
        int steps = 0;
        float lastSpeed = 0;
        ASSERT_TRUE(stepUntil([&] {
            // The first look comes before any step has been made and must not count as an arrival.
            const bool there = steps > 0 && arrived(a);
            if (!there) {
                // Keeps the speed from the last look before arrival. Each look that fails is
                // followed by one step, so counting those looks counts the steps.
                lastSpeed = glm::length(a.velocity());
                ++steps;
            }
            return there;
        }));
        seconds[braking] = static_cast<float>(steps) * Clock::kFixedStep;
        arrivalSpeed[braking] = lastSpeed;
        ctx.scene().destroyImmediate(&a.gameObject());
        ctx.step();
    }
    EXPECT_LT(seconds[false], seconds[true]);
    // 3.5 is the agent's speed when tune does not set one.
    EXPECT_NEAR(arrivalSpeed[false], 3.5f, 0.1f);  // at full speed
    EXPECT_LT(arrivalSpeed[true], 1.0f);
}

TEST_F(Crowd, PathIsPendingUntilTheCrowdStepThatPlansIt) {
    surface(flatSquare());
    NavMeshAgent& a = agent("Walker", {-8, 0, -8});
    EXPECT_FALSE(a.pathPending());
    EXPECT_FALSE(a.hasPath());
    ASSERT_TRUE(a.setDestination({6, 0.5f, 6}));  // half a metre above the surface: moved onto it
    // The destination reads back as the point on the surface, not as the point asked for.
    EXPECT_NEAR(a.destination().y, 0, kHeightTolerance);
    EXPECT_TRUE(a.pathPending());
    EXPECT_FALSE(a.hasPath());
    // 0 while the path is pending does not mean the agent is there. Callers have to ask
    // pathPending first.
    EXPECT_EQ(a.remainingDistance(), 0);
    EXPECT_EQ(a.nextPosition(), a.transform().position());  // nothing moves before the step

    ctx.step();
    EXPECT_FALSE(a.pathPending());
    EXPECT_TRUE(a.hasPath());
    // Nothing stands in the way on the open square, so the route is a straight line and its length
    // the plain distance.
    EXPECT_NEAR(a.remainingDistance(), flat(a.nextPosition(), {6, 0, 6}), 0.05f);
    const Vec3 wanted = a.desiredVelocity();
    // The wanted velocity is at full speed from the first step, while the actual one has yet to
    // build up.
    EXPECT_NEAR(glm::length(wanted), a.speed, 0.05f);
    // From (-8, -8) to (6, 6) the way is along the diagonal. A dot product of 0.99 allows about 8
    // degrees to either side.
    EXPECT_NEAR(glm::dot(glm::normalize(Vec2(wanted.x, wanted.z)), glm::normalize(Vec2(1, 1))), 1, 0.01f);

    // Starting from standing, the speed grows by the agent's acceleration.
    EXPECT_NEAR(glm::length(a.velocity()), a.acceleration * Clock::kFixedStep, 0.01f);

    // A new destination is pending again until the next step.
    ASSERT_TRUE(a.setDestination({6, 0, -6}));
    EXPECT_TRUE(a.pathPending());
    ctx.step();
    EXPECT_FALSE(a.pathPending());

    // Dropping the route: nothing more wanted, and the agent comes to a halt.
    ctx.stepSeconds(0.5f);
    // The route is gone at once, without a step. The velocity needs steps to die down, so the
    // halting place is taken a second later.
    a.resetPath();
    EXPECT_FALSE(a.hasPath());
    EXPECT_EQ(a.desiredVelocity(), Vec3(0));
    EXPECT_EQ(a.remainingDistance(), 0);
    ctx.stepSeconds(1);
    const Vec3 halted = a.nextPosition();
    ctx.stepSeconds(0.5f);
    EXPECT_LT(glm::distance(a.nextPosition(), halted), 0.01f);
}

TEST_F(Crowd, DestinationsFarFromTheSurfaceAreRefused) {
    surface(flatSquare());
    NavMeshAgent& a = agent("Walker", {0, 0, 0});
    // Gives the agent a route first, so that the refusals can be seen to leave it alone.
    ASSERT_TRUE(a.setDestination({5, 0, 5}));
    const Vec3 destination = a.destination();
    ctx.step();
    // In turn: 20 m past the edge, 10 m above the ground, not a number, and finite but so large
    // that its square overflows a float.
    const Vec3 refused[] = {{0, 0, 30}, {0, 10, 0}, {NAN, 0, 0}, {1e30f, 0, 0}};
    for (const Vec3& target : refused) {
        SCOPED_TRACE(::testing::Message() << target.x << " " << target.y << " " << target.z);
        EXPECT_FALSE(a.setDestination(target));
        EXPECT_FALSE(a.pathPending());
        EXPECT_TRUE(a.hasPath());  // the route it had goes on
        EXPECT_EQ(a.destination(), destination);
    }
    // Within a few metres of the surface, the nearest surface point is walked to.
    ASSERT_TRUE(a.setDestination({12.5f, 0, 0}));
    // The walkable mesh ends 0.4 m inside the edge of the square, so the nearest point to x 12.5
    // is at 9.6 and not at 10.
    EXPECT_NEAR(a.destination().x, 10 - 0.4f, 0.05f);
}

TEST_F(Crowd, RemainingDistanceFollowsTheRouteRoundItsCorners) {
    struct Case {
        const char* name;
        NavSource source;
        Vec3 from, to;
    };
    const Case cases[] = {
        {"L", lStrip(), {2, 0, 2}, {18, 0, 18}},
        {"serpentine", serpentine(), {1, 0, 1.5f}, {15, 0, 13.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface(c.source);
        NavMeshAgent& a = agent("Walker", c.from, [](NavMeshAgent& t) { t.speed = 2; });
        // Asked of the navigation system and not of the agent, which gives a second source to
        // measure the agent's distance against.
        const NavPath reference = navigation().findPath(c.from, c.to);
        ASSERT_EQ(reference.status, NavPathStatus::Complete);
        // The route must be clearly longer than the straight line, or an agent reporting plain
        // distance would pass. For the L the line is about 22.6 m, and the way round the corner at
        // (16, 4) about 28.3 m.
        ASSERT_GT(reference.length(), 1.2f * glm::distance(c.from, c.to));

        ASSERT_TRUE(a.setDestination(c.to));
        ctx.step();
        const float first = a.remainingDistance();
        EXPECT_NEAR(first, reference.length(), 0.5f);

        // Shrinks as the agent walks, and is always the length of the route on from where it is.
        float previous = first;
        int samples = 0;
        // The cap on samples ends the loop when the agent gets stuck, and the check for arrival
        // after it then fails.
        while (!arrived(a) && samples < 2000) {
            ctx.step();
            const float remaining = a.remainingDistance();
            // On arrival the route is dropped and the distance reads 0, which is no longer
            // comparable with a fresh path.
            if (arrived(a)) break;
            EXPECT_LE(remaining, previous + 0.01f);
            // Plans anew from where the agent is after each step, so that a distance which merely
            // counts down, without following the route, would drift away from it.
            EXPECT_NEAR(remaining, navigation().findPath(a.nextPosition(), a.destination()).length(), 0.3f);
            previous = remaining;
            ++samples;
        }
        EXPECT_TRUE(arrived(a));
        EXPECT_LT(flat(a.transform().position(), c.to), 0.2f);
        ctx.scene().destroyImmediate(&a.gameObject());
        ctx.step();
    }
}

TEST_F(Crowd, TwoAgentsWalkingAtEachOtherPassWithoutOverlapping) {
    surface(flatSquare());
    NavMeshAgent& west = agent("West", {-8, 0, 0});
    // Set 0.1 m off the other's line, so the two do not meet in perfect symmetry.
    NavMeshAgent& east = agent("East", {8, 0, 0.1f});
    ASSERT_TRUE(west.setDestination({8, 0, 0}));
    ASSERT_TRUE(east.setDestination({-8, 0, 0}));
    // Larger than any distance on a square 20 m wide, so the first sample replaces it.
    float closest = 100;
    ASSERT_TRUE(stepUntil([&] {
        // Sampled at each look, so the closest moment is caught to within one step.
        closest = std::min(closest, flat(west.transform().position(), east.transform().position()));
        return arrived(west) && arrived(east);
    }));
    // Both radii are 0.3, so the centres have to stay at least 0.57 m apart. The other 5 percent
    // is leeway for the avoidance.
    EXPECT_GE(closest, 0.95f * (west.radius + east.radius));
    EXPECT_LT(flat(west.transform().position(), {8, 0, 0}), 0.2f);
    EXPECT_LT(flat(east.transform().position(), {-8, 0, 0}), 0.2f);
}

TEST_F(Crowd, UpdatePositionMovesTheObjectOrLeavesItWhereItIs) {
    surface(flatSquare());
    for (bool update : {true, false}) {
        SCOPED_TRACE(update ? "on" : "off");
        const Vec3 start{-8, 0, 0};
        NavMeshAgent& a = agent("Walker", start, [&](NavMeshAgent& t) { t.setUpdatePosition(update); });
        ASSERT_TRUE(a.setDestination({8, 0, 0}));
        ctx.stepSeconds(1);
        // The agent moves in the crowd either way. The setting decides whether the object is taken
        // along.
        EXPECT_GT(a.nextPosition().x, start.x + 1.5f);
        EXPECT_GT(glm::length(a.velocity()), 1.0f);
        if (update)
            EXPECT_LT(glm::distance(a.transform().position(), a.nextPosition()), 1e-4f);
        else
            EXPECT_EQ(a.transform().position(), start);
        ctx.scene().destroyImmediate(&a.gameObject());
        ctx.step();
    }

    // Turned back on, the object goes to the agent, not the agent back to the object.
    NavMeshAgent& a = agent("Walker", {-8, 0, 0}, [](NavMeshAgent& t) { t.setUpdatePosition(false); });
    ASSERT_TRUE(a.setDestination({8, 0, 0}));
    ctx.stepSeconds(1);
    // The object still stands at x -8 while the agent is a second's walk ahead. Had the agent been
    // pulled back, x would stay near -8.
    a.setUpdatePosition(true);
    ctx.step();
    EXPECT_GT(a.transform().position().x, -6.0f);
    EXPECT_LT(glm::distance(a.transform().position(), a.nextPosition()), 1e-4f);
}

TEST_F(Crowd, UpdateRotationTurnsTheObjectToItsVelocityAtTheAngularSpeed) {
    surface(flatSquare());
    for (bool update : {true, false}) {
        SCOPED_TRACE(update ? "on" : "off");
        // Facing +z, sent towards +x.
        NavMeshAgent& a = agent("Walker", {-8, 0, 0}, [&](NavMeshAgent& t) {
            t.setUpdateRotation(update);
            // In degrees per second.
            t.angularSpeed = 90;
        });
        ASSERT_TRUE(a.setDestination({8, 0, 0}));
        ctx.stepSeconds(0.5f);
        const Vec3 forward = a.transform().forward();
        // The heading from +z towards +x: 0 when facing +z, 90 when facing +x.
        const float turned = glm::degrees(std::atan2(forward.x, forward.z));
        if (update) {
            EXPECT_NEAR(turned, 45, 3);  // 90 °/s for half a second
            EXPECT_NEAR(forward.y, 0, 1e-4f);
        } else {
            EXPECT_NEAR(turned, 0, 1e-4f);
        }
        ctx.stepSeconds(1);
        // 1.5 seconds at 90 °/s would be enough for 135 degrees, so the turn has to end at the
        // walking direction and not overshoot.
        EXPECT_NEAR(glm::degrees(std::atan2(a.transform().forward().x, a.transform().forward().z)),
                    update ? 90 : 0, 1);
        ctx.scene().destroyImmediate(&a.gameObject());
        ctx.step();
    }
}

TEST_F(Crowd, AnAgentOffTheSurfaceLogsOnceAndStaysWhileOthersWalk) {
    surface(flatSquare());
    // Has to exist before the agents do, because the error is logged for an agent placed off the
    // surface.
    LogCapture log;
    const Vec3 away{0, 0, 30};
    NavMeshAgent& stray = agent("Pedestrian1", away);
    NavMeshAgent& walker = agent("Walker", {-8, 0, 0});
    EXPECT_FALSE(stray.isOnNavMesh());
    // Refused although the target itself is on the surface: an agent outside the crowd has no
    // place to start from.
    EXPECT_FALSE(stray.setDestination({0, 0, 0}));
    ASSERT_TRUE(walker.setDestination({8, 0, 0}));
    ASSERT_TRUE(stepUntil([&] { return arrived(walker); }));
    EXPECT_EQ(stray.transform().position(), away);
    EXPECT_EQ(stray.nextPosition(), away);
    EXPECT_EQ(stray.velocity(), Vec3(0));
    EXPECT_EQ(stray.remainingDistance(), 0);
    // Counted after the other agent's whole walk, so an error repeated in each step would show
    // here.
    EXPECT_EQ(std::count(log.errors().begin(), log.errors().end(),
                         "NavMeshAgent on 'Pedestrian1': not on the walking surface; it stays where it is"),
              1);
    EXPECT_EQ(log.errors().size(), 1u);
    // The stray does not take up a place in the crowd.
    EXPECT_EQ(crowd().agentCount(), 1);
    // Warped onto the surface, it walks.
    ASSERT_TRUE(stray.warp({0, 0, 5}));
    EXPECT_TRUE(stray.isOnNavMesh());
    EXPECT_TRUE(stray.setDestination({0, 0, -5}));
}

TEST_F(Crowd, OneAgentMoreThanTheCrowdHoldsLogsAndStays) {
    surface(flatSquare());
    LogCapture log;
    std::vector<NavMeshAgent*> agents;
    // The <= makes one agent too many, Walker0 to Walker64. They stand in rows of 8, and the last
    // is at (-9, 8.6), still on the surface, so a full crowd is the one reason left to turn it
    // away.
    for (int i = 0; i <= NavCrowd::kMaxAgents; ++i)
        agents.push_back(&agent("Walker" + std::to_string(i), {-9.0f + static_cast<float>(i % 8) * 2.5f, 0,
                                                               -9.0f + static_cast<float>(i / 8) * 2.2f}));
    ctx.step();
    EXPECT_EQ(crowd().agentCount(), NavCrowd::kMaxAgents);
    NavMeshAgent& last = *agents.back();
    EXPECT_FALSE(last.isOnNavMesh());
    EXPECT_FALSE(last.setDestination({0, 0, 0}));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0],
              "NavMeshAgent on 'Walker64': the crowd is full (64 agents); it stays where it is");
    // The agents that did get in are not affected by the refusal.
    EXPECT_TRUE(agents[0]->setDestination({9, 0, 9}));
}

TEST_F(Crowd, AnAgentDestroyedMidWalkLeavesTheOthersWalking) {
    surface(flatSquare());
    NavMeshAgent& going = agent("Going", {-8, 0, -2});
    NavMeshAgent& staying = agent("Staying", {-8, 0, 2});
    ASSERT_TRUE(going.setDestination({8, 0, -2}));
    ASSERT_TRUE(staying.setDestination({8, 0, 2}));
    ctx.stepSeconds(1);
    // The reference going must not be used from here on.
    ctx.scene().destroy(&going.gameObject());
    ctx.step();
    EXPECT_EQ(crowd().agentCount(), 1);
    // A newcomer takes the freed place and both walk on.
    NavMeshAgent& newcomer = agent("Newcomer", {-8, 0, -6});
    EXPECT_TRUE(newcomer.isOnNavMesh());
    // Counted without a step in between: with a surface present, an agent joins as soon as it is
    // enabled.
    EXPECT_EQ(crowd().agentCount(), 2);
    ASSERT_TRUE(newcomer.setDestination({8, 0, -6}));
    EXPECT_TRUE(stepUntil([&] { return arrived(staying) && arrived(newcomer); }));
    EXPECT_LT(flat(staying.transform().position(), {8, 0, 2}), 0.2f);
    EXPECT_LT(flat(newcomer.transform().position(), {8, 0, -6}), 0.2f);

    // Removing the component alone, and disabling it, take the agent out as well.
    ctx.scene().destroy(&newcomer);
    staying.setEnabled(false);
    ctx.step();
    EXPECT_EQ(crowd().agentCount(), 0);
    EXPECT_FALSE(staying.isOnNavMesh());
    // Joins again at once, as a new agent does.
    staying.setEnabled(true);
    EXPECT_TRUE(staying.isOnNavMesh());
}

TEST_F(Crowd, SceneUnloadClearsTheCrowdAndTheNextSceneWalks) {
    surface(flatSquare());
    NavMeshAgent& a = agent("Walker", {-8, 0, 0});
    NavMeshAgent& kept = agent("Kept", {-8, 0, 4});
    // Takes this object over into the next scene, while the other walker goes with the old one.
    ctx.scene().dontDestroyOnLoad(kept.gameObject());
    ASSERT_TRUE(a.setDestination({8, 0, 0}));
    ASSERT_TRUE(kept.setDestination({8, 0, 4}));
    ctx.stepSeconds(0.5f);

    // From here on the reference a is dead. The surface handed over earlier stays in use, since
    // this scene brings none of its own.
    ctx.loadJson(R"({"objects": [{"id": "w", "name": "Next", "position": [0, 0, -8],
                    "components": [{"type": "NavMeshAgent", "radius": 0.3, "stoppingDistance": 0.5}]}]})");
    EXPECT_EQ(crowd().agentCount(), 2);  // the new scene's agent and the one kept
    NavMeshAgent& next = *ctx.object("Next")->getComponent<NavMeshAgent>();
    EXPECT_EQ(next.stoppingDistance, 0.5f);
    EXPECT_TRUE(kept.isOnNavMesh());
    EXPECT_FALSE(kept.hasPath());  // routes belong to the scene they were asked in
    ASSERT_TRUE(next.setDestination({0, 0, 8}));
    EXPECT_TRUE(stepUntil([&] { return arrived(next); }));
    // The agent stops short by its stopping distance of 0.5, so it may end between 0.15 and 0.85 m
    // from the target.
    EXPECT_NEAR(flat(next.transform().position(), {0, 0, 8}), 0.5f, 0.35f);

    // Unloaded onto a scene without a surface: nobody is left in the crowd.
    navigation().setMesh(nullptr);
    ctx.loadJson(R"({"objects": []})");
    ctx.step();
    EXPECT_EQ(crowd().agentCount(), 0);
    EXPECT_FALSE(kept.isOnNavMesh());
}

TEST_F(Crowd, AnAgentEnabledBeforeTheSurfaceJoinsOnceItIsThere) {
    LogCapture log;
    NavMeshAgent& a = agent("Early", {-8, 0.1f, 0});
    // Having no surface yet means waiting and is not an error, unlike standing beside an existing
    // one. The empty log at the end confirms it over these steps.
    ctx.step(3);
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_FALSE(a.setDestination({8, 0, 0}));
    EXPECT_EQ(crowd().agentCount(), 0);

    surface(flatSquare());
    ctx.step();
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_NEAR(a.transform().position().y, 0, kHeightTolerance);  // put onto the surface
    ASSERT_TRUE(a.setDestination({8, 0, 0}));
    EXPECT_TRUE(stepUntil([&] { return arrived(a); }));
    EXPECT_LT(flat(a.transform().position(), {8, 0, 0}), 0.2f);
    // The message is evaluated on failure alone, when there is a first error to show.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(Crowd, ANewSurfaceRebuildsTheCrowdAndRoutesGoOn) {
    surface(lStrip());
    NavMeshAgent& a = agent("Walker", {2, 0, 2});
    ASSERT_TRUE(a.setDestination({18, 0, 18}));
    ctx.stepSeconds(2);
    const Vec3 reached = a.nextPosition();
    surface(lStrip());  // the same ground baked again: another mesh
    ctx.step();
    EXPECT_TRUE(a.isOnNavMesh());
    // The agent is put back into the new crowd at the place it had reached, not at its start.
    EXPECT_LT(glm::distance(a.nextPosition(), reached), 0.2f);
    // After one step the route may be planned again or still waiting for it, and both are
    // accepted.
    EXPECT_TRUE(a.hasPath() || a.pathPending());
    // The destination is not set again, so the agent has to have kept it through the change of
    // mesh.
    EXPECT_TRUE(stepUntil([&] { return arrived(a); }));
    EXPECT_LT(flat(a.transform().position(), {18, 0, 18}), 0.2f);

    // Without a surface the agent waits; it joins the next one.
    navigation().setMesh(nullptr);
    ctx.step();
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(crowd().agentCount(), 0);
    surface(lStrip());
    ctx.step();
    EXPECT_TRUE(a.isOnNavMesh());
}

TEST_F(Crowd, TheAreaMaskIsTheAgentsFilter) {
    // Sidewalks are area 1, the crossing between them area 2.
    surface(crossingStrips());
    struct Case {
        NavAreaMask mask;
        bool crosses;
    };
    // The second mask admits the sidewalks alone, which takes the crossing, the one link between
    // the strips, out of reach.
    const Case cases[] = {{kAllNavAreas, true}, {navAreaBit(1), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        NavMeshAgent& a = agent("Walker", {-6, kKerb, 4}, [&](NavMeshAgent& t) { t.areaMask = c.mask; });
        const Vec3 south{-6, kKerb, -5};
        // Succeeds with the narrow mask as well, since the point lies on a sidewalk. That it
        // cannot be reached shows in the walk, which ends on the north strip, where z runs from 2
        // to 7.
        ASSERT_TRUE(a.setDestination(south));
        ASSERT_TRUE(stepUntil([&] { return arrived(a); }));
        if (c.crosses)
            EXPECT_LT(flat(a.transform().position(), south), 0.2f);
        else
            EXPECT_GT(a.transform().position().z, 2.0f);  // to the end of its own sidewalk, no further
        ctx.scene().destroyImmediate(&a.gameObject());
        ctx.step();
    }
}

TEST_F(Crowd, WarpAndMovingTheObjectPlaceTheAgent) {
    surface(flatSquare());
    NavMeshAgent& a = agent("Walker", {-8, 0, 0});
    ASSERT_TRUE(a.setDestination({8, 0, 0}));
    ctx.step();
    ASSERT_TRUE(a.warp({0, 0.3f, 6}));
    EXPECT_LT(flat(a.nextPosition(), {0, 0, 6}), 1e-3f);
    EXPECT_LT(flat(a.transform().position(), {0, 0, 6}), 1e-3f);
    // A warp drops the route, so whoever warps an agent has to set its destination again.
    EXPECT_FALSE(a.hasPath());
    // Too far from the surface. The failed warp leaves the agent where it was.
    EXPECT_FALSE(a.warp({0, 0, 40}));
    EXPECT_LT(flat(a.nextPosition(), {0, 0, 6}), 1e-3f);

    // Something else moving the object moves the agent with it.
    a.transform().setPosition({5, 0, -5});
    // The step finds the object away from where the agent left it and moves the agent there,
    // without a call to warp.
    ctx.step();
    EXPECT_LT(flat(a.nextPosition(), {5, 0, -5}), 1e-3f);
    EXPECT_TRUE(a.isOnNavMesh());
}

}  // namespace

TEST(NavMeshAgentScene, AnAgentWokenBeforeTheSurfaceWalksOnItOnceItIsBaked) {
    TempDir assets;
    std::string error;
    // The surface component in the scene below names no file, so the model has to lie where the
    // component looks by itself.
    std::filesystem::create_directories(assets.path() / "city");
    ASSERT_TRUE(crossingStripsModel().writeGlb(assets.path() / "city" / "Walk.glb", error)) << error;
    SceneTestContext::Setup setup;
    setup.assetsDir = assets.path();
    setup.frameTime = Clock::kFixedStep;
    SceneTestContext ctx(setup);
    // Set up before the scene loads, so that an error logged while the pedestrian wakes is caught
    // as well.
    LogCapture log;
    // The surface's object is switched on later, so the pedestrian wakes before the surface is there.
    ctx.loadJson(R"({"objects": [
        {"id": "p", "name": "Pedestrian1", "position": [-6, 0.15, 4],
         "components": [{"type": "NavMeshAgent", "speed": 1.4, "radius": 0.3, "stoppingDistance": 0.3,
                         "areaMask": 3, "updateRotation": false}]},
        {"id": "w", "name": "Walkway", "active": false, "components": [{"type": "NavMeshSurface"}]}]})");
    NavMeshAgent& a = *ctx.object("Pedestrian1")->getComponent<NavMeshAgent>();
    ctx.step();
    EXPECT_FALSE(a.isOnNavMesh());
    // Waiting for a surface is a state of its own, apart from being refused by one.
    EXPECT_EQ(a.membership(), NavMeshAgent::Membership::Waiting);
    // Switching the object on starts the baking, and after one more step the pedestrian has
    // joined.
    ctx.object("Walkway")->setActive(true);
    ctx.step();
    ASSERT_TRUE(a.isOnNavMesh());
    // Shows that the setting from the scene's JSON reached the agent.
    EXPECT_FALSE(a.updateRotation());
    // The route runs over both areas, which the area mask of 3 has to admit.
    ASSERT_TRUE(a.setDestination({6, kKerb, -5}));  // over the crossing to the other sidewalk
    // The same test for arrival as in the fixture, with a cap so that an agent that gets stuck
    // fails the check below and does not hang the run.
    for (int i = 0; i < 2000 && (a.pathPending() || glm::length(a.desiredVelocity()) >= 0.1f); ++i)
        ctx.step();
    // The stopping distance of 0.3 plus 0.05 m of leeway.
    EXPECT_LT(glm::distance(Vec2(a.transform().position().x, a.transform().position().z), Vec2(6, -5)),
              0.35f);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}
