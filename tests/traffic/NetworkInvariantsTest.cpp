/*
 * Builds a small road network as JSON, loads it and checks what checkRoadNetwork reports. The same
 * sound network serves all three tests: as it stands it must give no problems, with one value
 * spoiled it must give the matching line, and with a waypoint layer asked for it must give one
 * line per waypoint. Spoiling happens in the linked JSON before loading, so the faults reach the
 * check as stored data.
 */
#include "support/SceneTestContext.h"
#include "traffic/NetworkInvariants.h"
#include "traffic/RoadFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using json = nlohmann::json;

namespace {

// Two junctions joined by a linked path, with a light: a network that holds every invariant.
RoadFixture sound() {
    RoadFixture f;
    // Mask 1 in the first phase names way1, the one exit that A has set; the other two phases name
    // none. "#P_1" and "#P_3" point at the first and last waypoints of P, the ends next to A and
    // B.
    f.junction("A", {0, 0, 0}, {{"way1", "#P_1"}, {"TCActive", true}, {"trafficNumbers", {1, 0, 0}}})
        .junction("B", {40, 0, 0}, {{"way1", "#P_3"}})
        .path("P", {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, "A", "B")
        .light("L", "P_1", {10, 0, 5});
    return f;
}

// Hands back a reference into the document, so an edit through it changes the scene. Only
// top-level objects are searched; waypoints are reached through their path's children.
json& objectWithId(json& scene, const std::string& id) {
    for (json& o : scene["objects"])
        if (o["id"] == id) return o;
    throw std::runtime_error("no object " + id);
}

json& nodeOf(json& object) {
    for (json& c : object["components"])
        if (c["type"] == "Node") return c;
    throw std::runtime_error("no Node");
}

}  // namespace

TEST(NetworkInvariants, ASoundNetworkHasNoProblems) {
    SceneTestContext ctx;
    ctx.loadJson(sound().linked());
    const NetworkSummary s = checkRoadNetwork(ctx.scene());
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    EXPECT_EQ(s.paths, 1);
    EXPECT_EQ(s.waypoints, 3);
    EXPECT_EQ(s.junctions, 2);
    EXPECT_EQ(s.litJunctions, 1);
    EXPECT_EQ(s.lights, 1);
}

// Each fault, made in data the pass linked, is named by the check.
TEST(NetworkInvariants, NamesEveryBrokenInvariant) {
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        std::string problem;
    };
    // The expected texts are compared whole, so a change of wording in the check must be made here
    // too. The collider case erases component 1 and so relies on the order of a waypoint's
    // components.
    const Case cases[] = {
        {"a waypoint renamed", [](json& s) { objectWithId(s, "P")["children"][1]["name"] = "two"; },
         "path \"P\" waypoint 2 (\"two\"): is not named \"2\""},
        {"an inside link skipping a waypoint",
         [](json& s) { nodeOf(objectWithId(s, "P")["children"][0])["nextNode"] = "#P_3"; },
         "path \"P\" waypoint 1 (\"1\"): nextNode is \"3\", not waypoint 2"},
        {"a stale flag", [](json& s) { nodeOf(objectWithId(s, "P")["children"][1])["lastNode"] = true; },
         "path \"P\" waypoint 2 (\"2\"): lastNode is true"},
        {"a foreign parentPath",
         [](json& s) { nodeOf(objectWithId(s, "P")["children"][2])["parentPath"] = "Q"; },
         "path \"P\" waypoint 3 (\"3\"): parentPath is \"Q\""},
        {"an end leading to a waypoint",
         [](json& s) { nodeOf(objectWithId(s, "P")["children"][2])["nextNode"] = "#P_1"; },
         "path \"P\" waypoint 3 (\"3\"): nextNode \"1\" is not a junction"},
        {"a waypoint without a collider",
         [](json& s) { objectWithId(s, "P")["children"][1]["components"].erase(1); },
         "path \"P\" waypoint 2 (\"2\"): carries no collider"},
        {"an exit in the middle of a path",
         [](json& s) { objectWithId(s, "B")["components"][0]["way1"] = "#P_2"; },
         "junction \"B\": exit way1 \"2\" is not an end waypoint of a path"},
        {"an exit whose path leads elsewhere",
         [](json& s) { objectWithId(s, "B")["components"][0]["way1"] = "#P_1"; },
         "junction \"B\": exit way1 \"1\" of path \"P\" does not lead back to this junction"},
        {"an empty exit slot", [](json& s) { objectWithId(s, "B")["components"][0]["ways"] = 2; },
         "junction \"B\": exit way2 is empty"},
        {"a phase naming an empty exit",
         [](json& s) {
             // Phase 2 gets mask 2, which is bit 1 and so way2, a slot A leaves empty.
             objectWithId(s, "A")["components"][0]["trafficNumbers"] = {1, 2, 0};
         },
         "junction \"A\": phase 2 names exit way2, which is empty"},
        {"a light showing no waypoint",
         [](json& s) { objectWithId(s, "L")["components"][0]["currentNode"] = "#A"; },
         "traffic light \"TrafficLight\": currentNode \"A\" is no waypoint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = sound().linked();
        c.breakIt(scene);
        SceneTestContext ctx;
        ctx.loadJson(scene);
        const NetworkSummary s = checkRoadNetwork(ctx.scene());
        // Looks for the expected line among all of them, since one fault may break several rules:
        // turning waypoint 3's nextNode to waypoint 1 also breaks the way back to junction B.
        EXPECT_NE(std::find(s.problems.begin(), s.problems.end(), c.problem), s.problems.end())
            << (s.problems.empty() ? std::string("no problems") : s.problems.front());
    }
}

TEST(NetworkInvariants, ChecksTheWaypointLayerWhenAsked) {
    SceneTestContext ctx;
    ctx.loadJson(sound().linked());
    NetworkCheck check;
    check.waypointLayer = 11;
    const NetworkSummary s = checkRoadNetwork(ctx.scene(), check);
    ASSERT_EQ(s.problems.size(), 3u);
    EXPECT_EQ(s.problems.front(), "path \"P\" waypoint 1 (\"1\"): sits on layer 0, not 11");
}
