/*
 * Cross-checks the hand-editable character data, a rig and the animation graphs, against the
 * generated models that it drives. The models supply the joint hierarchy and clip names; the JSON
 * files are then walked to see that each name they use resolves. Graphs also go through the
 * animator's own parser, so a graph must both load and fit its model. The helpers return plain
 * maps and sets, which turns most checks into lookups.
 */
#include "ChargenGlb.h"

#include "platform/anim/AnimatorGraph.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace chargen_test;
using nlohmann::json;

namespace {

const fs::path kCharacters = fs::path(VANTREL_ASSETS_DIR) / "characters";

// A missing or malformed file makes the parse throw, which fails the test that asked for it.
json readJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// Joint name to parent name, read from a generated model (its skeleton is checked elsewhere).
std::map<std::string, std::string> skeletonOf(const tinygltf::Model& m) {
    std::map<std::string, std::string> parent;
    // Each joint is entered with an empty parent first, because the next loop uses membership in
    // this map to tell joints from other nodes.
    for (int j : m.skins.at(0).joints) parent[m.nodes[j].name] = "";
    // A link is recorded only when both ends are joints, so a root joint under a plain node keeps
    // its empty parent. Climbing loops rely on that as their stop.
    for (const tinygltf::Node& n : m.nodes)
        for (int c : n.children)
            if (parent.count(m.nodes[c].name) && parent.count(n.name)) parent[m.nodes[c].name] = n.name;
    return parent;
}

tinygltf::Model model(const char* file) {
    tinygltf::Model m;
    std::string error;
    // A failed load is reported here but does not stop the test; the caller still receives the
    // model as it stands.
    EXPECT_TRUE(loadGlb(fs::path(VANTREL_CHARACTER_DIR) / file, m, error)) << error;
    return m;
}

// Every clip a state or blend tree names, and every parameter its blends read.
void collect(const json& node, std::set<std::string>& clips, std::set<std::string>& parameters) {
    if (node.contains("clip")) clips.insert(node["clip"].get<std::string>());
    // A node without a blend is a leaf and ends the recursion.
    if (!node.contains("blend")) return;
    const json& blend = node["blend"];
    // A blend may name one parameter or a list of them; both forms feed the same set.
    if (blend.contains("parameter")) parameters.insert(blend["parameter"].get<std::string>());
    if (blend.contains("parameters"))
        for (const json& p : blend["parameters"]) parameters.insert(p.get<std::string>());
    for (const json& child : blend["children"]) collect(child, clips, parameters);
}

}  // namespace

TEST(ChargenData, TheRigNamesSkeletonJointsAndWeighsLikeAPerson) {
    const tinygltf::Model m = model("Pedestrian1.glb");
    const auto skeleton = skeletonOf(m);
    ASSERT_EQ(skeleton.size(), 21u);
    const json rig = readJson(kCharacters / "Human.rig.json");
    double mass = 0;
    std::set<std::string> rigged;
    for (const json& bone : rig["bones"]) {
        const std::string name = bone["bone"];
        SCOPED_TRACE(name);
        // This must be fatal, since the lookup of the joint's parent further down would throw for
        // an unknown name.
        ASSERT_TRUE(skeleton.count(name)) << "not a joint of the skeleton";
        // The insert doubles as the duplicate check and as the record of bodies listed so far,
        // which the parent checks below depend on.
        EXPECT_TRUE(rigged.insert(name).second) << "rigged twice";
        EXPECT_GT(bone["mass"].get<double>(), 0);
        mass += bone["mass"].get<double>();
        const std::string shape = bone["shape"];
        EXPECT_TRUE(shape == "box" || shape == "capsule" || shape == "sphere");
        if (!bone.contains("parent")) {
            EXPECT_EQ(name, "Hips") << "only the root body has no parent";
            continue;
        }
        // The parent body is the nearest rigged ancestor, already listed.
        const std::string parent = bone["parent"];
        EXPECT_TRUE(rigged.count(parent)) << parent << " is not an earlier body";
        // The climb starts at the joint's parent because the joint itself is already in the rigged
        // set. If A and C are rigged and B between them is not, C climbs past B and must name A.
        // Reaching the empty string means no rigged ancestor, which then fails the comparison.
        std::string up = skeleton.at(name);
        while (!up.empty() && !rigged.count(up)) up = skeleton.at(up);
        EXPECT_EQ(up, parent);
        ASSERT_TRUE(bone.contains("joint"));
        const json& j = bone["joint"];
        EXPECT_LT(j["lowTwist"].get<double>(), j["highTwist"].get<double>());
        // Angles are in degrees, so a magnitude above 180 has no place here.
        for (const char* key : {"lowTwist", "highTwist", "swing1", "swing2"})
            EXPECT_LE(std::abs(j[key].get<double>()), 180.0) << key;
    }
    EXPECT_GE(rigged.size(), 10u);
    EXPECT_GE(mass, 60.0);
    EXPECT_LE(mass, 90.0);
}

namespace {

// Checks one graph against the model it animates.
void checkGraph(const fs::path& file, const tinygltf::Model& m) {
    SCOPED_TRACE(file.filename().string());
    std::set<std::string> modelClips;
    for (const tinygltf::Animation& a : m.animations) modelClips.insert(a.name);
    const auto skeleton = skeletonOf(m);
    const json g = readJson(file);
    std::string error;
    // The parser is given the file name as well, and its error text is shown when it returns null.
    EXPECT_NE(AnimatorGraph::parse(g, file.filename().string(), error), nullptr)
        << "the animator refuses it: " << error;

    std::set<std::string> declared;
    for (const json& p : g["parameters"]) {
        const std::string type = p["type"];
        EXPECT_TRUE(type == "float" || type == "bool" || type == "trigger") << type;
        EXPECT_TRUE(declared.insert(p["name"].get<std::string>()).second) << "declared twice";
    }
    // These sets are filled while walking the states and transitions and compared only afterwards,
    // so the order of entries in the file does not matter.
    std::set<std::string> states, clips, read;
    for (const json& s : g["states"]) {
        EXPECT_TRUE(states.insert(s["name"].get<std::string>()).second) << "two states named " << s["name"];
        // Comparing the two flags for inequality is an exclusive or: it fails when both are
        // present and also when neither is.
        EXPECT_NE(s.contains("clip"), s.contains("blend")) << s["name"] << " has one clip or one blend";
        collect(s, clips, read);
    }
    EXPECT_TRUE(states.count(g["entry"].get<std::string>()));
    for (const std::string& c : clips) EXPECT_TRUE(modelClips.count(c)) << "no clip " << c;
    for (const json& t : g["transitions"]) {
        const std::string from = t["from"], to = t["to"];
        // "Any" is accepted as a source without being a declared state, but not as a target.
        EXPECT_TRUE(from == "Any" || states.count(from)) << from;
        EXPECT_TRUE(states.count(to)) << to;
        for (const json& c : t["conditions"]) read.insert(c["parameter"].get<std::string>());
    }
    // By now the set holds parameters from blends and from transition conditions alike.
    for (const std::string& p : read) EXPECT_TRUE(declared.count(p)) << "undeclared parameter " << p;
    // Each IK chain runs down the skeleton: upper, its child, the end.
    if (!g.contains("ik")) return;
    for (const auto& [goal, chain] : g["ik"].items()) {
        SCOPED_TRACE(goal);
        ASSERT_EQ(chain.size(), 3u);
        // Adjacent entries must be direct parent and child in the skeleton, with no joint between
        // them.
        for (std::size_t i = 1; i < 3; ++i)
            EXPECT_EQ(skeleton.at(chain[i].get<std::string>()), chain[i - 1].get<std::string>());
    }
}

}  // namespace

// Every graph under the characters (the game's and the showcase's) fits the models it is for: the
// rider's graphs the rider, the others every pedestrian look.
TEST(ChargenData, EveryGraphNamesOnlyClipsStatesAndParametersThatExist) {
    const tinygltf::Model rider = model("Rider.glb");
    std::vector<tinygltf::Model> pedestrians;
    // Loaded once up front, since each non-rider graph is checked against all four.
    for (const char* file : {"Pedestrian1.glb", "Pedestrian2.glb", "Pedestrian3.glb", "Pedestrian4.glb"})
        pedestrians.push_back(model(file));
    int graphs = 0;
    for (const auto& e : fs::recursive_directory_iterator(kCharacters)) {
        const std::string name = e.path().filename().string();
        // The suffix is 10 characters long. The length test comes first because a shorter name
        // would make the unsigned subtraction wrap and substr throw.
        if (name.size() < 10 || name.substr(name.size() - 10) != ".anim.json") continue;
        ++graphs;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (name.rfind("Rider", 0) == 0)
            checkGraph(e.path(), rider);
        else
            for (const tinygltf::Model& m : pedestrians) checkGraph(e.path(), m);
    }
    // Guards against a search that finds no graphs and so checks nothing.
    EXPECT_GE(graphs, 2) << "the rider's and the pedestrians' graphs";
    const json pedestrian = readJson(kCharacters / "Pedestrian.anim.json");
    std::set<std::string> names;
    for (const json& p : pedestrian["parameters"]) names.insert(p["name"].get<std::string>());
    // Set equality works both ways: a missing parameter fails, and so does an extra one.
    EXPECT_EQ(names, std::set<std::string>({"Forward", "Turn", "Crouch", "OnGround", "Jump", "JumpLeg"}));
    const json riderGraph = readJson(kCharacters / "Rider.anim.json");
    EXPECT_EQ(riderGraph["ik"].size(), 4u);
    EXPECT_EQ(pedestrian["ik"].size(), 4u);
}

// Every pedestrian look has the same clips, so any of them can use the one graph.
TEST(ChargenData, EveryPedestrianHasTheSameClips) {
    std::set<std::string> first;
    for (const char* file : {"Pedestrian1.glb", "Pedestrian2.glb", "Pedestrian3.glb", "Pedestrian4.glb"}) {
        std::set<std::string> clips;
        // The loop's range reference binds to a member of the returned temporary, which keeps the
        // whole model alive until the loop ends.
        for (const tinygltf::Animation& a : model(file).animations) clips.insert(a.name);
        // The first file with clips becomes the reference for those after it, and its comparison
        // with itself passes trivially.
        if (first.empty()) first = clips;
        EXPECT_EQ(clips, first) << file;
    }
}
