/*
 * Loads road scenes with missing links, unusable exits or foreign bodies at a waypoint, and checks
 * both the logged errors and that the traffic lights keep running. The scenes come from
 * RoadFixture, and the first two tests add a healthy junction whose lights serve as proof that the
 * game goes on. In each test the log capture is created before the scene is loaded, because errors
 * raised at wake-up would otherwise be missed.
 */
#include "platform/physics/Collider.h"
#include "support/SceneTestContext.h"
#include "traffic/Node.h"
#include "traffic/RoadFixture.h"
#include "traffic/WaysControl.h"

#include <gtest/gtest.h>

#include <algorithm>

using json = nlohmann::json;

namespace {

int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// A lit junction far from the bad data, to show that the game goes on.
RoadFixture& healthyJunction(RoadFixture& f) {
    return f
        .junction(
            "Good", {0, 0, 50},
            {{"TCActive", true}, {"way1", "#Fine_1"}, {"trafficNumbers", {1, 0, 0}}, {"TrafficTime", 1}})
        .path("Fine", {{5, 0, 50}, {20, 0, 50}}, "Good", "Good");
}

// n counts from 1, as in the waypoint ids, so n = 3 reads child 2. An n past the last child throws
// from at(), while the path and its Node must exist because both are dereferenced unchecked.
Node& waypoint(SceneTestContext& ctx, const std::string& path, int n) {
    return *ctx.object(path)
                ->transform()
                .children()
                .at(static_cast<std::size_t>(n - 1))
                ->gameObject()
                .getComponent<Node>();
}

}  // namespace

TEST(RoadBadData, PathEndsWithoutLinksAreLoggedAndTheGameGoesOn) {
    SceneTestContext ctx;
    RoadFixture f;
    f.player({0, 0, 0}).path("Path-4", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, "", "");
    healthyJunction(f);
    LogCapture log;
    ctx.loadJson(f.linked());
    ctx.stepSeconds(2);
    // Node 2 is absent from the list: linked() joins neighbouring waypoints, so only the two outer
    // ends, given as empty strings, stay without a link.
    const std::vector<std::string> expected = {"previousNode is missing on : Path-4 Node 1",
                                               "NextNode is missing on : Path-4 Node 3"};
    EXPECT_EQ(log.errors(), expected) << "each once, at wake-up";
    EXPECT_EQ(waypoint(ctx, "Path-4", 3).nodeState, "") << "no state without a nextNode";
    EXPECT_EQ(waypoint(ctx, "Path-4", 2).nodeState, "PreviousPoint");
    // Good has a TrafficTime of 1, so after 2 seconds its green is over and the exit is expected
    // in yellow.
    EXPECT_EQ(waypoint(ctx, "Fine", 1).trafficMode, TrafficMode::Wait) << "the lights elsewhere still cycle";
}

// Way-1 has one sound exit and three faulty ones: way2 is left out, way3 gets a waypoint without a
// number in its name, and way4 points to an object without a Node. Way-3 has a ways of 0 and is
// expected to give one line only, with none for its empty exits.
TEST(RoadBadData, ExitsCarsCannotUseAreNamedOnceAndTheGameGoesOn) {
    SceneTestContext ctx;
    RoadFixture f;
    f.player({0, 0, 0})
        .path("Path-1", {{5, 0, 0}, {20, 0, 0}}, "Way-1", "Way-1")
        .path("Path-2", {{0, 0, 5}, {0, 0, 20}}, "Way-1", "Way-1")
        .object({{"id", "bare"}, {"name", "Bare"}, {"position", {0, 0, -5}}})
        .junction("Way-1", {0, 0, 0},
                  {{"ways", 4},
                   {"way1", "#Path-1_1"},
                   {"way3", "#Path-2_1"},
                   {"way4", "#bare"},
                   {"TCActive", true},
                   {"trafficNumbers", {1, 4, 0}},
                   {"TrafficTime", 1}});
    f.junction("Way-3", {0, 0, -60}, {{"ways", 0}});
    healthyJunction(f);
    // The rename has to follow linked(), which names the waypoints. Only the name changes: the id
    // Path-2_1 stays, so way3 still resolves and can turn green below.
    json scene = f.linked();
    // The author renamed an exit waypoint after linking.
    for (json& o : scene["objects"])
        if (o["id"] == "Path-2") o["children"][0]["name"] = "A";
    LogCapture log;
    ctx.loadJson(scene);
    ctx.stepSeconds(4.5f);  // past phase 1's green and yellow, inside phase 2's green
    const std::vector<std::string> expected = {
        "junction Way-1: exit way2 is empty but ways is 4; cars cannot take it",
        "junction Way-1: exit way3 (\"A\" on Path-2) is not named with a whole number; cars cannot tell "
        "which way "
        "to drive it",
        "junction Way-1: exit way4 (\"Bare\") carries no Node; cars cannot take it",
        "junction Way-3: ways is 0, but cars choose among exits way1..way4",
    };
    EXPECT_EQ(log.errors(), expected);
    for (const std::string& line : expected) EXPECT_EQ(count(log.errors(), line), 1);
    // The junction still runs its lights over the exits it can reach.
    const WaysControl& j = *ctx.object("Way-1")->getComponent<WaysControl>();
    // The second phase is running, so way3 has the green and way1 has gone back to Stop, even
    // though way2 and way4 are unusable.
    EXPECT_EQ(j.TrafficNumber, 2);
    EXPECT_EQ(waypoint(ctx, "Path-2", 1).trafficMode, TrafficMode::Go);
    EXPECT_EQ(waypoint(ctx, "Path-1", 1).trafficMode, TrafficMode::Stop);
    EXPECT_EQ(waypoint(ctx, "Fine", 1).trafficMode, TrafficMode::Stop);
}

TEST(RoadBadData, WaypointLogsABikeEnteringAndKeepsItsColliderATrigger) {
    SceneTestContext ctx;
    // Builds a sphere that drifts along +z at 5 m/s without gravity, so its position after t
    // seconds is z + 5t.
    const auto body = [](const std::string& name, const std::string& tag, float z) {
        return json{{"id", name},
                    {"name", name},
                    {"tag", tag},
                    {"position", {0, 0, z}},
                    {"components",
                     json::array({{{"type", "Rigidbody"}, {"useGravity", false}, {"velocity", {0, 0, 5}}},
                                  {{"type", "SphereCollider"}, {"radius", 0.3}}})}};
    };
    RoadFixture f;
    // The spheres touch at a distance of 1.5 + 0.3 = 1.8. Within one second Speedy goes from -3 to
    // 2, right through the waypoint, while Van goes from -6 to -1 and is then inside it. Both
    // enter, but only the one tagged Bike may be logged.
    f.path("P", {{0, 0, 0}}, "", "").object(body("Speedy", "Bike", -3)).object(body("Van", "Vehicle", -6));
    LogCapture log;
    ctx.loadJson(f.linked());
    ctx.stepSeconds(1);
    EXPECT_TRUE(log.contains("Speedy"));
    EXPECT_FALSE(log.contains("Van"));
    Collider& own = *ctx.object("P")->transform().children().front()->gameObject().getComponent<Collider>();
    // With the van inside, the author's code makes the collider solid: the overlap ends, and the exit
    // hook makes it a trigger again.
    ASSERT_NEAR(ctx.object("Van")->transform().position().z, -1, 0.2);
    ctx.step(6);
    own.setTrigger(false);
    ctx.step();
    EXPECT_TRUE(own.isTrigger());
}
