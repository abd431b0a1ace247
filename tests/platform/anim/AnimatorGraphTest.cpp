/*
 * Checks how an animator graph is parsed from JSON, how its blends turn parameter values into clip
 * weights, and how bad input is refused. The document from riderGraph is the common starting
 * point: it is parsed as it stands, patched so that one thing breaks, or written to disk and
 * loaded through Assets. Blending is tested at two levels, through a whole state's tree with
 * values and weightsOf, and directly on the static blend1D and blend2D functions. For refusals the
 * error text is searched for the file's name and for words that tell the fault.
 */
#include "platform/anim/AnimatorGraph.h"
#include "platform/core/Assets.h"

#include "AnimatorFixture.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace animfix;

namespace {

// The shape of a shipped graph: a nested 1D blend, a 2D blend, transitions on a bool, an Any-state
// transition on floats, and the four limbs.
json riderGraph() {
    // The order of the lists matters to the tests, which index states and transitions by position:
    // Air is state 0 and Ride is state 1. The entry is deliberately not the first state, and the
    // outer blend's thresholds run 1, -1, 0, so that neither a default entry nor an unsorted blend
    // would pass.
    return json::parse(R"({
      "parameters": [{"name": "speed", "type": "float", "default": 0},
                     {"name": "right", "type": "float"},
                     {"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"},
                     {"name": "grounded", "type": "bool", "default": true},
                     {"name": "Jump", "type": "trigger"}],
      "ik": {"LeftHand": ["UpperArm.L", "LowerArm.L", "Hand.L"],
             "RightFoot": ["UpperLeg.R", "LowerLeg.R", "Foot.R"]},
      "entry": "Ride",
      "states": [
        {"name": "Air", "clip": "Airborne", "loop": false, "speedParameter": "speed"},
        {"name": "Ride", "speed": 1.5, "blend": {"parameter": "right", "children": [
            {"threshold": 1, "clip": "LeanRight"},
            {"threshold": -1, "clip": "LeanLeft"},
            {"threshold": 0, "blend": {"parameter": "speed", "children": [
                {"threshold": -10, "clip": "Reverse"}, {"threshold": 0, "clip": "Ride"},
                {"threshold": 100, "clip": "RideFast"}]}}]}},
        {"name": "Grounded2D", "blend": {"parameters": ["Turn", "Forward"], "children": [
            {"position": [0, 0], "clip": "Idle"}, {"position": [0, 0.5], "clip": "Walk"},
            {"position": [0, 1], "clip": "Run"}, {"position": [-1, 0.5], "clip": "TurnLeft"},
            {"position": [1, 0.5], "clip": "TurnRight"}]}}],
      "transitions": [
        {"from": "Ride", "to": "Air", "duration": 0.15, "conditions": [{"parameter": "grounded", "is": false}]},
        {"from": "Any", "to": "Grounded2D", "duration": 0.1, "exitTime": 0.5,
         "conditions": [{"parameter": "Forward", "greater": 0.5}, {"parameter": "Turn", "less": -0.2},
                        {"parameter": "Jump"}]}]
    })");
}

// Builds one value per parameter, in the graph's own order: the declared defaults first, then the
// overrides in `set`. The result of findParameter is used as an index unchecked, so a name in
// `set` must exist in the graph.
std::vector<float> values(const AnimatorGraph& g, std::initializer_list<std::pair<const char*, float>> set) {
    std::vector<float> v;
    for (const AnimatorGraph::Parameter& p : g.parameters) v.push_back(p.value);
    for (const auto& [name, value] : set) v[static_cast<std::size_t>(g.findParameter(name))] = value;
    return v;
}

// Clip name -> weight of a state's tree.
std::map<std::string, float> weightsOf(const AnimatorGraph& g, const std::string& state,
                                       const std::vector<float>& v) {
    std::vector<std::pair<int, float>> out;
    // The state's tree is walked with a starting weight of 1, which nested blends then share out,
    // so the weights that come back are the final ones. Each pair holds an index into g.motions
    // and its weight.
    g.clipWeights(g.states[static_cast<std::size_t>(g.findState(state))].motion, v, 1.0f, out);
    std::map<std::string, float> byName;
    // Weights are added up because two motions of one tree may name the same clip. A clip that
    // clipWeights did not report gets no entry in the map.
    for (const auto& [motion, w] : out) byName[g.motions[static_cast<std::size_t>(motion)].clip] += w;
    return byName;
}

TEST(AnimatorGraph, ReadsStatesBlendsTransitionsAndLimbs) {
    const auto g = graphOf(riderGraph());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->states[static_cast<std::size_t>(g->entry)].name, "Ride");
    // States keep the order of the document, so index 0 is Air although the entry is Ride.
    const AnimatorGraph::State& air = g->states[0];
    EXPECT_FALSE(air.loop);
    EXPECT_EQ(air.speedParameter, g->findParameter("speed"));
    EXPECT_FLOAT_EQ(g->states[1].speed, 1.5f);
    // Values of every type are kept as floats, so a bool that defaults to true reads 1.
    EXPECT_EQ(g->parameters[static_cast<std::size_t>(g->findParameter("grounded"))].value, 1.0f);

    ASSERT_EQ(g->transitions.size(), 2u);
    const AnimatorGraph::Transition& any = g->transitions[1];
    // "Any" is not looked up among the states; it becomes the marker kAnyState in place of a state
    // index.
    EXPECT_EQ(any.from, AnimatorGraph::kAnyState);
    EXPECT_FLOAT_EQ(any.exitTime, 0.5f);
    ASSERT_EQ(any.conditions.size(), 3u);
    EXPECT_EQ(any.conditions[0].test, AnimatorGraph::Condition::Test::Greater);
    EXPECT_EQ(any.conditions[1].test, AnimatorGraph::Condition::Test::Less);
    // A condition that gives only the parameter, with no "is", "greater" or "less", tests a
    // trigger.
    EXPECT_EQ(any.conditions[2].test, AnimatorGraph::Condition::Test::Trigger);
    // A negative exit time stands for none, so code that reads the field must check the sign
    // first.
    EXPECT_LT(g->transitions[0].exitTime, 0) << "no exit time unless given";

    EXPECT_TRUE(g->ik[2].present);  // LeftHand
    EXPECT_EQ(g->ik[2].joints[1], "LowerArm.L");
    EXPECT_TRUE(g->ik[1].present);  // RightFoot
    EXPECT_FALSE(g->ik[0].present);

    // The outer blend's children were listed out of order; they blend by threshold all the same.
    auto w = weightsOf(*g, "Ride", values(*g, {{"right", 0.5f}, {"speed", 50}}));
    // right = 0.5 lies half-way between the thresholds 0 and 1, so LeanRight gets 0.5 and the
    // nested blend gets 0.5. speed = 50 lies half-way between 0 and 100, which splits that nested
    // half into 0.25 for Ride and 0.25 for RideFast.
    EXPECT_NEAR(w["LeanRight"], 0.5f, 1e-6f);
    EXPECT_NEAR(w["Ride"], 0.25f, 1e-6f);
    EXPECT_NEAR(w["RideFast"], 0.25f, 1e-6f);
    // Clips with no share have to be left out, not listed with weight 0. This uses count because
    // w["LeanLeft"] would itself insert an entry.
    EXPECT_EQ(w.count("LeanLeft"), 0u);
}

TEST(AnimatorGraph, OneDimensionalBlendIsLinearBetweenNeighboursAndClamped) {
    const std::vector<float> thresholds{-10, 0, 100};
    struct Case {
        float x;
        std::vector<float> weights;
    };
    // At x = 25, a quarter of the way from 0 to 100, the upper child gets 0.25 and the lower 0.75.
    // Beyond either end the nearest child takes everything, and NaN, which compares false with
    // every threshold, must fall to the first child.
    const Case cases[] = {
        {-50, {1, 0, 0}},        {-10, {1, 0, 0}}, {-5, {0.5f, 0.5f, 0}}, {0, {0, 1, 0}},
        {25, {0, 0.75f, 0.25f}}, {100, {0, 0, 1}}, {1e9f, {0, 0, 1}},     {std::nanf(""), {1, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        std::vector<float> w;
        AnimatorGraph::blend1D(thresholds, k.x, w);
        ASSERT_EQ(w.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(w[i], k.weights[i], 1e-6f);
    }
    // Two children at one threshold: no division by zero, still a sum of 1.
    std::vector<float> w;
    // x sits exactly on the doubled threshold. Only the sum is checked, so how the two equal
    // children share the weight is left open.
    AnimatorGraph::blend1D({0, 1, 1, 2}, 1.0f, w);
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0f), 1.0f, 1e-6f);
}

TEST(AnimatorGraph, TwoDimensionalBlendIsExactAtChildrenAndSumsToOne) {
    // The same positions as in the Grounded2D state: 0 Idle, 1 Walk, 2 Run, 3 TurnLeft, 4
    // TurnRight. The indices used below follow this order.
    const std::vector<Vec2> at{{0, 0}, {0, 0.5f}, {0, 1}, {-1, 0.5f}, {1, 0.5f}};
    for (std::size_t i = 0; i < at.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<float> w;
        AnimatorGraph::blend2D(at, at[i], w);
        for (std::size_t j = 0; j < at.size(); ++j) EXPECT_NEAR(w[j], i == j ? 1.0f : 0.0f, 1e-6f);
    }
    // A mix of points between the children and points far outside them, such as (-7, 8); the
    // weights must sum to 1 in both cases.
    const Vec2 points[] = {{0, 0.75f}, {0.5f, 0.5f}, {-0.3f, 0.2f}, {0.9f, 0.9f},
                           {3, -2},    {-7, 8},      {0.2f, 0.5f}};
    for (const Vec2& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        std::vector<float> w;
        AnimatorGraph::blend2D(at, p, w);
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0f), 1.0f, 1e-5f);
        for (float x : w) EXPECT_GE(x, 0.0f);
    }
    // Half-way between Walk and Run only those two play, evenly.
    std::vector<float> w;
    AnimatorGraph::blend2D(at, {0, 0.75f}, w);
    // The point (0, 0.75) is midway between (0, 0.5) and (0, 1). As weights are not negative and
    // sum to 1, two halves leave nothing for the other three.
    EXPECT_NEAR(w[1], 0.5f, 1e-5f);
    EXPECT_NEAR(w[2], 0.5f, 1e-5f);
    // Mirrored points give mirrored weights.
    std::vector<float> left, right;
    AnimatorGraph::blend2D(at, {-0.4f, 0.6f}, left);
    AnimatorGraph::blend2D(at, {0.4f, 0.6f}, right);
    // Flipping the sign of x swaps TurnLeft and TurnRight, so index 3 on one side is compared with
    // index 4 on the other.
    EXPECT_NEAR(left[3], right[4], 1e-5f);
    EXPECT_GT(left[3], left[4]);
    // One child, or two at the same place, still play.
    AnimatorGraph::blend2D({{1, 1}}, {5, 5}, w);
    EXPECT_FLOAT_EQ(w[0], 1.0f);
    // Coinciding children are at distance 0 from each other, so a division by that distance would
    // give NaN and fail the sum below.
    AnimatorGraph::blend2D({{1, 1}, {1, 1}}, {0, 0}, w);
    EXPECT_NEAR(w[0] + w[1], 1.0f, 1e-6f);
}

TEST(AnimatorGraph, RefusesUnknownNamesAndBadShapesNamingTheFileAndTheName) {
    struct Case {
        const char* what;
        const char* patch;  // JSON merge patch on the rider graph
        const char* expected;
    };
    // A merge patch replaces arrays whole but merges objects. A patch of "transitions" or "states"
    // therefore drops the rider's own list, while the "LeftElbow" patch adds a limb beside the two
    // that are there.
    const Case cases[] = {
        {"condition",
         R"({"transitions": [{"from": "Ride", "to": "Air", "conditions": [{"parameter": "grounds", "is": true}]}]})",
         "unknown parameter \"grounds\""},
        {"blend",
         R"({"states": [{"name": "S", "blend": {"parameter": "sped", "children": [{"threshold": 0, "clip": "A"}]}}]})",
         "unknown parameter \"sped\""},
        {"2D blend",
         R"({"states": [{"name": "S", "blend": {"parameters": ["Turn", "Fwd"], "children": [{"position": [0, 0], "clip": "A"}]}}]})",
         "unknown parameter \"Fwd\""},
        {"speed", R"({"states": [{"name": "S", "clip": "A", "speedParameter": "rate"}]})",
         "unknown parameter \"rate\""},
        {"target state", R"({"transitions": [{"from": "Ride", "to": "Flying"}]})",
         "unknown state \"Flying\""},
        {"source state", R"({"transitions": [{"from": "Riding", "to": "Air"}]})", "unknown state \"Riding\""},
        {"entry", R"({"entry": "Start"})", "unknown state \"Start\""},
        {"bool tested as float",
         R"({"transitions": [{"from": "Ride", "to": "Air", "conditions": [{"parameter": "grounded", "greater": 0}]}]})",
         "\"grounded\""},
        {"blend over a bool",
         R"({"states": [{"name": "S", "blend": {"parameter": "grounded", "children": [{"threshold": 0, "clip": "A"}]}}]})",
         "\"grounded\" is not a float"},
        {"clip and blend", R"({"states": [{"name": "S"}]})", "needs either \"clip\" or \"blend\""},
        {"no states", R"({"states": []})", "at least one state"},
        {"twice", R"({"states": [{"name": "S", "clip": "A"}, {"name": "S", "clip": "B"}]})",
         "two states are named \"S\""},
        {"limb", R"({"ik": {"LeftElbow": ["A", "B", "C"]}})", "LeftElbow"},
        {"limb length", R"({"ik": {"LeftHand": ["A", "B"]}})", "three joint names"},
        {"type", R"({"parameters": [{"name": "x", "type": "int"}]})", "unknown type \"int\""},
        {"number", R"({"states": [{"name": "S", "clip": "A", "speed": "fast"}]})",
         "states[0].speed: must be a number"},
        {"negative fade", R"({"transitions": [{"from": "Ride", "to": "Air", "duration": -1}]})",
         "must not be negative"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        json doc = riderGraph();
        doc.merge_patch(json::parse(k.patch));
        // Patches that leave fewer than two states have removed Ride and Air, so the entry and
        // transitions naming them must go too, or an unknown state could be reported instead of
        // the fault under test. The comma puts both erasures under the if.
        if (doc["states"].size() < 2) doc.erase("entry"), doc.erase("transitions");
        std::string error;
        EXPECT_FALSE(AnimatorGraph::parse(doc, "assets/characters/Test.anim.json", error));
        EXPECT_NE(error.find("assets/characters/Test.anim.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(k.expected), std::string::npos) << error;
    }
}

TEST(AnimatorGraph, ChecksClipsAndLimbJointsAgainstTheModel) {
    // There is no "entry" here, and graphOf expects the document to parse without one. The joint
    // names must match those given to the skeleton in rigModel.
    json doc = {{"states", {{{"name", "A"}, {"clip", "Walk"}}}},
                {"ik", {{"LeftFoot", {"UpperLeg.L", "LowerLeg.L", "Foot.L"}}}}};
    auto model = rigModel({markerClip("Walk", 1)});
    // An empty string means that the graph fits the model; otherwise the string describes the
    // problem.
    EXPECT_EQ(graphOf(doc)->checkModel(*model, "characters/X.glb"), "");

    doc["states"][0]["clip"] = "Walking";
    std::string problem = graphOf(doc)->checkModel(*model, "characters/X.glb");
    EXPECT_NE(problem.find("test.anim.json: unknown clip \"Walking\""), std::string::npos) << problem;
    EXPECT_NE(problem.find("characters/X.glb"), std::string::npos) << problem;

    // The clip is put right again before the joint is broken, so that the joint is the only thing
    // left to complain about.
    doc["states"][0]["clip"] = "Walk";
    doc["ik"]["LeftFoot"][2] = "Toe.L";
    problem = graphOf(doc)->checkModel(*model, "characters/X.glb");
    EXPECT_NE(problem.find("unknown joint \"Toe.L\""), std::string::npos) << problem;
}

TEST(AnimatorGraph, LoadsFilesThroughTheAssetsAndNamesBadJson) {
    TempDir dir;
    dir.write("characters/Good.anim.json", riderGraph().dump());
    // The text is cut off inside the array, so it fails as JSON before any check of the graph's
    // shape.
    dir.write("characters/Bad.anim.json", "{\"states\": [");
    Assets assets(dir.path());
    std::string error;
    const auto good = AnimatorGraph::load(assets, "characters/Good.anim.json", error);
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(good->file, "assets/characters/Good.anim.json");
    // Compares the pointers, not the contents: the second load must hand back the same graph
    // object.
    EXPECT_EQ(AnimatorGraph::load(assets, "characters/Good.anim.json", error), good)
        << "read once and shared";

    EXPECT_FALSE(AnimatorGraph::load(assets, "characters/Bad.anim.json", error));
    EXPECT_NE(error.find("assets/characters/Bad.anim.json"), std::string::npos) << error;
    EXPECT_FALSE(AnimatorGraph::load(assets, "characters/Missing.anim.json", error));
    // `error` still holds text from the previous load, so the check looks for this file's own
    // name, which the earlier message would not contain.
    EXPECT_NE(error.find("assets/characters/Missing.anim.json"), std::string::npos) << error;
    // Valid JSON whose top level is not an object is refused as well.
    EXPECT_FALSE(AnimatorGraph::parse(json::array(), "x.anim.json", error));
}

}  // namespace
