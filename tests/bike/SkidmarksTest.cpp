/*
 * Checks the skid marks at two levels: the ring of sections with the mesh built from it, and the
 * wheel layers that feed it. AddSkidMark stores a section and returns its running index, or -1 if
 * it added nothing; the caller passes that index back as the predecessor to continue a trail, or
 * -1 to start one. The mesh follows on the next frame, so tests add sections, step, then read
 * vertices. SkidmarksTest drives the ring by hand, while WheelMarksTest slides a real bike and
 * follows each wheel's lastSkidmark.
 */
#include "BikeTestScene.h"
#include "bike/BikeControl.h"
#include "bike/Skidmarks.h"
#include "bike/WheelSkidmarks.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Mesh.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bike_test::json;

// The material is black with vertex alpha on, because a section's intensity ends up in the alpha
// of its vertices.
json marksObject(json position = json::array({0, 0, 0})) {
    return {{"id", "skidmarks"},
            {"name", "Skidmarks"},
            {"position", position},
            {"components", json::array({{{"type", "MeshRenderer"},
                                         {"material", {{"color", {0, 0, 0, 1}}, {"vertexAlpha", true}}},
                                         {"castShadows", false}},
                                        {{"type", "Skidmarks"}}})}};
}

class SkidmarksTest : public ::testing::Test {
protected:
    SkidmarksTest() {
        // Placed away from the origin so that the move to zero at start-up can be seen.
        ctx.loadJson(json{{"objects", json::array({marksObject({3, 1, -2})})}});
        marks = ctx.find<Skidmarks>();
    }
    // A straight trail of `count` sections a metre apart along +z, on flat ground.
    int trail(int count, int last = -1, float x = 0) {
        // With last at -1 the first section starts a new trail; an earlier index continues that
        // one. z counts from 0 again on each call, whatever the trail already holds.
        for (int i = 0; i < count; ++i) last = marks->AddSkidMark({x, 0, float(i)}, {0, 1, 0}, 0.5f, last);
        return last;
    }
    const Mesh& mesh() { return *marks->mesh(); }

    SceneTestContext ctx;
    Skidmarks* marks = nullptr;
};

TEST_F(SkidmarksTest, WakeUpMakesTheRingOfZeroSectionsAndAnEmptyMeshAtTheOrigin) {
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->skidmarks.size(), 1024u);
    EXPECT_EQ(marks->skidmarks[17].lastIndex, 0);
    EXPECT_EQ(marks->skidmarks[17].pos, Vec3(0));
    ASSERT_NE(marks->mesh(), nullptr);
    // The mesh exists before the first frame, but has no vertices until sections are joined.
    EXPECT_TRUE(mesh().vertices().empty());
    ctx.step();  // start-up
    EXPECT_EQ(marks->transform().position(), Vec3(0)) << "its vertices are world positions";
    EXPECT_FLOAT_EQ(marks->markWidth, 0.275f);
    EXPECT_FLOAT_EQ(marks->groundOffset, 0.02f);
}

TEST_F(SkidmarksTest, IntensityIsCappedAtOneAndANegativeOneAddsNothing) {
    struct Case {
        float given;
        int returned;  // running index, or -1
        float stored;
    } cases[] = {{-0.1f, -1, 0}, {1.5f, 0, 1}, {0, 1, 0}, {0.7f, 2, 0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // No frame runs inside this loop to clear the flag, so it is reset by hand; otherwise one
        // accepted section would hide a later failure to set it.
        marks->updated = false;
        const int before = marks->numMarks;
        EXPECT_EQ(marks->AddSkidMark({1, 0, 2}, {0, 1, 0}, c.given, -1), c.returned);
        // An intensity of 0 still takes a slot and an index; only the negative one is turned away.
        EXPECT_EQ(marks->numMarks, before + (c.returned == -1 ? 0 : 1));
        EXPECT_EQ(marks->updated, c.returned != -1);
        if (c.returned != -1) {
            EXPECT_FLOAT_EQ(marks->skidmarks[std::size_t(c.returned)].intensity, c.stored);
        }
    }
}

TEST_F(SkidmarksTest, SectionsAreLiftedAlongTheNormalAndJoinTheirTrailWithAZeroLengthFirstQuad) {
    // The normal leans a little towards +z, so a lift along it differs from a lift straight up.
    const Vec3 up = glm::normalize(Vec3(0, 1, 0.2f));
    const int a = marks->AddSkidMark({0, 0, 0}, up, 0.5f, -1);
    const int b = marks->AddSkidMark({0, 0, 2}, up, 0.5f, a);
    // The third section bends towards +x, so its corners cannot coincide with the second's.
    const int c = marks->AddSkidMark({1, 0, 4}, up, 0.5f, b);
    const auto& s = marks->skidmarks;
    EXPECT_LT(glm::length(s[0].pos - up * 0.02f), 1e-6f);
    EXPECT_EQ(s[2].lastIndex, b);
    // Across the travel and the normal: -x for a trail along +z on flat-ish ground.
    const Vec3 side = glm::normalize(glm::cross(s[1].pos - s[0].pos, up));
    // Travel along +z crossed with an upward normal points to -x, and posl lies on that side.
    EXPECT_LT(side.x, -0.9f);
    // Half of the mark width: 0.275 / 2 = 0.1375 to either side of the centre.
    EXPECT_LT(glm::length(s[1].posl - (s[1].pos + side * 0.1375f)), 1e-5f);
    EXPECT_LT(glm::length(s[1].posr - (s[1].pos - side * 0.1375f)), 1e-5f);
    EXPECT_EQ(s[1].tangent, Vec4(side, 1));
    // The trail's start takes the second section's corners: no length.
    EXPECT_EQ(s[0].posl, s[1].posl);
    EXPECT_EQ(s[0].posr, s[1].posr);
    EXPECT_EQ(s[0].tangent, s[1].tangent);
    // A later section leaves its predecessor's corners alone.
    EXPECT_NE(s[2].posl, s[1].posl);
    EXPECT_LT(glm::length(s[1].posl - (s[1].pos + side * 0.1375f)), 1e-5f);
    EXPECT_EQ(c, 2);
}

TEST_F(SkidmarksTest, SectionOnTopOfItsPredecessorKeepsTheTrailsDirection) {
    const int a = trail(2);
    const Vec4 along = marks->skidmarks[1].tangent;
    // Same place as section 1, so the step between them has no length and no direction.
    // Normalizing it would give NaN corners, hence the tangent is taken over from the predecessor.
    marks->AddSkidMark({0, 0, 1}, {0, 1, 0}, 0.5f, a);
    EXPECT_EQ(marks->skidmarks[2].tangent, along);
    EXPECT_FALSE(glm::any(glm::isnan(marks->skidmarks[2].posl)));
}

TEST_F(SkidmarksTest, MeshHoldsAQuadPerJoinedSectionInSlotOrder) {
    trail(3);  // slots 0..2: quads at 1, 2
    // Starting with -1 makes slot 3 a trail of its own, so no quad bridges slots 2 and 3.
    const int other = marks->AddSkidMark({5, 0, 0}, {0, 1, 0}, 0.25f, -1);
    marks->AddSkidMark({5, 0, 1}, {0, 1, 0}, 1.0f, other);  // slot 4: quad 3
    ctx.step();
    const auto& s = marks->skidmarks;
    const Mesh& m = mesh();
    // Five sections in two trails give 2 + 1 quads, with 4 vertices and 6 triangle indices each.
    ASSERT_EQ(m.vertices().size(), 12u);
    ASSERT_EQ(m.triangles().size(), 18u);
    // A quad lists its predecessor's left and right corners first, then its own. The third quad
    // therefore starts at vertex 8.
    const std::vector<Vec3> lastQuad{s[3].posl, s[3].posr, s[4].posl, s[4].posr};
    const std::vector<Vec2> corners{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.vertices()[8 + i], lastQuad[i]);
        EXPECT_EQ(m.uv()[8 + i], corners[i]);
        EXPECT_EQ(m.normals()[8 + i], Vec3(0, 1, 0));
        EXPECT_EQ(m.tangents()[8 + i], i < 2 ? s[3].tangent : s[4].tangent);
    }
    // Alpha fades along the quad, from the predecessor's 0.25 to the newer section's 1.
    EXPECT_EQ(m.colors()[8], (Color{0, 0, 0, 0.25f}));
    EXPECT_EQ(m.colors()[11], (Color{0, 0, 0, 1.0f}));
    const std::vector<std::uint32_t> lastTriangles(m.triangles().end() - 6, m.triangles().end());
    // The two triangles share the edge from 10 to 9, and their order fixes the winding.
    EXPECT_EQ(lastTriangles, (std::vector<std::uint32_t>{8, 10, 9, 10, 11, 9}));
    EXPECT_EQ(m.vertices()[0], s[0].posl);
    EXPECT_EQ(m.vertices()[2], s[1].posl);
    EXPECT_TRUE(m.validate().empty()) << m.validate();
}

TEST_F(SkidmarksTest, OnceTheRingIsFullQuadsWhosePredecessorIsNextToGoAreLeftOut) {
    // One trail of n sections a metre apart: section k joins k - 1. A quad is drawn only while its
    // predecessor's index is above numMarks - maxMarks.
    struct Case {
        int sections;
        std::size_t quads;
    } cases[] = {{10, 9}, {1023, 1022}, {1024, 1022}, {1025, 1022}, {1030, 1022}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sections);
        // A fresh scene for each case puts numMarks back to 0; without it the counts would add up.
        ctx.loadJson(json{{"objects", json::array({marksObject()})}});
        marks = ctx.find<Skidmarks>();
        trail(c.sections);
        ctx.step();
        // The trail's first section has no predecessor and so no quad: 10 sections give 9. With
        // 1024 the predecessor must be above 0, which leaves 1 to 1022, so 1022 quads. With 1025
        // it must be above 1, leaving 2 to 1023, again 1022.
        EXPECT_EQ(mesh().vertices().size(), 4 * c.quads);
        EXPECT_LE(mesh().vertices().size(), 4096u);
        EXPECT_LE(mesh().triangles().size(), 6144u);
    }
}

TEST_F(SkidmarksTest, TheSectionAfterTheLastSlotOverwritesTheOldest) {
    const int last = trail(1025);
    // The returned index keeps counting past the ring's size; the slot is the index modulo 1024,
    // so 1024 lands in slot 0.
    EXPECT_EQ(last, 1024);
    EXPECT_EQ(marks->numMarks, 1025);
    // lastIndex holds a running index too, not a slot number.
    EXPECT_EQ(marks->skidmarks[0].lastIndex, 1023);
    EXPECT_FLOAT_EQ(marks->skidmarks[0].pos.z, 1024);
    ctx.step();
    // Slot 0 now comes first: the newest quad, joining section 1023 to 1024.
    EXPECT_EQ(mesh().vertices()[0], marks->skidmarks[1023].posl);
    EXPECT_EQ(mesh().vertices()[2], marks->skidmarks[0].posl);
    // Section 2's predecessor is section 1, the next to be overwritten: left out, so the second quad
    // is section 3's.
    EXPECT_EQ(mesh().vertices()[6], marks->skidmarks[3].posl);
}

TEST_F(SkidmarksTest, MeshIsRebuiltOnlyOnFramesAfterSectionsWereAdded) {
    trail(2);
    ctx.step();
    const auto version = mesh().version();
    EXPECT_FALSE(marks->updated);
    ctx.step(3);
    EXPECT_EQ(mesh().version(), version);
    // Passing 1 joins the new section to the trail's second one, so the rebuilt mesh has two
    // quads, 8 vertices.
    trail(1, 1);
    ctx.step();
    EXPECT_GT(mesh().version(), version);
    EXPECT_EQ(mesh().vertices().size(), 8u);
}

// Bike1 on the street with the scene's marks; the bike's wheels get their mark layers on the first frame.
class WheelMarksTest : public bike_test::RideFixture {
protected:
    void loadWithMarks(bool withMarks = true) {
        load(json::object(), json::array({0, 0.05, 0}), json::array({0, 0, 0}),
             withMarks ? json::array({marksObject()}) : json::array());
        // Half a second is 25 frames: the wheels get their layers on the first, and the bike comes
        // to rest on the others.
        settle(0.5f);
    }
    // Null when the wheel has no mark layer.
    WheelSkidmarks* marksOf(WheelCollider& wheel) { return wheel.getComponent<WheelSkidmarks>(); }
    // Throws the bike sideways across its own direction, as a slide does.
    void slide() {
        // 8 forward and 6 sideways make a speed of 10 at about 37 degrees to the bike's heading.
        // The whole velocity is replaced, any fall included.
        body().setVelocity(bike().transform().forward() * 8.0f + bike().transform().right() * 6.0f);
    }
};

TEST_F(WheelMarksTest, WheelsThereOnTheFirstFrameGetMarkLayersAndLaterOnesNone) {
    loadWithMarks();
    ASSERT_NE(marksOf(front()), nullptr);
    ASSERT_NE(marksOf(rear()), nullptr);
    EXPECT_TRUE(ctx.find<Skidmarks>()->skidmake);
    EXPECT_EQ(marksOf(rear())->skidCaller.get(), &bike().gameObject());
    EXPECT_EQ(marksOf(rear())->wheel_col.get(), &rear());
    EXPECT_EQ(marksOf(rear())->skidmarks.get(), ctx.find<Skidmarks>());
    // By now the frame on which the bike hands out the layers is over, so a wheel added under it
    // stays without one.
    GameObject* late = ctx.scene().createObject("LateWheel", &bike().transform());
    late->addComponent<WheelCollider>();
    ctx.step(3);
    EXPECT_EQ(late->getComponent<WheelSkidmarks>(), nullptr);
}

TEST_F(WheelMarksTest, SlidingWheelLaysATrailThatEndsWhenItGrips) {
    loadWithMarks();
    auto* marks = ctx.find<Skidmarks>();
    ctx.step();
    EXPECT_EQ(marksOf(rear())->lastSkidmark, -1) << "rolling straight lays nothing";
    slide();
    ctx.step(2);  // the wheel reports the slide of the step before
    const int first = marksOf(rear())->lastSkidmark;
    ASSERT_GE(first, 0);
    ctx.step();
    const int second = marksOf(rear())->lastSkidmark;
    // Greater, not exactly one more: both wheels add to the same ring, so the front one may take
    // indices in between. The link through lastIndex is what proves the trail.
    ASSERT_GT(second, first);
    EXPECT_EQ(marks->skidmarks[std::size_t(second)].lastIndex, first);
    EXPECT_GT(marks->skidmarks[std::size_t(second)].intensity, 0.2f);
    // With no motion left the tyre has nothing to slide on; the quads already laid stay in the
    // mesh.
    body().setVelocity(Vec3(0));
    body().setAngularVelocity(Vec3(0));
    ctx.step(3);
    EXPECT_EQ(marksOf(rear())->lastSkidmark, -1) << "gripping again ends the trail";
    EXPECT_GT(marks->mesh()->vertices().size(), 0u);
}

TEST_F(WheelMarksTest, AirborneWheelKeepsItsTrailAndJoinsItOnLandingByOneLongSection) {
    loadWithMarks();
    auto* marks = ctx.find<Skidmarks>();
    WheelSkidmarks& wheel = *marksOf(rear());
    slide();
    ctx.step(3);
    ASSERT_GE(wheel.lastSkidmark, 0);
    // Up in the air, still sliding: once the wheel has lost the ground its mark layer goes quiet.
    body().teleport(bike().transform().position() + Vec3(0, 0.8f, 0), bike().transform().rotation());
    slide();
    // Losing the ground can take a few frames, during which the wheel may still add sections. The
    // last index is therefore read after the layer has gone quiet.
    for (int i = 0; i < 10 && wheel.enabled(); ++i) ctx.step();
    ASSERT_FALSE(wheel.enabled());
    const int beforeTakeOff = wheel.lastSkidmark;
    ASSERT_GE(beforeTakeOff, 0);
    const Vec3 takeOff = marks->skidmarks[std::size_t(beforeTakeOff)].pos;
    ctx.step(3);
    ASSERT_FALSE(wheel.enabled()) << "still in the air";
    EXPECT_EQ(wheel.lastSkidmark, beforeTakeOff);
    // Land sliding: the first new section joins the one before take-off.
    for (int i = 0; i < 100 && !wheel.enabled(); ++i) {
        // Renewed each frame so that the bike is still sliding at touchdown. It also wipes out the
        // falling speed gained so far, so the descent is slow and the loop allows 100 frames.
        slide();
        ctx.step();
    }
    ASSERT_TRUE(wheel.enabled());
    for (int i = 0; i < 5 && wheel.lastSkidmark == beforeTakeOff; ++i) {
        slide();
        ctx.step();
    }
    int landed = wheel.lastSkidmark;
    ASSERT_GT(landed, beforeTakeOff);
    // Several sections may follow the landing before the check, so this walks back along the trail
    // to the one that joins the take-off. Using the running index as a slot number holds only
    // while fewer than 1025 sections have been added.
    while (landed > beforeTakeOff && marks->skidmarks[std::size_t(landed)].lastIndex != beforeTakeOff)
        landed = marks->skidmarks[std::size_t(landed)].lastIndex;
    ASSERT_EQ(marks->skidmarks[std::size_t(landed)].lastIndex, beforeTakeOff);
    const Vec3 join = marks->skidmarks[std::size_t(landed)].pos - takeOff;
    // At a speed of 10 a frame covers about 0.2 m, so a gap above 1 m cannot be an ordinary
    // section.
    EXPECT_GT(glm::length(join), 1.0f) << "one long section across the jump";
}

TEST_F(WheelMarksTest, WithoutTheScenesMarksEachWheelSaysSoOnceAndLaysNothing) {
    // Capturing starts before the load, so the count below covers the whole run.
    LogCapture log;
    loadWithMarks(false);
    // The layers are added by hand here, one to each wheel.
    for (WheelCollider* wheel : {&front(), &rear()}) wheel->gameObject().addComponent<WheelSkidmarks>();
    slide();
    ctx.step(5);
    int said = 0;
    for (const std::string& line : log.lines())
        said += line.find("No skidmarks object found. Skidmarks will not be drawn") != std::string::npos;
    // Two wheels over five frames give two lines, not ten: one message per wheel.
    EXPECT_EQ(said, 2);
    EXPECT_EQ(marksOf(rear())->lastSkidmark, -1);
}

}  // namespace
