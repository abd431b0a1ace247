/*
 * Pins down the pass that turns roughly authored road paths into linked ones. The tests build a
 * scene document, let author::linkPaths rewrite it in place, then compare both the document and
 * the returned LinkResult, which counts the work done and lists path ends that do not reach a
 * junction. A broken end is reported, not thrown; exceptions are for documents of the wrong shape.
 * Later tests feed the written text to the scene loader and its network check, run the
 * command-line tool on temporary files, and link a generator's object without a surrounding
 * document.
 */
#include "author/LinkPaths.h"
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"
#include "traffic/NetworkInvariants.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using author::SceneJson;

namespace {

// The WaysControl component is what makes an object a junction to the pass. Id and name are the
// same, so "#in" in a test refers to junction("in").
SceneJson junction(const std::string& id) {
    return {{"id", id}, {"name", id}, {"components", SceneJson::array({{{"type", "WaysControl"}}})}};
}

// A path object with the given children and VehiclePath fields.
SceneJson path(const std::string& id, SceneJson children, SceneJson fields = SceneJson::object()) {
    SceneJson component = {{"type", "VehiclePath"}};
    for (auto it = fields.begin(); it != fields.end(); ++it) component[it.key()] = it.value();
    // The array is spelled out because a braced list with a single element can be taken for the
    // element itself, which would leave `components` an object.
    return {{"id", id}, {"name", id}, {"components", SceneJson::array({component})}, {"children", children}};
}

// `node` holds extra fields for the Node component, such as the outer links. An empty name leaves
// the key out altogether, so the pass also meets waypoints that were never named.
SceneJson waypoint(const std::string& id, const std::string& name, SceneJson node = SceneJson::object()) {
    SceneJson component = {{"type", "Node"}};
    for (auto it = node.begin(); it != node.end(); ++it) component[it.key()] = it.value();
    SceneJson out = {{"id", id}};
    if (!name.empty()) out["name"] = name;
    out["components"] = SceneJson::array({component});
    return out;
}

// "w<i>" and "#w<i>", appended: GCC 12 warns (-Wrestrict, falsely) about "w" + a temporary text.
std::string waypointName(std::size_t i) {
    std::string id = "w";
    id += std::to_string(i);
    return id;
}
std::string waypointRef(std::size_t i) {
    std::string ref = "#";
    ref += waypointName(i);
    return ref;
}

// The children of the first object carrying VehiclePath, as written after the pass.
const SceneJson& childrenOf(const SceneJson& document, std::size_t index = 0) {
    // `index` counts all the document's objects, not just paths. Reading through a const document
    // cannot create a missing key, so the object picked must have `children`.
    return document["objects"][index]["children"];
}

// Throws when there is no Node, so a waypoint the pass failed to equip fails its test with a
// reason. The result points into `child` and lasts only as long as the document is left unchanged.
const SceneJson& nodeOf(const SceneJson& child) {
    for (const SceneJson& c : child["components"])
        if (c["type"] == "Node") return c;
    throw std::runtime_error("no Node");
}

// A file that cannot be opened reads as an empty string, which then fails the comparison with the
// expected text.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The naming, flag and link invariants after the pass, over paths of different shapes.
TEST(LinkPaths, NamesFlagsAndLinksEveryWaypointInChildOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> names;  // as the author left them
    };
    const Case cases[] = {
        {"one waypoint", {"1"}},
        {"three waypoints", {"1", "2", "3"}},
        {"wrong names", {"a", "7", ""}},
        {"names out of order", {"3", "1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneJson children = SceneJson::array();
        const std::size_t n = c.names.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Just the two outer links are given; the inner ones must come from the pass. With one
            // waypoint both conditions hold, so it carries "#in" and "#out" together.
            SceneJson node = SceneJson::object();
            if (i == 0) node["previousNode"] = "#in";
            if (i + 1 == n) node["nextNode"] = "#out";
            children.push_back(waypoint(waypointName(i), c.names[i], node));
        }
        SceneJson doc = {{"objects",
                          {path("Road", children, {{"pathColor", {0.2, 0.4, 0.6, 1.0}}}), junction("in"),
                           junction("out")}}};
        const author::LinkResult result = author::linkPaths(doc);
        EXPECT_TRUE(result.brokenEnds.empty()) << result.brokenEnds.front();
        EXPECT_EQ(result.paths, 1);
        EXPECT_EQ(result.waypoints, static_cast<int>(n));
        const SceneJson& out = childrenOf(doc);
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            const SceneJson& node = nodeOf(out[i]);
            // The position among the children decides, not the old name: "3", "1", "2" become "1",
            // "2", "3" without any waypoint moving.
            EXPECT_EQ(out[i]["name"], std::to_string(i + 1));
            EXPECT_EQ(out[i]["id"], waypointName(i)) << "ids never change";
            EXPECT_EQ(node["firistNode"], i == 0);
            EXPECT_EQ(node["lastNode"], i > 0 && i + 1 == n) << "a one-waypoint path is first and not last";
            EXPECT_EQ(node["parentPath"], "Road");
            EXPECT_EQ(node["nodeColor"], SceneJson::array({0.2, 0.4, 0.6, 1.0}));
            // Of three waypoints the middle one, w1, must get "#w0" and "#w2", while w0 and w2
            // keep "#in" and "#out".
            EXPECT_EQ(node["previousNode"], i == 0 ? "#in" : waypointRef(i - 1));
            EXPECT_EQ(node["nextNode"], i + 1 == n ? "#out" : waypointRef(i + 1));
        }
    }
}

// The path has no id, the first and third waypoints have none either, and the second lacks a Node.
// Made-up ids are the path's name in lower case with the space as an underscore, plus the
// waypoint's number. That number counts all the waypoints, so the third is side_road_3 although
// "kept" used no generated id.
TEST(LinkPaths, AddsNodesAndIdsWhereMissing) {
    SceneJson doc = SceneJson::parse(R"({"objects": [
        {"name": "Side Road", "components": [{"type": "VehiclePath"}], "children": [
            {"name": "x", "components": [{"type": "Node", "previousNode": "#j"}]},
            {"id": "kept", "name": "y", "components": [{"type": "BoxCollider"}]},
            {"components": [{"type": "Node", "nextNode": "#j"}]}]},
        {"id": "j", "name": "J", "components": [{"type": "WaysControl"}]}
    ]})");
    const author::LinkResult result = author::linkPaths(doc);
    EXPECT_TRUE(result.brokenEnds.empty()) << result.brokenEnds.front();
    const SceneJson& out = childrenOf(doc);
    EXPECT_EQ(out[0]["id"], "side_road_1") << "an id-less path lends its name to the ids";
    EXPECT_EQ(out[1]["id"], "kept");
    EXPECT_EQ(out[2]["id"], "side_road_3");
    EXPECT_EQ(out[0].begin().key(), "id") << "an added id comes first";
    EXPECT_EQ(out[2]["name"], "3");
    EXPECT_EQ(nodeOf(out[1])["previousNode"], "#side_road_1");
    EXPECT_EQ(nodeOf(out[1])["nextNode"], "#side_road_3");
    EXPECT_EQ(out[1]["components"][0]["type"], "BoxCollider") << "a Node is added after what is there";
    EXPECT_EQ(nodeOf(out[0])["nodeColor"], SceneJson::array({1.0, 0.5, 0.0, 1.0}))
        << "the default path colour";
    EXPECT_EQ(nodeOf(out[0])["parentPath"], "Side Road");
    EXPECT_EQ(result.nodesAdded, 1);
    EXPECT_EQ(result.idsAdded, 2);
}

// A child can be nested in its parent or stand elsewhere and name it through `parent`. The pass
// must number both kinds by their place in the file, or its links would disagree with the order in
// the loaded scene. Here "first" stands before the path itself and becomes 1, "nested" 2 and
// "last" 3.
TEST(LinkPaths, ChildrenByParentReferenceComeInFileOrderLikeTheLoaderAttachesThem) {
    SceneJson doc = SceneJson::parse(R"({"objects": [
        {"id": "first", "parent": "#p", "components": [{"type": "Node", "previousNode": "#j"}]},
        {"id": "p", "name": "P", "components": [{"type": "VehiclePath"}], "children": [
            {"id": "nested"},
            {"id": "elsewhere", "parent": "#j"}]},
        {"id": "last", "parent": "#p", "components": [{"type": "Node", "nextNode": "#j"}]},
        {"id": "j", "name": "J", "components": [{"type": "WaysControl"}]}
    ]})");
    const author::LinkResult result = author::linkPaths(doc);
    EXPECT_TRUE(result.brokenEnds.empty()) << result.brokenEnds.front();
    EXPECT_EQ(result.waypoints, 3);
    EXPECT_EQ(doc["objects"][0]["name"], "1");
    EXPECT_EQ(childrenOf(doc, 1)[0]["name"], "2");
    // An explicit `parent` wins over nesting: this one hangs below the junction, so it is neither
    // renamed nor counted.
    EXPECT_FALSE(childrenOf(doc, 1)[1].contains("name")) << "a child placed elsewhere is not a waypoint";
    EXPECT_EQ(doc["objects"][2]["name"], "3");
    EXPECT_EQ(nodeOf(childrenOf(doc, 1)[0])["nextNode"], "#last");
}

// The ids already in use are those of the whole document, not just of the path. The first waypoint
// would be p_1, which an unrelated object later in the file has, so a further suffix makes it
// p_1_2. The second finds p_2 free.
TEST(LinkPaths, GeneratedIdsNeverCollideWithExistingOnes) {
    SceneJson doc = SceneJson::parse(R"({"objects": [
        {"id": "p", "name": "P", "components": [{"type": "VehiclePath"}], "children": [{"name": "a"}, {"name": "b"}]},
        {"id": "p_1", "name": "Elsewhere"}
    ]})");
    // The result is ignored: these waypoints have no outer links, so the path's ends are broken,
    // but ids are handed out all the same.
    author::linkPaths(doc);
    EXPECT_EQ(childrenOf(doc)[0]["id"], "p_1_2");
    EXPECT_EQ(childrenOf(doc)[1]["id"], "p_2");
}

TEST(LinkPaths, ReorderedWaypointsAreRelinkedAndOnlyTheOuterEndsKept) {
    // "1" was the first and "3" the last; the author moved "3" to the front. Its old nextNode (the
    // junction) is an inside link now, and the new last waypoint keeps what it had: its old link
    // to waypoint 3, which no longer leads to a junction.
    SceneJson doc = {{"objects",
                      {path("P", {waypoint("c", "3", {{"previousNode", "#w2"}, {"nextNode", "#end"}}),
                                  waypoint("a", "1", {{"previousNode", "#start"}, {"nextNode", "#b"}}),
                                  waypoint("b", "2", {{"previousNode", "#a"}, {"nextNode", "#c"}})}),
                       junction("start"), junction("end")}}};
    // The children now run c, a, b. Inside links are overwritten, so c's "#end" becomes "#a", but
    // the outer two are left as written even when wrong, because the pass cannot know which
    // junction was meant. The two reports differ in kind: "#w2" matches no object, while "#c"
    // exists but is a waypoint.
    const author::LinkResult result = author::linkPaths(doc);
    const SceneJson& out = childrenOf(doc);
    EXPECT_EQ(out[0]["id"], "c");
    EXPECT_EQ(nodeOf(out[0])["nextNode"], "#a");
    EXPECT_EQ(nodeOf(out[0])["previousNode"], "#w2") << "the first waypoint's previousNode is the author's";
    EXPECT_EQ(nodeOf(out[2])["nextNode"], "#c") << "the last waypoint's nextNode is the author's";
    // Fatal, because the lines below index both entries. The messages give the new number as the
    // name, with the unchanged id to find the waypoint by.
    ASSERT_EQ(result.brokenEnds.size(), 2u);
    EXPECT_EQ(result.brokenEnds[0],
              "path \"P\" (#P): waypoint \"1\" (#c) previousNode '#w2' points at no object");
    EXPECT_EQ(result.brokenEnds[1],
              "path \"P\" (#P): waypoint \"3\" (#b) nextNode '#c' is not a junction (no WaysControl)");
}

// Covers an end that is absent, a path without waypoints, which gets one line instead of two for
// its ends, and a link that is a number instead of text. The valid "#j" at the other end of the
// last path must produce nothing.
TEST(LinkPaths, ReportsEveryBrokenEnd) {
    SceneJson doc = {
        {"objects",
         {path("NoEnds", {waypoint("a", "1"), waypoint("b", "2")}), path("Empty", SceneJson::array()),
          path("NotAReference", {waypoint("c", "1", {{"previousNode", 3}, {"nextNode", "#j"}})}),
          junction("j")}}};
    const author::LinkResult result = author::linkPaths(doc);
    const std::vector<std::string> expected = {
        "path \"NoEnds\" (#NoEnds): waypoint \"1\" (#a) has no previousNode",
        "path \"NoEnds\" (#NoEnds): waypoint \"2\" (#b) has no nextNode",
        "path \"Empty\" (#Empty) has no waypoints",
        "path \"NotAReference\" (#NotAReference): waypoint \"1\" (#c) has a previousNode that is not a "
        "reference "
        "like \"#id\"",
    };
    // Comparing the whole list also fixes the order, by path and then first end before last, and
    // rules out extra reports.
    EXPECT_EQ(result.brokenEnds, expected);
}

// Renaming has to come first because linking copies the path's name into `parentPath`. In the
// other order the waypoint would keep "old", a name no path has any more.
TEST(LinkPaths, SortAidsRenameChildrenBeforeThePathsAreLinked) {
    SceneJson doc = SceneJson::parse(R"({"objects": [
        {"id": "roads", "name": "Roads", "components": [{"type": "SortPaths"}], "children": [
            {"id": "p", "name": "old", "components": [{"type": "VehiclePath"}], "children": [{"id": "w"}]},
            {"id": "q", "name": "Path-2"}]},
        {"id": "ways", "name": "Ways", "components": [{"type": "SortWays"}], "children": [
            {"id": "j1", "name": "x", "components": [{"type": "WaysControl"}]}]}
    ]})");
    const author::LinkResult result = author::linkPaths(doc);
    EXPECT_EQ(doc["objects"][0]["children"][0]["name"], "Path-1");
    EXPECT_EQ(doc["objects"][0]["children"][1]["name"], "Path-2");
    EXPECT_EQ(doc["objects"][1]["children"][0]["name"], "Way-1");
    EXPECT_EQ(nodeOf(doc["objects"][0]["children"][0]["children"][0])["parentPath"], "Path-1");
    // "Path-2" already had its proper name, so it does not count as renamed.
    EXPECT_EQ(result.renamed, 3) << "old -> Path-1, x -> Way-1, w -> 1";
}

// Running the pass again must be harmless, since authors run it after every edit. The document
// mixes what the pass has to handle: wrong and missing names, a missing id, a waypoint without a
// Node and a colour given as text.
TEST(LinkPaths, SecondRunChangesNothingAndTheResultLoadsWithItsInvariants) {
    SceneJson doc = SceneJson::parse(R"({"objects": [
        {"id": "J1", "name": "Way-1", "components": [{"type": "WaysControl", "way1": "#a"}]},
        {"id": "J2", "name": "Way-2", "position": [30, 0, 0], "components": [{"type": "WaysControl", "way1": "#c"}]},
        {"id": "P", "name": "Path-1", "components": [{"type": "VehiclePath", "pathColor": "#3080ff"}], "children": [
            {"id": "a", "name": "z", "position": [5, 0, 0], "components": [{"type": "SphereCollider", "isTrigger": true},
                {"type": "Node", "previousNode": "#J1", "widthDistance": 3.5}]},
            {"name": "y", "position": [15, 0, 0], "components": [{"type": "SphereCollider", "isTrigger": true}]},
            {"id": "c", "position": [25, 0, 0], "components": [{"type": "SphereCollider", "isTrigger": true},
                {"type": "Node", "nextNode": "#J2"}]}]}
    ]})");
    ASSERT_TRUE(author::linkPaths(doc).brokenEnds.empty());
    const std::string once = author::sceneText(doc);
    // The second run works on the document the first one left in memory; the texts are compared,
    // so a change in key order would show too.
    author::linkPaths(doc);
    EXPECT_EQ(author::sceneText(doc), once);
    // The 14 characters are the brace, the line break, one space, the quoted key of nine, the
    // colon and a space.
    EXPECT_EQ(once.substr(0, 14), "{\n \"objects\": ") << "one-space indent";
    // Node keys in declaration order, whatever the author wrote.
    const SceneJson& node = nodeOf(childrenOf(doc, 2)[0]);
    // The author wrote previousNode and then widthDistance; nextNode, added by the pass, must land
    // between them and not at the end.
    std::vector<std::string> keys;
    for (auto it = node.begin(); it != node.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> expected = {"type",      "previousNode", "nextNode",   "widthDistance",
                                               "nodeColor", "parentPath",   "firistNode", "lastNode"};
    EXPECT_EQ(keys, expected);

    SceneTestContext ctx;
    // Parsed again from the text, so the loader gets what a written file would hold and not the
    // document in memory.
    ctx.loadJson(nlohmann::json::parse(once));
    const NetworkSummary summary = checkRoadNetwork(ctx.scene());
    EXPECT_TRUE(summary.problems.empty()) << summary.problems.front();
    EXPECT_EQ(summary.waypoints, 3);
}

// All four texts are valid JSON, so the parse succeeds and the refusal must come from the pass: a
// list at the top, `objects` that is no list, an entry that is no object, and `components` that is
// a number.
TEST(LinkPaths, MalformedDocumentsAreRefusedWithTheReason) {
    for (const char* text : {R"([1, 2])", R"({"objects": {"id": "x"}})", R"({"objects": [3]})",
                             R"({"objects": [{"id": "p", "components": 4, "children": []}]})"}) {
        SCOPED_TRACE(text);
        SceneJson doc = SceneJson::parse(text);
        EXPECT_THROW(author::linkPaths(doc), author::LinkPathsError);
    }
}

// The exit code tells scripts what happened: 0 when all ends reach a junction, 1 when some are
// broken, 2 when the file cannot be read or the command line is wrong. The file is rewritten for 0
// and 1 and left untouched for 2.
TEST(LinkPathsCommand, WritesTheFileBackAndExitsByWhatItFound) {
    TempDir dir;
    // The junction at the far end lives in an included file.
    dir.write("parts/Ways.json",
              R"({"objects": [{"id": "far", "name": "Way-2", "components": [{"type": "WaysControl"}]}]})");
    const auto clean = dir.write("Clean.json", R"({"include": ["parts/Ways.json"], "objects": [
        {"id": "near", "name": "Way-1", "components": [{"type": "WaysControl"}]},
        {"id": "p", "name": "Path-1", "components": [{"type": "VehiclePath"}], "children": [
            {"id": "a", "components": [{"type": "Node", "previousNode": "#near"}]},
            {"id": "b", "components": [{"type": "Node", "nextNode": "#far"}]}]}]})");
    const auto broken = dir.write("Broken.json", R"({"objects": [
        {"id": "p", "name": "Path-1", "components": [{"type": "VehiclePath"}], "children": [{"id": "a"}]}]})");
    const auto bad = dir.write("Bad.json", "{\"objects\": [");
    const auto plain = dir.write("Plain.json", "{\"objects\":   []}");
    const std::string tool = std::string(VANTREL_AUTHOR) + " link-paths ";

    // Success here also shows that includes are followed: "#far" exists only in parts/Ways.json,
    // so without them this end would be reported as broken.
    CommandResult run = runCommand(tool + clean.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string written = readText(clean);
    // Five spaces are five levels at one space each: document, objects, path, children, waypoint.
    // The added name follows the id directly.
    EXPECT_NE(written.find("\n     \"id\": \"a\",\n     \"name\": \"1\","), std::string::npos) << written;
    EXPECT_EQ(runCommand(tool + clean.string()).exitCode, 0);
    EXPECT_EQ(readText(clean), written) << "a second run writes the same bytes";

    run = runCommand(tool + broken.string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(
        run.output.find(broken.string() + ": path \"Path-1\" (#p): waypoint \"1\" (#a) has no previousNode"),
        std::string::npos)
        << run.output;
    EXPECT_NE(readText(broken).find("\"firistNode\": true"), std::string::npos) << "linked all the same";

    EXPECT_EQ(runCommand(tool + plain.string()).exitCode, 0);
    EXPECT_EQ(readText(plain), "{\n \"objects\": []\n}\n") << "written in the pass's own layout";

    run = runCommand(tool + bad.string());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(readText(bad), "{\"objects\": [") << "a file that cannot be read is left alone";
    // A missing file, no command at all and an unknown command all count as misuse, the same as
    // unreadable JSON.
    EXPECT_EQ(runCommand(tool + (dir.path() / "Missing.json").string()).exitCode, 2);
    EXPECT_EQ(runCommand(std::string(VANTREL_AUTHOR)).exitCode, 2);
    EXPECT_EQ(runCommand(std::string(VANTREL_AUTHOR) + " sort " + clean.string()).exitCode, 2);
}

// linkPathsUnder takes one object instead of a document with `objects`, so a generator can link
// its network before placing it in a scene. Paths and junctions are both found below that root,
// and references between them resolve there. Plain nlohmann::json sorts its keys, so the values
// are checked here and not their order.
TEST(LinkPaths, GeneratorsCanLinkTheNetworkObjectTheyBuilt) {
    // A generator's "RoadNetwork" root as plain JSON, paths and junctions below it.
    nlohmann::json root = nlohmann::json::parse(R"({"id": "roadNetwork", "name": "RoadNetwork", "children": [
        {"id": "path_1", "name": "Path-1", "components": [{"type": "VehiclePath"}], "children": [
            {"id": "wp_1_1", "components": [{"type": "Node", "previousNode": "#junction_0_0"}]},
            {"id": "wp_1_2", "components": [{"type": "Node", "nextNode": "#junction_0_1"}]}]},
        {"id": "junction_0_0", "name": "Way-1", "components": [{"type": "WaysControl", "way1": "#wp_1_1"}]},
        {"id": "junction_0_1", "name": "Way-2", "components": [{"type": "WaysControl", "way1": "#wp_1_2"}]}]})");
    const author::LinkResult result = author::linkPathsUnder(root);
    EXPECT_TRUE(result.brokenEnds.empty()) << result.brokenEnds.front();
    const nlohmann::json& second = root["children"][0]["children"][1];
    EXPECT_EQ(second["name"], "2");
    EXPECT_EQ(second["components"][0]["previousNode"], "#wp_1_1");
    EXPECT_EQ(second["components"][0]["lastNode"], true);
    EXPECT_EQ(root["id"], "roadNetwork");
}
