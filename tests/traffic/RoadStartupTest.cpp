#include "support/SceneTestContext.h"
#include "traffic/AIContoller.h"
#include "traffic/Node.h"
#include "traffic/RoadFixture.h"
#include "traffic/VehiclePath.h"
#include "traffic/WaysControl.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

Node& node(SceneTestContext& ctx, const std::string& path, int n) {
    GameObject* p = ctx.object(path);
    EXPECT_NE(p, nullptr) << path;
    return *p->transform().children().at(static_cast<std::size_t>(n - 1))->gameObject().getComponent<Node>();
}

}  // namespace

// Junction A (x = 0) and B (x = 100). Paths come before the junctions in the file: the derivation
// relies on every wake-up running before any start, not on file order.
//   Two:   A -> B, exits A.way1 (mode 1) and B.way1 (mode 1): a two-way road.
//   One:   A -> B, exit A.way2 (mode 0); it ends at B.way3, beyond B's ways: a one-way road.
//   Gated: starts at B.way2 with mode 1, but B's ways is 1: not an exit a car chooses, keeps "OneWay".
//   Loose: starts at no junction exit and ends at A.way3 (mode 1): every waypoint keeps "OneWay".
TEST(RoadStartup, ModesAndStatesAreDerivedFromTheJunctionExits) {
    SceneTestContext ctx;
    RoadFixture f;
    f.path("Two", {{10, 0, 0}, {50, 0, 0}, {90, 0, 0}}, "A", "B")
        .path("One", {{10, 0, 10}, {50, 0, 10}, {90, 0, 10}}, "A", "B")
        .path("Gated", {{90, 0, -10}, {10, 0, -10}}, "B", "A")
        .path("Loose", {{50, 0, 50}, {10, 0, 50}}, "", "A")
        .junction("A", {0, 0, 0},
                  {{"ways", 3},
                   {"way1", "#Two_1"},
                   {"way1Mode", 1},
                   {"way2", "#One_1"},
                   {"way2Mode", 0},
                   {"way3", "#Loose_2"},
                   {"way3Mode", 1}})
        .junction("B", {100, 0, 0},
                  {{"ways", 1},
                   {"way1", "#Two_3"},
                   {"way1Mode", 1},
                   {"way2", "#Gated_1"},
                   {"way2Mode", 1},
                   {"way3", "#One_3"},
                   {"way3Mode", 0}});
    LogCapture log;
    ctx.loadJson(f.linked());
    ctx.step();

    struct Expect {
        const char* path;
        int n;
        const char* mode;
        const char* state;
    };
    const Expect table[] = {
        {"Two", 1, "TwoWay", "PreviousPoint"}, {"Two", 2, "TwoWay", "PreviousPoint"},
        {"Two", 3, "TwoWay", "NextPoint"},     {"One", 1, "OnWay", "PreviousPoint"},
        {"One", 3, "OnWay", "NextPoint"},      {"Gated", 1, "OneWay", "PreviousPoint"},
        {"Gated", 2, "OneWay", "NextPoint"},   {"Loose", 1, "OneWay", "PreviousPoint"},
        {"Loose", 2, "OneWay", "NextPoint"},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(std::string(e.path) + " " + std::to_string(e.n));
        const Node& n = node(ctx, e.path, e.n);
        EXPECT_EQ(n.mode, e.mode);
        EXPECT_EQ(n.nodeState, e.state);
    }
    // Only the loose path's start is missing; it is reported and nothing else is.
    ASSERT_EQ(log.errors().size(), 1u) << log.errors().front();
    EXPECT_EQ(log.errors().front(), "previousNode is missing on : Loose Node 1");

    // Every set exit is connected, whatever `ways` says.
    const WaysControl& b = *ctx.object("B")->getComponent<WaysControl>();
    EXPECT_EQ(b.waysConnected[0].get(), &node(ctx, "Two", 3));
    EXPECT_EQ(b.waysConnected[1].get(), &node(ctx, "Gated", 1));
    EXPECT_EQ(b.waysConnected[2].get(), &node(ctx, "One", 3));
    EXPECT_FALSE(b.waysConnected[3]);
    const VehiclePath& two = *ctx.object("Two")->getComponent<VehiclePath>();
    EXPECT_EQ(two.firstNode.get(), &node(ctx, "Two", 1).gameObject());
}

TEST(RoadStartup, TheManagerTakesThePlayerFromItsCameraRig) {
    SceneTestContext ctx;
    ctx.loadJson(RoadFixture().player({5, 0, 0}).linked());
    ASSERT_TRUE(AIContoller::manager);
    EXPECT_EQ(AIContoller::manager.get(), ctx.object("TrafficManager")->getComponent<AIContoller>());
    EXPECT_EQ(AIContoller::playerObject(), ctx.object("Player"));
    // A new scene without a manager leaves none behind.
    ctx.loadJson(RoadFixture().linked());
    EXPECT_FALSE(AIContoller::manager);
    EXPECT_EQ(AIContoller::playerObject(), nullptr);
}

TEST(RoadStartup, TrafficModeIsReadByNameOrNumberAndNothingElse) {
    SceneTestContext ctx;
    const auto withMode = [](const json& mode) {
        return json::parse(R"({"objects": [{"id": "w", "components": [{"type": "Node", "trafficMode": )" +
                           mode.dump() + "}]}]}");
    };
    ctx.loadJson(withMode("Wait"));
    EXPECT_EQ(ctx.find<Node>()->trafficMode, TrafficMode::Wait);
    ctx.loadJson(withMode(3));
    EXPECT_EQ(ctx.find<Node>()->trafficMode, TrafficMode::Stop);
    for (json bad : {json("Red"), json(0), json(4), json("")}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(ctx.loadJson(withMode(bad)), SceneError);
    }
}
