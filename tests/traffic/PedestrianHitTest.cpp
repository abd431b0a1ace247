#include "traffic/PedestrianScene.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "traffic/AICharacterControl.h"
#include "traffic/ThirdPersonCharacter.h"
#include "traffic/TrafficRandom.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace people_test;

namespace {

class PedestrianHit : public level_test::LevelPlayTest {
protected:
    void SetUp() override {
        LevelPlayTest::SetUp();
        seedTrafficRandom(3);  // where the walkers head for
    }
};

// Walkers that stand where they are put: their agents are switched off, so the controller does
// nothing but wait for a hit.
void standStill(PeopleWorld& world, std::initializer_list<const char*> ids) {
    for (const char* id : ids) world.agent(id)->setEnabled(false);
}

// The walker stands at the origin; the body comes at it along +x from 2 m away.
void loadHit(PeopleWorld& world, float speed, const std::string& tag) {
    world.load(
        {ground(60), pedestrian("walker", {0, 0, 0}), rider("bike", {-2.0f, 0, 0}, {speed, 0, 0}, tag)});
    standStill(world, {"walker"});
}

}  // namespace

TEST_F(PedestrianHit, OnlyThePlayerAtThreeMetresASecondKnocksDownAndOnlyOutsideTheFreeRideFails) {
    const struct {
        const char* what;
        float speed;
        const char* tag;
        int level;
        bool down;
        bool fails;
    } cases[] = {
        {"the bike at 2.9 m/s", 2.9f, "Player", 5, false, false},
        {"the bike at 3.0 m/s", 3.0f, "Player", 5, true, true},
        // Hard enough to bounce the rider off before the contact is reported.
        {"the bike at 6 m/s", 6.0f, "Player", 5, true, true},
        {"a car at 6 m/s", 6.0f, "Vehicle", 5, false, false},
        {"the bike at 6 m/s on the free ride", 6.0f, "Player", 10, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Constant::restoreInitialValues();
        PeopleWorld world(flatSquare(40));
        loadHit(world, c.speed, c.tag);
        Constant::levelControllerVar = c.level;  // after the results controller's reset
        world.play.ctx->stepSeconds(0.7f);       // the contact begins about 0.45 s in
        GameObject& walker = world.play.at("walker");
        EXPECT_EQ(world.controller("walker") == nullptr, c.down);
        EXPECT_EQ(walker.getComponent<NavMeshAgent>() == nullptr, c.down);
        EXPECT_EQ(walker.getComponent<Collider>()->isTrigger(), c.down) << "the bike passes through";
        EXPECT_EQ(world.motor("walker").enabled(), !c.down);
        EXPECT_FALSE(world.play.shown("FailPanel"));

        world.play.ctx->stepSeconds(1.5f);
        EXPECT_EQ(world.play.shown("FailPanel"), c.fails);
        EXPECT_EQ(world.failLines(), c.fails ? 1 : 0);
    }
}

TEST_F(PedestrianHit, TheFailureComesOneAndAHalfSecondsAfterTheHit) {
    PeopleWorld world(flatSquare(40));
    loadHit(world, 4.0f, "Player");
    Constant::levelControllerVar = 5;
    double hitAt = -1;
    for (int i = 0; i < 100 && hitAt < 0; ++i) {
        world.play.ctx->step();
        if (!world.controller("walker")) hitAt = world.play.now();
    }
    ASSERT_GE(hitAt, 0) << "never hit";
    world.play.ctx->stepSeconds(1.42f);
    EXPECT_FALSE(world.play.shown("FailPanel"));
    world.play.ctx->stepSeconds(0.12f);
    EXPECT_TRUE(world.play.shown("FailPanel"));
}

// Each knocked-down pedestrian schedules its own failure; the results controller takes the attempt's
// first result only, so a second one within the same attempt changes nothing, and after a revive (a
// new attempt) it fails again.
TEST_F(PedestrianHit, TwoPedestriansHitWithinOneAndAHalfSecondsEachScheduleAFailure) {
    for (const bool revive : {false, true}) {
        SCOPED_TRACE(revive ? "revived between the two failures" : "one attempt");
        Constant::restoreInitialValues();
        PeopleWorld world(flatSquare(40));
        world.load({ground(60), pedestrian("first", {0, 0, 0}), pedestrian("second", {0, 0, 10}),
                    rider("bike", {-2.0f, 0, 0}, {5, 0, 0}), rider("bike2", {-3.3f, 0, 10}, {5, 0, 0})});
        standStill(world, {"first", "second"});
        Constant::levelControllerVar = 4;
        world.play.ctx->stepSeconds(0.75f);
        ASSERT_EQ(world.controller("first"), nullptr);
        ASSERT_EQ(world.controller("second"), nullptr);
        world.play.ctx->stepSeconds(1.1f);  // the first failure is due now, the second 0.26 s later
        EXPECT_EQ(world.failLines(), 1);
        if (revive) world.play.results().newAttempt();
        world.play.ctx->stepSeconds(0.3f);
        EXPECT_EQ(world.failLines(), revive ? 2 : 1);
        EXPECT_EQ(world.play.services.analytics->events.size(), revive ? 2u : 1u);
    }
}

// A reload within the 1.5 s drops the failure with the scene it belonged to.
TEST_F(PedestrianHit, AFailureDueAfterTheSceneWentIsDropped) {
    PeopleWorld world(flatSquare(40));
    loadHit(world, 4.0f, "Player");
    Constant::levelControllerVar = 5;
    world.play.ctx->stepSeconds(0.7f);
    ASSERT_EQ(world.controller("walker"), nullptr);
    world.load({ground(60)});
    world.play.ctx->stepSeconds(2.0f);
    EXPECT_FALSE(world.play.shown("FailPanel"));
    EXPECT_EQ(world.failLines(), 0);
}
