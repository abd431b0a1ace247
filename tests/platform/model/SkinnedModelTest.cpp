/*
 * Checks what SkinnedModel makes of a parsed model: joints in order, weights that sum to one,
 * clips cut down to the joints, and a radius for each joint. The building tests get a changeable
 * GltfModel from readBar, alter its fields where they need an unusual case, and hand it to
 * SkinnedModel::build. Altering the parsed fields and not the bytes gets past the parser, so it is
 * build that has to notice. The last test goes through files on disk, for the sharing of loaded
 * models and for errors that name the file.
 */
#include "platform/anim/Skeleton.h"
#include "platform/model/GltfModel.h"
#include "platform/render/Mesh.h"
#include "support/SceneTestContext.h"
#include "support/SkinFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// Gives back a copy the caller may change. When parsing fails, the failure is recorded and an
// empty model returned, so that no null pointer is dereferenced.
GltfModel readBar(const BarOptions& o = {}) {
    std::string error;
    auto m = GltfModel::parse(barGlb(o), error);
    EXPECT_TRUE(m) << error;
    return m ? *m : GltfModel{};
}

// Expects success and records the reason if there is none. The result can still be null, so
// callers assert it before reading from it.
std::shared_ptr<const SkinnedModel> build(const GltfModel& m) {
    std::string error;
    auto s = SkinnedModel::build(m, error);
    EXPECT_TRUE(s) << error;
    return s;
}

void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-5f) << a.x << " " << a.y << " " << a.z;
}

}  // namespace

TEST(SkinnedModel, JointsComeParentsFirstWhateverOrderTheSkinListsThem) {
    // Both orders have to give the same skeleton, so the expected values below do not depend on
    // childFirst.
    for (bool childFirst : {false, true}) {
        SCOPED_TRACE(childFirst ? "Tip listed first" : "Root listed first");
        BarOptions o;
        o.childFirst = childFirst;
        auto s = build(readBar(o));
        ASSERT_TRUE(s);
        const Skeleton& k = s->skeleton;
        EXPECT_EQ(k.names, (std::vector<std::string>{"Root", "Tip"}));
        // -1 marks a joint without a parent. With each parent at a smaller index than its child,
        // one forward pass can work out a pose.
        EXPECT_EQ(k.parents, (std::vector<int>{-1, 0}));
        EXPECT_EQ(k.find("Tip"), 1);
        EXPECT_EQ(k.find("Hand"), -1);
        expectNear(k.rest[1].position, Vec3(0, 1, 0));
        // The inverse bind matrices are listed in the skin's joint order, so they have to be moved
        // along with the joints. Left in place, Tip would get Root's matrix when it is listed
        // first.
        EXPECT_EQ(k.inverseBind[1][3], Vec4(0, -1, 0, 1));
        // The vertices' joint slots follow the new order: the foot on Root, the top on Tip.
        ASSERT_EQ(s->joints.size(), s->mesh->vertices().size());
        EXPECT_EQ(s->joints[0][0], 0);
        EXPECT_EQ(s->weights[0], Vec4(1, 0, 0, 0));
        EXPECT_EQ(s->joints[19][1], 1);
        EXPECT_EQ(s->weights[19], Vec4(0, 1, 0, 0));
        // The clip turns Tip, by its new index.
        const SkeletalClip* bend = s->findClip("Bend");
        ASSERT_TRUE(bend);
        EXPECT_EQ(s->findClip("Walk"), nullptr);
        EXPECT_FLOAT_EQ(bend->duration, 1.0f);
        ASSERT_EQ(bend->tracks.size(), 1u);
        EXPECT_EQ(bend->tracks[0].joint, 1);
        ASSERT_EQ(bend->tracks[0].rotations.size(), 2u);
        // glTF stores w last. Taking the first number for w would give 0 here and so half a turn,
        // not the quarter turn expected.
        EXPECT_NEAR(glm::angle(bend->tracks[0].rotations[1]), math::kPi / 2, 1e-5f);
        // The colour comes with it; every joint moving vertices has room around it.
        EXPECT_NEAR(s->baseColor.r, 0.9f, 1e-6f);
        ASSERT_EQ(s->jointRadius.size(), 2u);
        // An offset of 1 along the bar and sideways parts whose squares add up to 0.02 give a
        // radius of about 1.00995.
        EXPECT_NEAR(s->jointRadius[0], std::sqrt(1.0f + 0.02f), 1e-5f);
        EXPECT_NEAR(s->jointRadius[1], std::sqrt(1.0f + 0.02f), 1e-5f);
    }
}

TEST(SkinnedModel, WeightsAreMadeToSumToOne) {
    struct Case {
        Vec4 given, kept;
    };
    // The sum is what divides: 2 / 4 and 0.2 / 0.4 both give 0.5. With all zeros there is nothing
    // to divide by, and the first slot takes the whole weight. A negative weight counts as 0
    // before summing, so -1 and 3 become 0 and 3 / 3 = 1; summed as they are, they would give -0.5
    // and 1.5.
    for (const Case& c :
         {Case{{2, 2, 0, 0}, {0.5f, 0.5f, 0, 0}}, Case{{0.2f, 0.2f, 0, 0}, {0.5f, 0.5f, 0, 0}},
          Case{{0, 0, 0, 0}, {1, 0, 0, 0}}, Case{{-1, 3, 0, 0}, {0, 1, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.given.x << " " << c.given.y);
        GltfModel m = readBar();
        m.meshes[0].primitives[0].weights[5] = c.given;
        auto s = build(m);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->weights[5], c.kept);
    }
}

TEST(SkinnedModel, ClipsKeepOnlyJointsAndNodesAboveTheRootAreFoldedIn) {
    GltfModel m = readBar();
    // The model's root node lifts everything by half a metre and is animated itself (not a joint).
    m.nodes[0].translation = Vec3(0, 0.5f, 0);
    // Neither new channel sets a path. Both rely on the default, which the positions checked below
    // show to be translation.
    GltfChannel lift;
    lift.node = 0;
    // Ends at 2 seconds, past the bend's 1, so that counting this channel would show in the
    // duration.
    lift.times = {0, 2};
    lift.values = {Vec4(0), Vec4(0, 3, 0, 0)};
    GltfChannel slide;
    slide.node = 2;
    slide.interpolation = GltfChannel::Interpolation::Step;
    slide.times = {0, 0.5f};
    slide.values = {Vec4(0), Vec4(1, 0, 0, 0)};
    m.animations[0].channels.push_back(lift);
    m.animations[0].channels.push_back(slide);
    auto s = build(m);
    ASSERT_TRUE(s);
    // Node 0 is no joint and has no place in the skeleton, so its lift has to go into the rest
    // position of the topmost joint or be lost.
    expectNear(s->skeleton.rest[0].position, Vec3(0, 0.5f, 0));
    const SkeletalClip& bend = s->clips[0];
    EXPECT_FLOAT_EQ(bend.duration, 1.0f);  // the root node's longer keys are not the clip's
    // Three channels went in. The one on node 0 is dropped, and the tracks keep the order of the
    // channels: Tip's rotation, then Root's position.
    ASSERT_EQ(bend.tracks.size(), 2u);
    const SkeletalClip::Track& root = bend.tracks[1];
    EXPECT_EQ(root.joint, 0);
    EXPECT_TRUE(root.step);  // Tip's rotation glides while Root's position steps
    EXPECT_FALSE(bend.tracks[0].step);
    ASSERT_EQ(root.positions.size(), 2u);
    // The key (1, 0, 0) is relative to node 0, so its lift of 0.5 is added as in the rest pose.
    // Without that, the bar would drop by half a metre once the clip plays.
    expectNear(root.positions[1], Vec3(1, 0.5f, 0));
}

TEST(SkinnedModel, RefusesWhatCannotBeSkinned) {
    struct Case {
        const char* name;
        std::function<void(GltfModel&)> spoil;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"no skinned node", [](GltfModel& m) { m.nodes[1].skin = -1; }, "no skinned mesh"},
        {"a primitive without weights", [](GltfModel& m) { m.meshes[0].primitives[0].weights.clear(); },
         "without joints and weights"},
        {"a weighted joint past the skin", [](GltfModel& m) { m.meshes[0].primitives[0].joints[9][1] = 5; },
         "joint 5 past the 2 joints"},
        {"two joints of one name", [](GltfModel& m) { m.nodes[3].name = "Root"; },
         "two joints named \"Root\""},
        {"a loop above the joints",
         [](GltfModel& m) {
             // With node 2 moved under node 3, its own child, following the parents up from either
             // joint comes round again without end unless the loop is noticed.
             m.nodes[0].children = {1};
             m.nodes[3].children = {2};
         },
         "loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GltfModel m = readBar();
        c.spoil(m);
        std::string error;
        EXPECT_FALSE(SkinnedModel::build(m, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // An unweighted slot may name any joint: it moves nothing.
    GltfModel m = readBar();
    // Joint 9 is past the skin's two joints, but this slot has no weight.
    m.meshes[0].primitives[0].joints[3][3] = 9;
    EXPECT_TRUE(build(m));
}

TEST(SkinnedModel, LoadsAFileOnceAndNamesTheFileWhenItCannot) {
    TempDir dir;
    {
        // The streams are temporaries, gone at the end of their statements, so both files are
        // written out and closed before anything loads them.
        const std::vector<unsigned char> bytes = barGlb();
        std::ofstream(dir.path() / "Bar.glb", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        BarOptions o;
        o.extraJoints = 63;
        const std::vector<unsigned char> big = barGlb(o);
        std::ofstream(dir.path() / "Big.glb", std::ios::binary)
            .write(reinterpret_cast<const char*>(big.data()), static_cast<std::streamsize>(big.size()));
    }
    std::string error;
    auto a = SkinnedModel::load(dir.path() / "Bar.glb", error);
    ASSERT_TRUE(a) << error;
    // The same pointer is expected although the path is spelled with an extra ".", so paths have
    // to be brought to one form before they are compared.
    EXPECT_EQ(SkinnedModel::load(dir.path() / "." / "Bar.glb", error), a);

    // Big.glb has to come last: the check after the loop reads the error it leaves behind.
    for (const char* name : {"Missing.glb", "Big.glb"}) {
        error.clear();
        EXPECT_FALSE(SkinnedModel::load(dir.path() / name, error));
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    EXPECT_NE(error.find("65 joints"), std::string::npos) << error;
}
