/*
 * Feeds small skinned bars, built in memory as GLB bytes, to GltfModel::parse and checks both what
 * is read and what is refused. The reading tests take the fixture's bytes as they are, with
 * BarOptions, or after editing the JSON document of a GlbBuilder, and compare skins, vertex
 * bindings and channels with literal values. The refusing tests spoil a fresh builder or cut the
 * bytes short, and expect a null model together with a reason. The last test hands a parsed model
 * on to SkinnedModel::build, where the limit on joints applies.
 */
#include "platform/anim/Skeleton.h"
#include "platform/model/GltfModel.h"
#include "support/SkinFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Clears the error first, so that text found in it afterwards comes from this call even when a
// test uses one string for many parses.
std::shared_ptr<const GltfModel> parse(const std::vector<unsigned char>& bytes, std::string& error) {
    error.clear();
    return GltfModel::parse(bytes, error);
}

}  // namespace

TEST(GltfSkin, ReadsTheSkinTheVertexBindingsTheClipAndTheRoots) {
    std::string error;
    auto m = parse(barGlb(), error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->skins.size(), 1u);
    const GltfSkin& skin = m->skins[0];
    EXPECT_EQ(skin.name, "BarSkin");
    // These are node indices. The vertices refer to places in this list instead: slot 0 means node
    // 2 and slot 1 means node 3.
    EXPECT_EQ(skin.joints, (std::vector<int>{2, 3}));
    EXPECT_EQ(skin.skeleton, 2);
    ASSERT_EQ(skin.inverseBindMatrices.size(), 2u);
    // The last column holds the translation. Moving by -1 in y takes a joint standing at height 1
    // back to the origin.
    EXPECT_EQ(skin.inverseBindMatrices[1][3], Vec4(0, -1, 0, 1));  // column major, as written
    EXPECT_EQ(m->nodes[1].skin, 0);
    // -1 stands for no skin. Node 2 is a joint of the skin, which does not make it a node drawn
    // with one.
    EXPECT_EQ(m->nodes[2].skin, -1);
    EXPECT_EQ(m->roots, (std::vector<int>{0}));

    const GltfPrimitive& p = m->meshes[0].primitives[0];
    ASSERT_EQ(p.joints.size(), 20u);
    ASSERT_EQ(p.weights.size(), 20u);
    EXPECT_EQ(p.joints[9], (std::array<std::uint16_t, 4>{0, 1, 0, 0}));
    // Vertex 9 hangs half on each joint, vertex 19 wholly on the second, so swapped or shifted
    // weights would show.
    EXPECT_EQ(p.weights[9], Vec4(0.5f, 0.5f, 0, 0));
    EXPECT_EQ(p.weights[19], Vec4(0, 1, 0, 0));

    ASSERT_EQ(m->animations.size(), 1u);
    const GltfAnimation& bend = m->animations[0];
    EXPECT_EQ(bend.name, "Bend");
    ASSERT_EQ(bend.channels.size(), 1u);
    const GltfChannel& c = bend.channels[0];
    EXPECT_EQ(c.node, 3);
    EXPECT_EQ(c.path, GltfChannel::Path::Rotation);
    EXPECT_EQ(c.interpolation, GltfChannel::Interpolation::Linear);
    EXPECT_EQ(c.times, (std::vector<float>{0, 1}));
    // A quarter turn about z in x, y, z, w order: sin 45° and cos 45° are both 0.7071068.
    EXPECT_NEAR(c.values[1].z, 0.7071068f, 1e-6f);
    EXPECT_NEAR(c.values[1].w, 0.7071068f, 1e-6f);
}

TEST(GltfSkin, ReadsJointsAndWeightsInEveryStoredForm) {
    struct Case {
        int joints, weights;
        float tolerance;
    };
    // The numbers are glTF component types: 5121 unsigned byte, 5123 unsigned short, 5126 float.
    // One half has no exact integer form: as a byte it becomes 127/255 = 0.498 or 128/255 = 0.502,
    // both within the tolerance of 1/255 = 0.0039.
    for (const Case& k : {Case{5121, 5126, 0}, Case{5123, 5126, 0}, Case{5121, 5121, 1 / 255.0f},
                          Case{5123, 5123, 1 / 65535.0f}}) {
        SCOPED_TRACE(testing::Message() << "joints " << k.joints << " weights " << k.weights);
        BarOptions o;
        o.jointType = k.joints;
        o.weightType = k.weights;
        std::string error;
        auto m = parse(barGlb(o), error);
        ASSERT_TRUE(m) << error;
        const GltfPrimitive& p = m->meshes[0].primitives[0];
        EXPECT_EQ(p.joints[19], (std::array<std::uint16_t, 4>{0, 1, 0, 0}));
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(p.weights[9][c], c < 2 ? 0.5f : 0.0f, k.tolerance + 1e-6f);
            // No storage tolerance here: 0 and 1 are the ends of the normalised integer range and
            // come back exact in each form.
            EXPECT_NEAR(p.weights[0][c], c == 0 ? 1.0f : 0.0f, 1e-6f);
        }
    }
}

TEST(GltfSkin, ReadsStepAndCubicKeysAndSkipsMorphWeights) {
    GlbBuilder g = barBuilder();
    // A step sampler moving Root, a cubic one turning Tip (in-tangent, value, out-tangent per key),
    // and morph weights, which move no joint.
    const int times = g.floats({0.0f, 0.5f}, "SCALAR", 1);
    // Two keys of three floats each. The second, (0, 2, 0), is expected further down widened to a
    // Vec4 with w 0.
    const int moves = g.floats({0, 0, 0, 0, 2, 0}, "VEC3", 3);
    // Two keys of three VEC4 each, so six elements for two times. The nines fill the tangents: if
    // one were taken for a value, a 9 would turn up in the result.
    const int cubic =
        g.floats({9, 9, 9, 9, 0, 0, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 1, 0, 9, 9, 9, 9}, "VEC4", 4);
    const int morph = g.floats({0.0f, 1.0f}, "SCALAR", 1);
    auto& a = g.doc["animations"][0];
    // The builder's clip already has sampler 0, so the three added here become 1, 2 and 3, the
    // numbers the channels use.
    a["samplers"].push_back({{"input", times}, {"output", moves}, {"interpolation", "STEP"}});
    a["samplers"].push_back({{"input", times}, {"output", cubic}, {"interpolation", "CUBICSPLINE"}});
    // No interpolation is given, which glTF reads as LINEAR.
    a["samplers"].push_back({{"input", times}, {"output", morph}});
    // Assigning replaces the bar's own channel instead of adding to it, so the count checked below
    // concerns these three alone.
    a["channels"] = {{{"sampler", 1}, {"target", {{"node", 2}, {"path", "translation"}}}},
                     {{"sampler", 2}, {"target", {{"node", 3}, {"path", "rotation"}}}},
                     {{"sampler", 3}, {"target", {{"node", 1}, {"path", "weights"}}}}};
    std::string error;
    auto m = parse(g.glb(), error);
    ASSERT_TRUE(m) << error;
    const auto& channels = m->animations[0].channels;
    // Three channels went in. The one with the path "weights" is dropped without failing the
    // parse, and the order of the others is kept.
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].interpolation, GltfChannel::Interpolation::Step);
    EXPECT_EQ(channels[0].path, GltfChannel::Path::Translation);
    EXPECT_EQ(channels[0].values[1], Vec4(0, 2, 0, 0));
    EXPECT_EQ(channels[1].path, GltfChannel::Path::Rotation);
    // Just the middle element of each cubic key is left, so values pair with times by index, as
    // they do for the other interpolations.
    EXPECT_EQ(channels[1].values, (std::vector<Vec4>{{0, 0, 0, 1}, {0, 0, 1, 0}}));
}

// Each case breaks a bar that otherwise parses, and the refusal has to carry the fitting reason.
// Where a wrong count and a wrong type could both be blamed, the data is made to be wrong in one
// way.
TEST(GltfSkin, RefusesBrokenReferencesAndCountsWithAReason) {
    // The spoiler may edit the JSON and add accessors. The text in says is a part of the expected
    // error, so the words around it are free to change.
    struct Case {
        const char* name;
        std::function<void(GlbBuilder&)> spoil;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"joint node out of range", [](GlbBuilder& g) { g.doc["skins"][0]["joints"][1] = 40; },
         "joint node out of range"},
        {"a node twice in a skin", [](GlbBuilder& g) { g.doc["skins"][0]["joints"][1] = 2; }, "listed twice"},
        {"skeleton out of range", [](GlbBuilder& g) { g.doc["skins"][0]["skeleton"] = 12; }, "skeleton"},
        {"no inverse bind accessor", [](GlbBuilder& g) { g.doc["skins"][0]["inverseBindMatrices"] = 99; },
         "accessor out of range"},
        {"too few inverse binds",
         [](GlbBuilder& g) {
             // Sixteen floats make one matrix, while the skin has two joints.
             g.doc["skins"][0]["inverseBindMatrices"] = g.floats(std::vector<float>(16, 1), "MAT4", 16);
         },
         "fewer inverse bind matrices"},
        {"node skin out of range", [](GlbBuilder& g) { g.doc["nodes"][1]["skin"] = 3; }, "skin out of range"},
        {"vertex joint past the skin",
         [](GlbBuilder& g) {
             // Four slots for each of 20 vertices make 80 bytes, and slot s of vertex v lies at 4
             // * v + s.
             std::vector<std::uint8_t> j(80, 0);
             j[4 * 7 + 1] = 9;  // no weight there: moves nothing
             // Vertex 9 has weight 0.5 in its second slot, so this one counts. The skin has joints
             // 0 and 1, which makes 2 the first number past the end. The expected message names
             // joint 2 and not the 9 of vertex 7, so slots without weight have to be passed over.
             j[4 * 9 + 1] = 2;
             g.doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = g.accessor(j, "VEC4", 5121, 20);
         },
         "joint 2 past the 2 joints"},
        {"float joints",
         [](GlbBuilder& g) {
             // 80 floats make 20 VEC4, the right count and shape, which leaves the component type
             // as the reason to refuse.
             g.doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] =
                 g.floats(std::vector<float>(80, 0), "VEC4", 4);
         },
         "JOINTS_0: unsupported component type"},
        {"joints without weights",
         [](GlbBuilder& g) { g.doc["meshes"][0]["primitives"][0]["attributes"].erase("WEIGHTS_0"); },
         "come together"},
        {"weights not one per vertex",
         [](GlbBuilder& g) {
             // 40 floats make 10 weights for 20 vertices.
             g.doc["meshes"][0]["primitives"][0]["attributes"]["WEIGHTS_0"] =
                 g.floats(std::vector<float>(40, 0.25f), "VEC4", 4);
         },
         "WEIGHTS_0: count differs"},
        {"weights as vec3",
         [](GlbBuilder& g) {
             // 60 floats make 20 VEC3, so the count fits the vertices and the element type is what
             // is wrong.
             g.doc["meshes"][0]["primitives"][0]["attributes"]["WEIGHTS_0"] =
                 g.floats(std::vector<float>(60, 0.25f), "VEC3", 3);
         },
         "WEIGHTS_0: wrong element type"},
        {"channel node out of range",
         [](GlbBuilder& g) { g.doc["animations"][0]["channels"][0]["target"]["node"] = 9; },
         "channel node out of range"},
        {"channel sampler out of range",
         [](GlbBuilder& g) { g.doc["animations"][0]["channels"][0]["sampler"] = 4; }, "sampler out of range"},
        {"sampler input out of range",
         [](GlbBuilder& g) { g.doc["animations"][0]["samplers"][0]["input"] = 77; }, "key times"},
        {"falling key times",
         [](GlbBuilder& g) {
             // Still two keys for two values, so the order of the times is all there is to object
             // to.
             g.doc["animations"][0]["samplers"][0]["input"] = g.floats({1.0f, 0.5f}, "SCALAR", 1);
         },
         "rise"},
        {"values not matching the keys",
         [](GlbBuilder& g) {
             // One rotation for two keys. The next case gets the same message through the
             // interpolation: two cubic keys need six elements, and the sampler has two.
             g.doc["animations"][0]["samplers"][0]["output"] = g.floats({0, 0, 0, 1}, "VEC4", 4);
         },
         "do not match"},
        {"cubic keys without tangents",
         [](GlbBuilder& g) { g.doc["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE"; },
         "do not match"},
        {"rotation keys as vec3",
         [](GlbBuilder& g) {
             // Two VEC3 for two keys: the count is right and a rotation needs four components.
             g.doc["animations"][0]["samplers"][0]["output"] = g.floats({0, 0, 0, 0, 0, 1}, "VEC3", 3);
         },
         "wrong element type"},
        {"scene root out of range",
         [](GlbBuilder& g) {
             // Root 0 stays valid, so the check has to go through the whole list and not stop at
             // the first entry.
             g.doc["scenes"][0]["nodes"] = {0, 8};
         },
         "root node out of range"},
        {"a node with two parents", [](GlbBuilder& g) { g.doc["nodes"][3]["children"] = {2}; },
         "more than one parent"},
        {"a loop of nodes",
         [](GlbBuilder& g) {
             // Takes node 2 away from node 0 before node 3 adopts it. Without this, node 2 would
             // have two parents and the error of the case above could come first.
             g.doc["nodes"][0]["children"] = {1};
             // Node 3 hangs below node 2 already, so now each is above the other, and no node has
             // more than one parent.
             g.doc["nodes"][3]["children"] = {2};
         },
         "loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh builder for each case keeps the faults from adding up.
        GlbBuilder g = barBuilder();
        c.spoil(g);
        std::string error;
        EXPECT_FALSE(parse(g.glb(), error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(GltfSkin, ATruncatedFileIsRefusedWhereverItIsCut) {
    const std::vector<unsigned char> good = barGlb();
    std::string error;
    // The whole file has to parse, or the refusals below would prove nothing about cutting it.
    ASSERT_TRUE(parse(good, error)) << error;
    // Begins with no bytes at all and stops short of the full size. GLB aligns its chunks to four
    // bytes, and steps of 7 reach each remainder modulo 4, so cuts fall both on and between those
    // boundaries.
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
        const std::vector<unsigned char> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(parse(bytes, error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty()) << "cut at " << cut;
    }
}

// Parsing and building have separate limits: the file is well formed with 65 joints, and the
// refusal comes from build. Both sides of the limit are tried.
TEST(GltfSkin, ASkinOfMoreJointsThanTheRendererTakesReadsButDoesNotBuild) {
    BarOptions o;
    // The bar has two joints of its own, hence 63 + 2.
    o.extraJoints = 63;  // 65 in all
    std::string error;
    auto m = parse(barGlb(o), error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->skins[0].joints.size(), 65u);
    EXPECT_FALSE(SkinnedModel::build(*m, error));
    EXPECT_NE(error.find("65 joints"), std::string::npos) << error;

    o.extraJoints = 62;  // 64: the most it takes
    m = parse(barGlb(o), error);
    ASSERT_TRUE(m) << error;
    EXPECT_TRUE(SkinnedModel::build(*m, error)) << error;
}
