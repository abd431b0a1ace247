/*
 * Writes a small hand-built skinned model to GLB bytes with toGlb, reads the bytes back through
 * parseGlb and compares what a tinygltf reader finds. The tests take a fresh model from
 * skinnedModel and use its node, channel and vertex numbers as plain indices, so reordering
 * anything there breaks the expectations below. One test checks the full round trip, one strips
 * the model down to a bare mesh list, and one damages a single thing per case and expects a
 * refusal with a message.
 */
#include "ChargenGlb.h"

#include "platform/model/GltfModel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace chargen_test;

namespace {

// Two joints (a root and a child), one skinned triangle weighted across them, a rigid mesh node and
// one clip with a linear rotation and a stepped translation.
GltfModel skinnedModel() {
    GltfModel m;
    GltfMaterial mat;
    mat.name = "Skin";
    m.materials.push_back(mat);
    GltfPrimitive p;
    p.material = 0;
    p.positions = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    p.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    p.colors = {Color::white(), Color::white(), Color::white()};
    p.indices = {0, 1, 2};
    // These numbers index skin.joints, not the node list: 0 is Hips (node 2) and 1 is Spine (node
    // 3). The middle vertex is therefore a quarter Hips and three quarters Spine, and both weights
    // are exact in binary, which lets the test compare them without a tolerance.
    p.joints = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    p.weights = {{1, 0, 0, 0}, {0.25f, 0.75f, 0, 0}, {1, 0, 0, 0}};
    GltfMesh body;
    body.name = "Body";
    body.primitives.push_back(p);
    m.meshes.push_back(body);

    GltfNode root, mesh, hips, spine;
    root.name = "Character";
    // The children are out of numeric order, so a writer that sorted them would fail the
    // comparison with {2, 1}.
    root.children = {2, 1};
    mesh.name = "Body";
    mesh.mesh = 0;
    mesh.skin = 0;
    hips.name = "Hips";
    hips.translation = {0, 0.9f, 0};
    hips.children = {3};
    spine.name = "Spine";
    spine.translation = {0, 0.5f, 0};
    // Quat takes w first while glTF stores it last, so the test looks for 0.3826834 at index 2 and
    // 0.9238795 at index 3 of the written rotation.
    spine.rotation = Quat(0.9238795f, 0, 0, 0.3826834f);  // 45 degrees about z
    spine.scale = {1, 2, 1};
    // This order fixes the indices used everywhere else: 0 is the root, 1 the mesh node, 2 Hips
    // and 3 Spine.
    m.nodes = {root, mesh, hips, spine};
    GltfSkin skin;
    skin.name = "Human";
    skin.joints = {2, 3};
    skin.skeleton = 2;
    Mat4 a(1.0f), b(1.0f);
    // Index 3 is the last column, the translation. Hips stands at 0.9 and Spine another 0.5 above
    // it, so undoing their places takes -0.9 and -1.4.
    a[3] = Vec4(0, -0.9f, 0, 1);
    b[3] = Vec4(0, -1.4f, 0, 1);
    b[0][1] = 0.5f;  // something no identity-only writer would keep
    skin.inverseBindMatrices = {a, b};
    m.skins.push_back(skin);
    m.roots = {0};

    GltfAnimation clip;
    clip.name = "Wave";
    GltfChannel rot;
    rot.node = 3;
    rot.path = GltfChannel::Path::Rotation;
    rot.times = {0, 0.5f, 1};
    // Rotation values are x, y, z, w, four to a key, so the z of the middle key is read back at 1
    // * 4 + 2 = 6.
    rot.values = {{0, 0, 0, 1}, {0, 0, 0.3826834f, 0.9238795f}, {0, 0, 0, 1}};
    GltfChannel move;
    move.node = 2;
    move.path = GltfChannel::Path::Translation;
    move.interpolation = GltfChannel::Interpolation::Step;
    move.times = {0, 1};
    // Values have four components whatever the path. A translation uses the first three and must
    // be written without the fourth, which puts the y of the second key at 1 * 3 + 1 = 4.
    move.values = {{0, 0.9f, 0, 0}, {0, 0.85f, 0, 0}};
    clip.channels = {rot, move};
    m.animations.push_back(clip);
    return m;
}

}  // namespace

TEST(ChargenGltfWrite, KeepsTheNodeTreeSkinAndClipsOfASkinnedModel) {
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(skinnedModel().toGlb(bytes, error)) << error;
    tinygltf::Model m;
    ASSERT_TRUE(parseGlb(bytes, m, error)) << error;

    ASSERT_EQ(m.nodes.size(), 4u);
    ASSERT_EQ(m.scenes.size(), 1u);
    EXPECT_EQ(m.scenes[0].nodes, std::vector<int>({0}));
    EXPECT_EQ(m.nodes[0].children, std::vector<int>({2, 1}));
    EXPECT_EQ(m.nodes[1].mesh, 0);
    EXPECT_EQ(m.nodes[1].skin, 0);
    // The expected value is 0.9f widened to double, not 0.9, so the digits in the file must read
    // back to exactly that float.
    EXPECT_EQ(m.nodes[2].translation, std::vector<double>({0, 0.9f, 0}));
    EXPECT_TRUE(m.nodes[2].rotation.empty()) << "identity rotations are left out";
    ASSERT_EQ(m.nodes[3].rotation.size(), 4u);
    EXPECT_NEAR(m.nodes[3].rotation[2], 0.3826834, 1e-6) << "stored x, y, z, w";
    EXPECT_NEAR(m.nodes[3].rotation[3], 0.9238795, 1e-6);
    EXPECT_EQ(m.nodes[3].scale, std::vector<double>({1, 2, 1}));

    ASSERT_EQ(m.skins.size(), 1u);
    EXPECT_EQ(m.skins[0].name, "Human");
    EXPECT_EQ(m.skins[0].joints, std::vector<int>({2, 3}));
    EXPECT_EQ(m.skins[0].skeleton, 2);
    const std::vector<double> ibm = readAccessor(m, m.skins[0].inverseBindMatrices);
    ASSERT_EQ(ibm.size(), 32u);
    // Entry 13 is column 3, row 1 (3 * 4 + 1), the y translation. The second matrix starts at 16,
    // so its odd b[0][1] comes back at 16 + 1.
    EXPECT_NEAR(ibm[13], -0.9, 1e-6) << "column-major, translation in the last column";
    EXPECT_NEAR(ibm[16 + 1], 0.5, 1e-6);
    EXPECT_NEAR(ibm[16 + 13], -1.4, 1e-6);

    const tinygltf::Primitive& p = m.meshes.at(0).primitives.at(0);
    ASSERT_TRUE(p.attributes.count("JOINTS_0") && p.attributes.count("WEIGHTS_0"));
    EXPECT_EQ(m.accessors[p.attributes.at("JOINTS_0")].componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    EXPECT_EQ(readAccessor(m, p.attributes.at("JOINTS_0")),
              std::vector<double>({0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0}));
    const std::vector<double> w = readAccessor(m, p.attributes.at("WEIGHTS_0"));
    EXPECT_EQ(w, std::vector<double>({1, 0, 0, 0, 0.25, 0.75, 0, 0, 1, 0, 0, 0}));

    ASSERT_EQ(m.animations.size(), 1u);
    const tinygltf::Animation& a = m.animations[0];
    EXPECT_EQ(a.name, "Wave");
    ASSERT_EQ(a.channels.size(), 2u);
    EXPECT_EQ(a.channels[0].target_node, 3);
    EXPECT_EQ(a.channels[0].target_path, "rotation");
    EXPECT_EQ(a.samplers[a.channels[0].sampler].interpolation, "LINEAR");
    EXPECT_EQ(readAccessor(m, a.samplers[a.channels[0].sampler].input), std::vector<double>({0, 0.5, 1}));
    const std::vector<double> rv = readAccessor(m, a.samplers[a.channels[0].sampler].output);
    ASSERT_EQ(rv.size(), 12u);
    EXPECT_NEAR(rv[6], 0.3826834, 1e-6);
    EXPECT_EQ(a.channels[1].target_path, "translation");
    EXPECT_EQ(a.samplers[a.channels[1].sampler].interpolation, "STEP");
    const std::vector<double> tv = readAccessor(m, a.samplers[a.channels[1].sampler].output);
    ASSERT_EQ(tv.size(), 6u) << "translations are three floats a key";
    EXPECT_NEAR(tv[4], 0.85, 1e-6);
    const tinygltf::Accessor& input = m.accessors[a.samplers[a.channels[1].sampler].input];
    // The glTF standard requires min and max on the accessor that holds key times.
    ASSERT_EQ(input.maxValues.size(), 1u) << "key times carry their bounds";
    EXPECT_EQ(input.maxValues[0], 1.0);
}

TEST(ChargenGltfWrite, APlainMeshListStillGetsOneNodePerMesh) {
    GltfModel m = skinnedModel();
    // Everything that refers to nodes goes along with them, since a channel, root or skin left
    // behind would point at nothing. The node in the written file then has to come from toGlb
    // itself, named after its mesh.
    m.nodes.clear();
    m.skins.clear();
    m.animations.clear();
    m.roots.clear();
    m.meshes[0].primitives[0].joints.clear();
    m.meshes[0].primitives[0].weights.clear();
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(m.toGlb(bytes, error)) << error;
    tinygltf::Model back;
    ASSERT_TRUE(parseGlb(bytes, back, error)) << error;
    ASSERT_EQ(back.nodes.size(), 1u);
    EXPECT_EQ(back.nodes[0].name, "Body");
    EXPECT_EQ(back.nodes[0].mesh, 0);
    EXPECT_FALSE(back.meshes[0].primitives[0].attributes.count("JOINTS_0"));
}

TEST(ChargenGltfWrite, RefusesModelsThatWouldMakeABrokenFile) {
    const std::vector<std::pair<const char*, std::function<void(GltfModel&)>>> cases = {
        {"weights without joints", [](GltfModel& m) { m.meshes[0].primitives[0].joints.pop_back(); }},
        {"joints for fewer vertices",
         [](GltfModel& m) {
             // Both lists shrink to two entries, so they agree with each other but not with the
             // three positions. This separates the vertex count check from the joints against
             // weights check above.
             m.meshes[0].primitives[0].joints.pop_back();
             m.meshes[0].primitives[0].weights.pop_back();
         }},
        {"a child out of range", [](GltfModel& m) { m.nodes[3].children = {9}; }},
        {"a node below two parents",
         [](GltfModel& m) {
             // Node 3 is already a child of node 2, so this gives it a second parent while every
             // index stays in range.
             m.nodes[0].children = {2, 1, 3};
         }},
        {"a cycle", [](GltfModel& m) { m.nodes[3].children = {2}; }},
        {"a node naming a missing skin", [](GltfModel& m) { m.nodes[1].skin = 1; }},
        {"a skin joint out of range", [](GltfModel& m) { m.skins[0].joints[1] = 4; }},
        {"fewer matrices than joints", [](GltfModel& m) { m.skins[0].inverseBindMatrices.pop_back(); }},
        {"a channel without a node", [](GltfModel& m) { m.animations[0].channels[0].node = 7; }},
        {"key times falling",
         [](GltfModel& m) {
             m.animations[0].channels[0].times = {0, 1, 0.5f};
         }},
        {"keys without values", [](GltfModel& m) { m.animations[0].channels[1].values.pop_back(); }},
        {"a root that is a child",
         [](GltfModel& m) {
             m.roots = {0, 3};
         }},
        {"a skin without the node tree",
         [](GltfModel& m) {
             // Roots and animations are cleared too, so the refusal cannot come from a dangling
             // root or channel.
             m.nodes.clear();
             m.roots.clear();
             m.animations.clear();
         }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        // Each case spoils its own copy. With a shared model the damage would pile up, and a later
        // case could be refused for an earlier reason.
        GltfModel m = skinnedModel();
        spoil(m);
        std::vector<unsigned char> bytes;
        std::string error;
        EXPECT_FALSE(m.toGlb(bytes, error));
        EXPECT_FALSE(error.empty());
    }
}
