/*
 * Checks the generated character files for skeleton, skin weights, stance and clips, and the
 * generator program for repeatable output and argument checking. CharacterFiles loads one file per
 * parameter in SetUp, and the tests read it through a chain of helpers: restOf gives the local
 * bind pose, poseAtKey lays one key of a clip over it, and worldOf turns a pose into
 * character-space matrices. The last two tests run the program itself and compare its fresh output
 * with the files in kBuilt, so those must exist before the tests run.
 */
#include "ChargenGlb.h"

#include "platform/core/Math.h"
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace chargen_test;

namespace {

const fs::path kBuilt = VANTREL_CHARACTER_DIR;

// The shared human skeleton: joint and parent.
const std::vector<std::pair<std::string, std::string>> kSkeleton = {
    {"Hips", ""},
    {"Spine", "Hips"},
    {"Chest", "Spine"},
    {"Neck", "Chest"},
    {"Head", "Neck"},
    {"Shoulder.L", "Chest"},
    {"UpperArm.L", "Shoulder.L"},
    {"LowerArm.L", "UpperArm.L"},
    {"Hand.L", "LowerArm.L"},
    {"Shoulder.R", "Chest"},
    {"UpperArm.R", "Shoulder.R"},
    {"LowerArm.R", "UpperArm.R"},
    {"Hand.R", "LowerArm.R"},
    {"UpperLeg.L", "Hips"},
    {"LowerLeg.L", "UpperLeg.L"},
    {"Foot.L", "LowerLeg.L"},
    {"Toes.L", "Foot.L"},
    {"UpperLeg.R", "Hips"},
    {"LowerLeg.R", "UpperLeg.R"},
    {"Foot.R", "LowerLeg.R"},
    {"Toes.R", "Foot.R"},
};

// Clips are looked up by name, so a missing one fails while an extra one in the file goes
// unnoticed.
const std::vector<std::string> kPedestrianClips = {
    "Idle", "Walk", "Run", "TurnLeft", "TurnRight", "CrouchIdle", "CrouchWalk", "Jump", "Fall"};
const std::vector<std::string> kRiderClips = {"Ride",      "RideFast", "LeanLeft",
                                              "LeanRight", "Airborne", "Reverse"};
// These clips are excused from the loop check: their last key may differ from their first.
const std::set<std::string> kHeld = {"Jump", "Fall"};
// In these clips the hips must keep their bind x and z at every key. Their height is left free, so
// they may bob or crouch.
const std::set<std::string> kInPlace = {"Walk",       "Run",  "TurnLeft",  "TurnRight",
                                        "CrouchWalk", "Idle", "CrouchIdle"};

struct Character {
    const char* file;
    bool rider;
};
// The rider has to stay first, because the PedestrianFiles suite takes its parameters from the
// second entry on.
const Character kCharacters[] = {{"Rider.glb", true},
                                 {"Pedestrian1.glb", false},
                                 {"Pedestrian2.glb", false},
                                 {"Pedestrian3.glb", false},
                                 {"Pedestrian4.glb", false}};
// GoogleTest finds this by argument-dependent lookup and shows the file name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Character& c, std::ostream* out) { *out << c.file; }

// Gives the first match, or -1 when no node has the name, so the result is an index only after
// that case is ruled out.
int nodeNamed(const tinygltf::Model& m, const std::string& name) {
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Turns the child lists around: if node 0 has children {2, 1}, entries 2 and 1 become 0. A node
// that is nobody's child keeps -1.
std::vector<int> parentsOf(const tinygltf::Model& m) {
    std::vector<int> parent(m.nodes.size(), -1);
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        for (int c : m.nodes[i].children) parent[c] = static_cast<int>(i);
    return parent;
}

// The defaults are the identity, which is also what glTF means by a missing field. Scale is not
// carried, so matrices built from this match the file only where nodes are unscaled.
struct NodePose {
    Vec3 t{0};
    Quat r{1, 0, 0, 0};
};

std::vector<NodePose> restOf(const tinygltf::Model& m) {
    std::vector<NodePose> out(m.nodes.size());
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const tinygltf::Node& n = m.nodes[i];
        if (n.translation.size() == 3) out[i].t = Vec3(n.translation[0], n.translation[1], n.translation[2]);
        if (n.rotation.size() == 4)
            out[i].r = Quat(n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2]);
    }
    return out;
}

// Character-space matrices of every node in a pose.
std::vector<Mat4> worldOf(const tinygltf::Model& m, const std::vector<NodePose>& pose) {
    const std::vector<int> parent = parentsOf(m);
    std::vector<Mat4> world(m.nodes.size(), Mat4(1.0f));
    std::vector<bool> done(m.nodes.size(), false);
    // Climbs to the parent before multiplying, so nodes may stand in any order in the file, and
    // `done` keeps a shared ancestor from being computed twice. The climb ends at a node with
    // parent -1 and therefore needs a tree without cycles.
    std::function<Mat4(int)> at = [&](int n) {
        if (done[n]) return world[n];
        const Mat4 local = glm::translate(Mat4(1.0f), pose[n].t) * glm::mat4_cast(pose[n].r);
        world[n] = parent[n] < 0 ? local : at(parent[n]) * local;
        done[n] = true;
        return world[n];
    };
    for (std::size_t i = 0; i < m.nodes.size(); ++i) at(static_cast<int>(i));
    return world;
}

// The pose at key `key` of an animation (every channel of the generated clips shares its key times).
std::vector<NodePose> poseAtKey(const tinygltf::Model& m, const tinygltf::Animation& a, std::size_t key) {
    // Starting from the rest pose leaves nodes without a channel at their bind place rather than
    // at the origin.
    std::vector<NodePose> pose = restOf(m);
    for (const tinygltf::AnimationChannel& ch : a.channels) {
        // All keys lie in one flat list. Key 2 of a rotation starts at 2 * 4 = 8 with its w at 11,
        // and key 2 of a translation starts at 2 * 3 = 6.
        const std::vector<double> v = readAccessor(m, a.samplers[ch.sampler].output);
        if (ch.target_path == "rotation")
            pose[ch.target_node].r = Quat(v[key * 4 + 3], v[key * 4], v[key * 4 + 1], v[key * 4 + 2]);
        else if (ch.target_path == "translation")
            pose[ch.target_node].t = Vec3(v[key * 3], v[key * 3 + 1], v[key * 3 + 2]);
    }
    return pose;
}

class CharacterFiles : public ::testing::TestWithParam<Character> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can count on a loaded
    // model.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(loadGlb(kBuilt / GetParam().file, model, error)) << error;
    }
    tinygltf::Model model;
};

}  // namespace

TEST_P(CharacterFiles, CarryTheSharedSkeletonWithParentsBeforeChildren) {
    const tinygltf::Model& m = model;
    ASSERT_EQ(m.skins.size(), 1u);
    const tinygltf::Skin& skin = m.skins[0];
    EXPECT_EQ(skin.name, "Human");
    // Equal counts, together with finding every name below, also rule out extra joints.
    ASSERT_EQ(skin.joints.size(), kSkeleton.size());
    const std::vector<int> parent = parentsOf(m);
    // Maps a joint name to its place in skin.joints, not to its node index. The parent-first rule
    // is about this order, as it lets a single forward pass compute every joint from a finished
    // parent.
    std::map<std::string, std::size_t> slot;
    for (std::size_t i = 0; i < skin.joints.size(); ++i) slot[m.nodes[skin.joints[i]].name] = i;
    for (const auto& [name, parentName] : kSkeleton) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(slot.count(name));
        const int node = skin.joints[slot[name]];
        if (parentName.empty()) continue;
        ASSERT_GE(parent[node], 0);
        EXPECT_EQ(m.nodes[parent[node]].name, parentName);
        EXPECT_LT(slot[parentName], slot[name]) << "a parent joint comes first";
    }
    // The skinned mesh node "Body" is the sibling of the Hips under the model's one root.
    const int body = nodeNamed(m, "Body"), hips = nodeNamed(m, "Hips");
    ASSERT_GE(body, 0);
    ASSERT_GE(hips, 0);
    EXPECT_EQ(m.nodes[body].skin, 0);
    ASSERT_GE(m.nodes[body].mesh, 0);
    EXPECT_EQ(m.meshes[m.nodes[body].mesh].name, "Body");
    ASSERT_GE(parent[hips], 0);
    EXPECT_EQ(parent[body], parent[hips]);
    EXPECT_LT(parent[parent[hips]], 0);
}

TEST_P(CharacterFiles, BindsEveryVertexToAtMostFourJointsWithWholeWeights) {
    const tinygltf::Model& m = model;
    const tinygltf::Primitive& p = m.meshes.at(0).primitives.at(0);
    ASSERT_TRUE(p.attributes.count("JOINTS_0") && p.attributes.count("WEIGHTS_0") &&
                p.attributes.count("COLOR_0"));
    const std::vector<double> joints = readAccessor(m, p.attributes.at("JOINTS_0"));
    const std::vector<double> weights = readAccessor(m, p.attributes.at("WEIGHTS_0"));
    const std::size_t vertices = m.accessors[p.attributes.at("POSITION")].count;
    EXPECT_GE(vertices, 1500u);
    EXPECT_LE(vertices, 4000u);
    ASSERT_EQ(joints.size(), vertices * 4);
    ASSERT_EQ(weights.size(), vertices * 4);
    std::set<int> used;
    for (std::size_t v = 0; v < vertices; ++v) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(weights[v * 4 + k], 0.0);
            sum += weights[v * 4 + k];
            EXPECT_LT(joints[v * 4 + k], 21.0);
            // A slot with zero weight is padding, and its joint number says nothing about what
            // moves the vertex.
            if (weights[v * 4 + k] > 0) used.insert(static_cast<int>(joints[v * 4 + k]));
        }
        // Weights that add up to 0.9 would pull a vertex a tenth of the way to the origin even in
        // the bind pose. The assert stops at the first bad vertex instead of reporting thousands.
        ASSERT_NEAR(sum, 1.0, 1e-4) << "vertex " << v;
    }
    // Every joint but the end ones moves some skin, so no limb is left behind when it bends.
    EXPECT_GE(used.size(), 19u);
}

TEST_P(CharacterFiles, StandOnTheGroundOrSitAtTheSeatPoint) {
    const tinygltf::Model& m = model;
    const auto world = worldOf(m, restOf(m));
    const Vec3 hips(world[nodeNamed(m, "Hips")][3]);
    const tinygltf::Primitive& p = m.meshes.at(0).primitives.at(0);
    const tinygltf::Accessor& pos = m.accessors[p.attributes.at("POSITION")];
    // glTF requires bounds on POSITION, so the extent of the body in its bind pose is known
    // without decoding the vertices.
    ASSERT_EQ(pos.minValues.size(), 3u);
    if (GetParam().rider) {
        EXPECT_NEAR(glm::length(hips), 0.0f, 1e-4f) << "the hips sit at the seat point";
        EXPECT_LT(pos.minValues[1], -0.3) << "feet hang down to the pegs";
    } else {
        EXPECT_NEAR(hips.y, 0.95f, 0.08f);
        EXPECT_NEAR(pos.minValues[1], 0.0, 0.005) << "soles at the ground";
        EXPECT_GT(pos.maxValues[1], 1.6);
        EXPECT_LT(pos.maxValues[1], 1.95);
        for (const char* toe : {"Toes.L", "Toes.R"}) EXPECT_LT(Vec3(world[nodeNamed(m, toe)][3]).y, 0.06f);
        // Facing +Z: the toes are ahead of the ankles, the left foot on -X.
        EXPECT_GT(Vec3(world[nodeNamed(m, "Toes.L")][3]).z, Vec3(world[nodeNamed(m, "Foot.L")][3]).z);
        EXPECT_LT(Vec3(world[nodeNamed(m, "Foot.L")][3]).x, 0.0f);
    }
    // The inverse bind matrices undo the bind pose of their joints.
    const std::vector<double> ibm = readAccessor(m, m.skins[0].inverseBindMatrices);
    for (std::size_t j = 0; j < m.skins[0].joints.size(); ++j) {
        Mat4 inv;
        // The file stores matrices column by column: entry 13 goes to column 3, row 1, the y
        // translation.
        for (int c = 0; c < 16; ++c) inv[c / 4][c % 4] = static_cast<float>(ibm[j * 16 + c]);
        // Bind matrix times inverse must give the identity, or the skin would be distorted before
        // any clip moves it.
        const Mat4 product = world[m.skins[0].joints[j]] * inv;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(product[c][r], c == r ? 1.0f : 0.0f, 1e-4f);
    }
}

TEST_P(CharacterFiles, HaveEveryClipLoopingCleanlyAndInPlace) {
    const tinygltf::Model& m = model;
    const std::vector<std::string>& want = GetParam().rider ? kRiderClips : kPedestrianClips;
    std::map<std::string, const tinygltf::Animation*> clips;
    for (const tinygltf::Animation& a : m.animations) clips[a.name] = &a;
    const int hips = nodeNamed(m, "Hips");
    // This is local to the parent, as the keys of a translation channel are, so the two can be
    // compared directly.
    const Vec3 bindHips = restOf(m)[hips].t;
    for (const std::string& name : want) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(clips.count(name));
        const tinygltf::Animation& a = *clips[name];
        std::set<int> rotated;
        for (const tinygltf::AnimationChannel& ch : a.channels) {
            const tinygltf::AnimationSampler& s = a.samplers[ch.sampler];
            const std::vector<double> times = readAccessor(m, s.input), values = readAccessor(m, s.output);
            ASSERT_GE(times.size(), 2u);
            EXPECT_EQ(times.front(), 0.0);
            // The component count follows from the data: 32 values over 8 keys make 4, a rotation,
            // and 24 make 3, a translation.
            const std::size_t comps = values.size() / times.size();
            if (ch.target_path == "rotation") rotated.insert(ch.target_node);
            // The comparison is exact and per component. A last quaternion with all signs flipped
            // fails, although it is the same rotation.
            if (!kHeld.count(name)) {
                for (std::size_t c = 0; c < comps; ++c)
                    EXPECT_EQ(values[c], values[values.size() - comps + c])
                        << m.nodes[ch.target_node].name << " " << ch.target_path
                        << ": first and last keys differ";
            }
            if (ch.target_node == hips && ch.target_path == "translation" && kInPlace.count(name))
                for (std::size_t k = 0; k < times.size(); ++k) {
                    EXPECT_NEAR(values[k * 3], bindHips.x, 1e-5) << "the hips travel";
                    EXPECT_NEAR(values[k * 3 + 2], bindHips.z, 1e-5) << "the hips travel";
                }
        }
        EXPECT_EQ(rotated.size(), kSkeleton.size()) << "every joint is keyed";
    }
}

// The pedestrians' feet carry them: while walking or running some foot is always near the ground and
// none sinks into it; the arms swing against the legs.
class PedestrianFiles : public CharacterFiles {};

TEST_P(PedestrianFiles, WalkOnTheGroundWithArmsAgainstLegs) {
    const tinygltf::Model& m = model;
    const int footL = nodeNamed(m, "Foot.L"), footR = nodeNamed(m, "Foot.R");
    const int handL = nodeNamed(m, "Hand.L"), handR = nodeNamed(m, "Hand.R");
    for (const tinygltf::Animation& a : m.animations) {
        if (a.name != "Walk" && a.name != "Run" && a.name != "CrouchWalk" && a.name != "Idle") continue;
        SCOPED_TRACE(a.name);
        // The first sampler can speak for the whole clip only because all channels share their key
        // times.
        const std::size_t keys = m.accessors[a.samplers[0].input].count;
        int opposite = 0, swings = 0;
        for (std::size_t k = 0; k < keys; ++k) {
            const auto world = worldOf(m, poseAtKey(m, a, k));
            const Vec3 l(world[footL][3]), r(world[footR][3]);
            const float lowest = std::min(l.y, r.y);
            EXPECT_GT(lowest, 0.04f) << "an ankle in the ground at key " << k;
            // A run has moments with both feet in the air, so only the slower clips have an upper
            // limit on the lower ankle.
            if (a.name != "Run") {
                EXPECT_LT(lowest, 0.11f) << "both feet off the ground at key " << k;
            }
            const float legs = l.z - r.z, arms = Vec3(world[handL][3]).z - Vec3(world[handR][3]).z;
            // While the legs pass each other the sign of the difference means little, so only keys
            // with the feet more than 0.1 apart count.
            if (std::abs(legs) > 0.1f) {
                ++swings;
                // With the left foot 0.3 ahead and the left hand 0.2 behind, the product is -0.06
                // and the key counts as opposite.
                opposite += legs * arms < 0;
            }
        }
        if (a.name != "Idle") {
            // Without a minimum, a clip whose legs never part would pass the next check as 0 == 0.
            EXPECT_GT(swings, 3);
            EXPECT_EQ(opposite, swings) << "arms swing with the legs on the same side";
        }
    }
}

// GoogleTest allows no dot in a parameter name, so Rider.glb has to become Rider.
const auto kFileName = [](const auto& info) { return std::string(fs::path(info.param.file).stem()); };
INSTANTIATE_TEST_SUITE_P(Generated, CharacterFiles, ::testing::ValuesIn(kCharacters), kFileName);
// Tests belong to the suite they are declared for, so the inherited CharacterFiles tests do not
// run a second time here.
INSTANTIATE_TEST_SUITE_P(Generated, PedestrianFiles,
                         ::testing::ValuesIn(kCharacters + 1, std::end(kCharacters)), kFileName);

TEST(Chargen, WritesTheSameBytesEveryRun) {
    TempDir dir;
    const CommandResult run = runCommand("'" VANTREL_CHARGEN "' --out '" + dir.path().string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const Character& c : kCharacters) {
        SCOPED_TRACE(c.file);
        std::ifstream a(dir.path() / c.file, std::ios::binary), b(kBuilt / c.file, std::ios::binary);
        const std::string made{std::istreambuf_iterator<char>(a), {}},
            built{std::istreambuf_iterator<char>(b), {}};
        // Two unreadable files would both give empty strings and compare equal, hence this check
        // first.
        EXPECT_FALSE(made.empty());
        // EXPECT_TRUE on the comparison keeps the binary contents out of the failure message,
        // where EXPECT_EQ would print them.
        EXPECT_TRUE(made == built);
    }
}

TEST(Chargen, ABadCommandLineIsRefused) {
    // In turn: no arguments, an option without its value, no output folder, and a surplus operand.
    for (const char* args : {"", "--out", "--seed 1", "--out a b"}) {
        SCOPED_TRACE(args);
        const CommandResult run = runCommand("'" VANTREL_CHARGEN "' " + std::string(args));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find("usage: vantrel_chargen --out DIR"), std::string::npos);
    }
}
