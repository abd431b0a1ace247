#include "support/SceneTestContext.h"
#include "traffic/Node.h"
#include "traffic/RoadFixture.h"
#include "traffic/TrafficLight.h"
#include "traffic/WaysControl.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// A lit junction at the origin with three exits, each the first waypoint of its own path, and a
// traffic light on exit 1. The player stands at `player`.
json litJunction(json fields, const Vec3& player = {10, 0, 0}) {
    fields["TCActive"] = true;
    fields["ways"] = 3;
    fields["way1"] = "#E1_1";
    fields["way2"] = "#E2_1";
    fields["way3"] = "#E3_1";
    RoadFixture f;
    f.player(player)
        .junction("J", {0, 0, 0}, fields)
        .path("E1", {{5, 0, 0}, {20, 0, 0}}, "J", "J")
        .path("E2", {{0, 0, 5}, {0, 0, 20}}, "J", "J")
        .path("E3", {{-5, 0, 0}, {-20, 0, 0}}, "J", "J")
        .light("L", "E1_1", {5, 0, 5});
    return f.linked();
}

// Frames of 0.25 s keep every timer exact.
SceneTestContext::Setup quarterSeconds() {
    SceneTestContext::Setup s;
    s.frameTime = 0.25f;
    return s;
}

std::string states(SceneTestContext& ctx) {
    std::string out;
    for (const char* exit : {"E1", "E2", "E3"}) {
        const Node& n = *ctx.object(exit)->transform().children().front()->gameObject().getComponent<Node>();
        out += !n.trafficNode                       ? '-'
               : n.trafficMode == TrafficMode::Go   ? 'G'
               : n.trafficMode == TrafficMode::Wait ? 'Y'
                                                    : 'R';
    }
    return out;
}

// The states shown over `seconds` from the first frame on (start has run in it), as runs of
// "states for seconds".
std::vector<std::pair<std::string, float>> runs(SceneTestContext& ctx, float seconds) {
    ctx.step();
    std::vector<std::pair<std::string, float>> out = {{states(ctx), 0.0f}};
    for (float t = 0; t < seconds; t += ctx.frameTime()) {
        out.back().second += ctx.frameTime();
        ctx.step();
        const std::string now = states(ctx);
        if (now != out.back().first) out.push_back({now, 0.0f});
    }
    return out;
}

std::string lamps(SceneTestContext& ctx) {
    std::string out;
    for (const char* lamp : {"L_red", "L_yellow", "L_green"})
        out += ctx.object(lamp)->activeSelf() ? '1' : '0';
    return out;
}

}  // namespace

// The phase table: which exits each phase names and which phase is on, read at start (green).
TEST(TrafficLightCycle, PhasesSetTheMaskedExitsAtStart) {
    struct Case {
        const char* what;
        json trafficNumbers;
        int trafficWays;
        int trafficNumber;
        const char* expected;  // exits 1..3: G go, R stop, Y wait, - not governed
    };
    const Case cases[] = {
        {"phase 1 of two", {1, 2, 0}, 2, 1, "GR-"},
        {"phase 2 of two", {1, 2, 0}, 2, 2, "RG-"},
        {"phase 3 with only two masks: nobody goes", {1, 2}, 3, 3, "RR-"},
        {"exit 1 in both masks, phase 1: the later mask says stop", {1, 3, 4}, 3, 1, "RRR"},
        {"exit 1 in both masks, phase 2: the later mask says go", {1, 3, 4}, 3, 2, "GGR"},
        {"no masks", {0, 0, 0}, 2, 1, "---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTestContext ctx(quarterSeconds());
        ctx.loadJson(litJunction({{"trafficNumbers", c.trafficNumbers},
                                  {"TrafficWays", c.trafficWays},
                                  {"TrafficNumber", c.trafficNumber},
                                  {"TrafficTime", 5}}));
        ctx.step();
        EXPECT_EQ(states(ctx), c.expected);
        const WaysControl& j = *ctx.find<WaysControl>();
        EXPECT_EQ(j.TrafficTimer, 4.75f) << "started with the green time, then one frame ran";
        EXPECT_EQ(j.TrafficWaitTimer, 3.0f);
    }
}

TEST(TrafficLightCycle, ShowsGreenThenThreeSecondsYellowPhaseAfterPhase) {
    SceneTestContext ctx(quarterSeconds());
    ctx.loadJson(litJunction({{"trafficNumbers", {1, 2, 4}}, {"TrafficWays", 3}, {"TrafficTime", 2}}));
    // Green for 2 s (the first one counts the start frame, whose frame hook already ran the clock),
    // then 3 s of yellow, whose last frame already shows the next phase's green.
    const std::vector<std::pair<std::string, float>> expected = {
        {"GRR", 1.75f}, {"YYY", 2.75f}, {"RGR", 2.0f}, {"YYY", 2.75f},
        {"RRG", 2.0f},  {"YYY", 2.75f}, {"GRR", 1.0f}};
    EXPECT_EQ(runs(ctx, 15.0f), expected);
    EXPECT_EQ(ctx.find<WaysControl>()->TrafficNumber, 1) << "after the last phase the cycle starts over";
}

TEST(TrafficLightCycle, NoGreenTimeGoesYellowOnTheFirstFrameAndEachPhaseLastsTheYellow) {
    SceneTestContext ctx(quarterSeconds());
    ctx.loadJson(litJunction({{"trafficNumbers", {1, 2, 0}}, {"TrafficWays", 2}, {"TrafficTime", 0}}));
    // Each phase's green shows for the one frame on which its yellow ended.
    const std::vector<std::pair<std::string, float>> expected = {
        {"YY-", 2.75f}, {"RG-", 0.25f}, {"YY-", 2.75f}, {"GR-", 0.25f}, {"YY-", 0.5f}};
    EXPECT_EQ(runs(ctx, 6.5f), expected);
}

TEST(TrafficLightCycle, AJunctionBeyond300MetresFromThePlayerFreezes) {
    for (const float distance : {301.0f, 300.0f}) {
        SCOPED_TRACE(distance);
        SceneTestContext ctx(quarterSeconds());
        ctx.loadJson(litJunction({{"trafficNumbers", {1, 2, 0}}, {"TrafficTime", 1}}, {distance, 0, 0}));
        ctx.step(8);  // 2 s: past the green time
        const WaysControl& j = *ctx.find<WaysControl>();
        if (distance > 300) {
            EXPECT_EQ(j.TrafficTimer, 1.0f);
            EXPECT_EQ(j.TrafficWaitTimer, 3.0f);
            EXPECT_EQ(states(ctx), "GR-") << "the waypoints keep their last state";
        } else {
            EXPECT_EQ(j.TrafficTimer, 0.0f);
            EXPECT_EQ(j.TrafficWaitTimer, 1.75f) << "yellow from the frame the green ran out";
            EXPECT_EQ(states(ctx), "YY-");
        }
    }
    // Walking out of range mid-yellow freezes it there; coming back resumes.
    SceneTestContext ctx(quarterSeconds());
    ctx.loadJson(litJunction({{"trafficNumbers", {1, 2, 0}}, {"TrafficTime", 1}}));
    ctx.step(6);
    ASSERT_EQ(states(ctx), "YY-");
    ctx.object("Player")->transform().setPosition({0, 0, 301});
    ctx.step(40);
    EXPECT_EQ(states(ctx), "YY-");
    EXPECT_EQ(ctx.find<WaysControl>()->TrafficWaitTimer, 2.25f);
    ctx.object("Player")->transform().setPosition({0, 0, 299});
    ctx.step(10);
    EXPECT_EQ(states(ctx), "RG-");
}

TEST(TrafficLightCycle, LampsShowTheirWaypointsStateAndGoDarkBeyond200Metres) {
    SceneTestContext ctx(quarterSeconds());
    // The light shows exit 1 at (5, 0, 0); the player stands 201 m from it, within reach of the junction.
    ctx.loadJson(litJunction({{"trafficNumbers", {1, 2, 0}}, {"TrafficTime", 1}}, {206, 0, 0}));
    ctx.step();
    EXPECT_EQ(states(ctx), "GR-");
    EXPECT_EQ(lamps(ctx), "000") << "dark whatever the state";
    ctx.object("Player")->transform().setPosition({205, 0, 0});
    ctx.step();
    EXPECT_EQ(lamps(ctx), "001") << "green at 200 m";
    ctx.step(4);
    EXPECT_EQ(states(ctx), "YY-");
    EXPECT_EQ(lamps(ctx), "010");
    ctx.step(12);
    EXPECT_EQ(states(ctx), "RG-");
    EXPECT_EQ(lamps(ctx), "100");
}

TEST(TrafficLightCycle, WithoutAPlayerNothingCyclesAndNothingBreaks) {
    SceneTestContext ctx(quarterSeconds());
    json scene = litJunction({{"trafficNumbers", {1, 2, 0}}, {"TrafficTime", 1}});
    // Leave out the traffic manager.
    json& objects = scene["objects"];
    for (auto it = objects.begin(); it != objects.end(); ++it)
        if ((*it)["id"] == "trafficManager") {
            objects.erase(it);
            break;
        }
    ctx.loadJson(scene);
    ctx.step(20);
    EXPECT_EQ(states(ctx), "GR-");
    EXPECT_EQ(ctx.find<WaysControl>()->TrafficTimer, 1.0f);
    EXPECT_EQ(lamps(ctx), "111") << "lamps stay as the scene left them";
}
