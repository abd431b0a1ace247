/*
 * Drives an Animator frame by frame inside a real scene and checks both what it reports (state,
 * fade, time) and the pose it leaves on the bones. A test builds a character from clips made in
 * code and a JSON graph, sets parameters, steps the context and reads the bones back. Times follow
 * from counting frames, so parameters must be set before the step that is to see them. Later tests
 * cover the failure side: unknown names, unreadable graphs and a model that arrives late.
 */
#include "platform/anim/Animator.h"

#include "AnimatorFixture.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace animfix;

namespace {

// Eighth-second frames keep every time in these tests exact in binary.
SceneTestContext::Setup eighths() {
    SceneTestContext::Setup s;
    s.frameTime = 0.125f;
    return s;
}

// The context starts with an empty scene and each test adds its own characters. GoogleTest makes a
// new fixture per test, so nothing carries over between tests, but the cases looped over inside
// one test share a scene and have to clean up after themselves.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() : ctx(eighths()) { ctx.loadJson(R"({"objects": []})"); }

    Character make(std::vector<SkeletalClip> clips, const json& graph) {
        return addCharacter(ctx.scene(), rigModel(std::move(clips)), graphOf(graph));
    }
    // States A, B, C playing marker clips 1, 2, 3, and the given parameters and transitions.
    Character markers(const json& parameters, const json& transitions) {
        // No entry state is named, and the tests rely on A, the first in the list, being the one
        // that starts. The clip names here must match those of the marker clips given to the model
        // below.
        json g = {{"parameters", parameters},
                  {"states",
                   {{{"name", "A"}, {"clip", "One"}},
                    {{"name", "B"}, {"clip", "Two"}},
                    {{"name", "C"}, {"clip", "Three"}}}},
                  {"transitions", transitions}};
        return make({markerClip("One", 1), markerClip("Two", 2), markerClip("Three", 3)}, g);
    }
    // Reads the blend straight off one bone. Clip One holds x at 1 and clip Two at 2, so a value
    // of 1.25 means a quarter of the way from One to Two.
    static float marker(const Character& c) { return c.bone(kSpine).localPosition().x; }

    SceneTestContext ctx;
};

TEST_F(AnimatorTest, TransitionsOnBoolFloatAndTriggerCrossFadeLinearly) {
    // One kind of condition. notYet leaves the parameter at a value that must not start the
    // transition, fire moves it to one that must.
    struct Case {
        const char* what;
        json parameter;
        json condition;
        std::function<void(Animator&)> notYet, fire;
    };
    // The float cases put notYet exactly on the threshold, which pins the comparisons as strict:
    // 0.5 is not greater than 0.5, and -2 is not less than -2. The "bool false" case defaults to
    // true, since a bool starting at false would meet its condition at once.
    const Case cases[] = {
        {"bool",
         {{"name", "p"}, {"type", "bool"}},
         {{"parameter", "p"}, {"is", true}},
         [](Animator& a) { a.setBool("p", false); },
         [](Animator& a) { a.setBool("p", true); }},
        {"bool false",
         {{"name", "p"}, {"type", "bool"}, {"default", true}},
         {{"parameter", "p"}, {"is", false}},
         [](Animator& a) { a.setBool("p", true); },
         [](Animator& a) { a.setBool("p", false); }},
        {"greater",
         {{"name", "p"}, {"type", "float"}},
         {{"parameter", "p"}, {"greater", 0.5}},
         [](Animator& a) { a.setFloat("p", 0.5f); },
         [](Animator& a) { a.setFloat("p", 0.51f); }},
        {"less",
         {{"name", "p"}, {"type", "float"}},
         {{"parameter", "p"}, {"less", -2}},
         [](Animator& a) { a.setFloat("p", -2); },
         [](Animator& a) { a.setFloat("p", -2.5f); }},
        {"trigger",
         {{"name", "p"}, {"type", "trigger"}},
         {{"parameter", "p"}},
         [](Animator&) {},
         [](Animator& a) { a.setTrigger("p"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fade of 0.5 s takes four frames of 0.125 s, so there are three frames to look at
        // within it and a fourth that ends it.
        Character c =
            markers(json::array({k.parameter}),
                    {{{"from", "A"}, {"to", "B"}, {"duration", 0.5}, {"conditions", {k.condition}}}});
        ASSERT_TRUE(c.animator->isValid());
        k.notYet(*c.animator);
        ctx.step(3);
        EXPECT_EQ(c.animator->currentState(), "A");
        EXPECT_FLOAT_EQ(marker(c), 1.0f);
        k.fire(*c.animator);
        // Each frame adds 0.125 / 0.5 = 0.25 of progress, beginning with the very frame that sees
        // the condition. With weights 1 - p and p the marker is (1 - p) * 1 + p * 2 = 1 + p, so
        // the frames read 1.25, 1.5 and 1.75.
        for (int frame = 1; frame <= 3; ++frame) {
            ctx.step();
            const float progress = 0.25f * static_cast<float>(frame);
            EXPECT_TRUE(c.animator->isInTransition());
            EXPECT_EQ(c.animator->currentState(), "B") << "the destination while fading";
            EXPECT_NEAR(c.animator->transitionProgress(), progress, 1e-5f);
            EXPECT_NEAR(marker(c), 1.0f + progress, 1e-5f);
        }
        // The fourth frame brings progress to 1 and closes the fade. B's clock has run since the
        // fade began, not since it ended, hence a state time of 4 * 0.125 = 0.5 s.
        ctx.step();
        EXPECT_FALSE(c.animator->isInTransition());
        EXPECT_FLOAT_EQ(marker(c), 2.0f);
        EXPECT_NEAR(c.animator->stateTime(), 0.5f, 1e-6f);
        // A trigger is read through getBool. If it stayed set after use, it could start another
        // transition later without being set again.
        if (std::string(k.what) == "trigger") {
            EXPECT_FALSE(c.animator->getBool("p")) << "consumed by the transition";
        }
        // The character has to be gone before the next case adds its own; the step gives the scene
        // a frame to carry out the destroy.
        ctx.scene().destroy(c.object);
        ctx.step();
    }
}

// Uses a moving clip for A, because a marker clip holds one value and would look the same whether
// its time ran on or stood still.
TEST_F(AnimatorTest, TheStateFadedOutOfKeepsPlaying) {
    const SkeletalClip moving =
        clip("Move", 1, {positions(kSpine, {0, 1}, {Vec3(0, 0.2f, 0), Vec3(1, 0.2f, 0)})});
    json g = {{"parameters", {{{"name", "go"}, {"type", "trigger"}}}},
              {"states", {{{"name", "A"}, {"clip", "Move"}}, {{"name", "B"}, {"clip", "Two"}}}},
              {"transitions",
               {{{"from", "A"}, {"to", "B"}, {"duration", 0.5}, {"conditions", {{{"parameter", "go"}}}}}}}};
    Character c = make({moving, markerClip("Two", 2)}, g);
    ctx.step(2);
    c.animator->setTrigger("go");
    // A is at 0.25 s when the trigger is set and at 0.5 s two frames later, with the fade at 0.5,
    // which gives 0.25 + 1 = 1.25. Had A frozen when the fade began, the result would be 0.125 + 1
    // = 1.125.
    ctx.step(2);  // half-way: A at 0.5 s of its clip, B at full marker
    EXPECT_NEAR(marker(c), 0.5f * 0.5f + 0.5f * 2.0f, 1e-5f);
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveTheirOwnDestinationAlone) {
    Character c =
        markers(json::array({{{"name", "fall"}, {"type", "bool"}}, {{"name", "go"}, {"type", "trigger"}}}),
                {{{"from", "A"}, {"to", "B"}, {"conditions", {{{"parameter", "go"}}}}},
                 {{"from", "Any"}, {"to", "C"}, {"conditions", {{{"parameter", "fall"}, {"is", true}}}}}});
    // The transition from A gives no duration, so one step is enough both to leave A and to show
    // B's pose in full.
    c.animator->setTrigger("go");
    ctx.step();
    EXPECT_EQ(c.animator->currentState(), "B") << "a fade of no length switches at once";
    EXPECT_FLOAT_EQ(marker(c), 2.0f);
    // A bool is not used up as a trigger is, so the condition for C holds on all the frames that
    // follow.
    c.animator->setBool("fall", true);
    ctx.step();
    EXPECT_EQ(c.animator->currentState(), "C");
    ctx.step(3);
    EXPECT_EQ(c.animator->currentState(), "C");
    // C gets 0.125 s on the frame it is entered and three more frames after that, 0.5 s in all. If
    // the Any transition applied to C as well, C would restart each frame and stay at 0.125 s.
    EXPECT_NEAR(c.animator->stateTime(), 0.5f, 1e-6f) << "C did not restart while its condition held";
    EXPECT_FLOAT_EQ(marker(c), 3.0f);
}

TEST_F(AnimatorTest, ExitTimeHoldsTheTransitionUntilThatMuchOfTheState) {
    // There are no conditions here, so the exit time alone decides when A is left.
    Character c = markers(json::array(), {{{"from", "A"}, {"to", "B"}, {"exitTime", 0.5}}});
    // The fourth frame lands exactly on the exit time and A is still current. The time is judged
    // before the frame advances it, so the switch comes on the fifth frame, and B then gets that
    // whole frame: 0.125 of its 1 s clip.
    ctx.step(4);  // 0.5 s of a 1 s clip
    EXPECT_EQ(c.animator->currentState(), "A");
    EXPECT_NEAR(c.animator->normalizedTime(), 0.5f, 1e-6f);
    ctx.step();
    EXPECT_EQ(c.animator->currentState(), "B");
    EXPECT_NEAR(c.animator->normalizedTime(), 0.125f, 1e-6f) << "B starts from its beginning";
}

TEST_F(AnimatorTest, BlendTreesPlayInNormalisedTimeAndBlendWeighted) {
    // Both clips move the marker from 0 to 1 over their own length.
    const SkeletalClip shortClip =
        clip("Short", 1, {positions(kSpine, {0, 1}, {Vec3(0, 0.2f, 0), Vec3(1, 0.2f, 0)})});
    const SkeletalClip longClip =
        clip("Long", 2, {positions(kSpine, {0, 2}, {Vec3(0, 0.2f, 0), Vec3(1, 0.2f, 0)})});
    json g = {{"parameters", {{{"name", "x"}, {"type", "float"}, {"default", 0.5}}}},
              {"states",
               {{{"name", "S"},
                 {"blend",
                  {{"parameter", "x"},
                   {"children",
                    {{{"threshold", 0}, {"clip", "Short"}}, {{"threshold", 1}, {"clip", "Long"}}}}}}}}}};
    Character c = make({shortClip, longClip}, g);
    // At x = 0.5 both clips weigh a half, so the blended length is 0.5 * 1 + 0.5 * 2 = 1.5 s and
    // the phase 0.75 / 1.5 = 0.5. Played in plain seconds instead, the clips would stand at 0.75
    // and 0.375 and the marker would read 0.5625.
    ctx.step(6);  // 0.75 s at a blended length of 1.5 s
    EXPECT_NEAR(c.animator->normalizedTime(), 0.5f, 1e-6f);
    EXPECT_NEAR(marker(c), 0.5f, 1e-5f) << "both clips half-way through their own lengths";
    c.animator->setFloat("x", 0.25f);
    // The length becomes 0.75 * 1 + 0.25 * 2 = 1.25 s. The phase already reached is kept and only
    // the new frame uses the new length: 0.5 + 0.1 = 0.6. Dividing the total time by the new
    // length would jump to 0.875 / 1.25 = 0.7.
    ctx.step();  // the length is now 1.25 s
    const float phase = 0.5f + 0.125f / 1.25f;
    EXPECT_NEAR(c.animator->normalizedTime(), phase, 1e-5f);
    EXPECT_NEAR(marker(c), phase, 1e-5f);
}

TEST_F(AnimatorTest, BlendedRotationsFlipIntoOneHemisphereAndStayUnit) {
    // The second clip writes its rotation with the opposite sign, as exporters do.
    const SkeletalClip a = clip("A", 1, {rotations(kSpine, {0}, {yaw(60)})});
    // A quaternion and its negative are the same rotation, but averaged as they stand these two
    // nearly cancel: the sum has a length of about 0.09 and points nowhere near either. One has to
    // be negated before the weights are applied.
    const SkeletalClip b = clip("B", 1, {rotations(kSpine, {0}, {-yaw(80)})});
    json g = {{"parameters", {{{"name", "x"}, {"type", "float"}, {"default", 0.5}}}},
              {"states",
               {{{"name", "S"},
                 {"blend",
                  {{"parameter", "x"},
                   {"children", {{{"threshold", 0}, {"clip", "A"}}, {{"threshold", 1}, {"clip", "B"}}}}}}}}}};
    Character c = make({a, b}, g);
    ctx.step();
    const Quat q = c.bone(kSpine).localRotation();
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    // Half-way between yaws of 60 and 80 degrees is 70. The absolute value accepts either sign of
    // the result, as both stand for that rotation.
    EXPECT_NEAR(std::abs(glm::dot(q, yaw(70))), 1.0f, 1e-4f);
}

TEST_F(AnimatorTest, StateSpeedSpeedParameterAndAnimatorSpeedSetTheRate) {
    const SkeletalClip moving =
        clip("Move", 1, {positions(kSpine, {0, 1}, {Vec3(0, 0.2f, 0), Vec3(1, 0.2f, 0)})});
    // A state's speed settings with the phase and marker expected after 0.5 s of a 1 s clip. The
    // rate goes to the "rate" parameter, which matters only to states that name it as their
    // speedParameter.
    struct Case {
        const char* what;
        json state;
        float rate, animatorSpeed, phase, marker;
    };
    // The parameter replaces the state's speed rather than scaling it: 0.5 * 0.5 s = 0.25, with
    // the 3 ignored. The animator's speed does multiply: 0.5 * 2 * 0.5 s = 0.5. Backwards, the
    // reported phase goes negative; a looping clip at -0.25 shows its pose at 0.75, while one that
    // does not loop holds its first pose.
    const Case cases[] = {
        {"authored", {{"speed", 1}}, 0, 1, 0.5f, 0.5f},
        {"state speed", {{"speed", 1.5}}, 0, 1, 0.75f, 0.75f},
        {"parameter in its place", {{"speed", 3}, {"speedParameter", "rate"}}, 0.5f, 1, 0.25f, 0.25f},
        {"animator speed", {{"speedParameter", "rate"}}, 0.5f, 2, 0.5f, 0.5f},
        {"backwards wraps", {{"speedParameter", "rate"}}, -0.5f, 1, -0.25f, 0.75f},
        {"backwards holds", {{"speed", -1}, {"loop", false}}, 0, 1, -0.5f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        json state = k.state;
        state["name"] = "S";
        state["clip"] = "Move";
        Character c =
            make({moving}, {{"parameters", {{{"name", "rate"}, {"type", "float"}}}}, {"states", {state}}});
        // Set in all the cases, so a rate of 0 also shows that a state without a speedParameter is
        // not stopped by it.
        c.animator->setFloat("rate", k.rate);
        c.animator->setSpeed(k.animatorSpeed);
        ctx.step(4);  // 0.5 s
        EXPECT_NEAR(c.animator->normalizedTime(), k.phase, 1e-6f);
        EXPECT_NEAR(marker(c), k.marker, 1e-5f);
        ctx.scene().destroy(c.object);
        ctx.step();
    }
}

TEST_F(AnimatorTest, TimeScaleZeroHoldsThePoseAndTheState) {
    const SkeletalClip moving =
        clip("Move", 1, {positions(kSpine, {0, 1}, {Vec3(0, 0.2f, 0), Vec3(1, 0.2f, 0)})});
    json g = {{"parameters", {{{"name", "go"}, {"type", "bool"}}}},
              {"states", {{{"name", "A"}, {"clip", "Move"}}, {{"name", "B"}, {"clip", "Two"}}}},
              {"transitions",
               {{{"from", "A"}, {"to", "B"}, {"conditions", {{{"parameter", "go"}, {"is", true}}}}}}}};
    Character c = make({moving, markerClip("Two", 2)}, g);
    ctx.step(2);
    EXPECT_NEAR(marker(c), 0.25f, 1e-5f);
    // Frames still run at a time scale of 0, but no time passes in them. The condition becomes
    // true in that span and must wait, as a switch to B would change the pose while time stands
    // still.
    ctx.runtime().clock().setTimeScale(0);
    c.animator->setBool("go", true);
    ctx.step(5);
    EXPECT_NEAR(marker(c), 0.25f, 1e-5f);
    EXPECT_EQ(c.animator->currentState(), "A");
    EXPECT_NEAR(c.animator->normalizedTime(), 0.25f, 1e-6f);
    ctx.runtime().clock().setTimeScale(1);
    // Being a bool, "go" is still set when time resumes, so the first frame with time in it takes
    // the transition.
    ctx.step();
    EXPECT_EQ(c.animator->currentState(), "B");
}

TEST_F(AnimatorTest, DisabledLeavesTheBonesAloneAndEnablingContinues) {
    const SkeletalClip moving =
        clip("Move", 1, {positions(kSpine, {0, 1}, {Vec3(0, 0.2f, 0), Vec3(1, 0.2f, 0)})});
    Character c = make({moving}, {{"states", {{{"name", "A"}, {"clip", "Move"}}}}});
    ctx.step(2);
    c.animator->setEnabled(false);
    // One bone the clip moves and one it has no track for, so both kinds are shown to be left
    // alone while the animator is off.
    c.bone(kSpine).setLocalPosition(Vec3(5, 5, 5));
    c.bone(kHips).setLocalRotation(yaw(30));
    ctx.step(3);
    EXPECT_EQ(c.bone(kSpine).localPosition(), Vec3(5, 5, 5));
    EXPECT_NEAR(std::abs(glm::dot(c.bone(kHips).localRotation(), yaw(30))), 1.0f, 1e-6f);
    EXPECT_NEAR(c.animator->normalizedTime(), 0.25f, 1e-6f);
    c.animator->setEnabled(true);
    ctx.step();
    EXPECT_NEAR(c.animator->normalizedTime(), 0.375f, 1e-6f) << "on from where it was";
    EXPECT_NEAR(marker(c), 0.375f, 1e-5f);
    // The clip has no track for the hips, yet the rotation set by hand is gone. Once enabled, the
    // animator writes untracked bones too, putting them back to their bind rotation.
    EXPECT_EQ(c.bone(kHips).localRotation(), Quat(1, 0, 0, 0));
}

// Root motion: loops that walk the root 1 m forward (rising 0.1 m), or turn it 90 degrees, a second.
TEST_F(AnimatorTest, RootMotionMovesTheObjectOrTheBone) {
    const SkeletalClip walk = clip("Walk", 1, {positions(kHips, {0, 1}, {Vec3(0, 1, 0), Vec3(0, 1.1f, 1)})});
    const SkeletalClip turn = clip("Turn", 1, {rotations(kHips, {0, 0.5f, 1}, {yaw(0), yaw(45), yaw(90)})});
    for (bool apply : {true, false}) {
        SCOPED_TRACE(apply ? "applied" : "left on the bone");
        Character w = make({walk}, {{"states", {{{"name", "W"}, {"clip", "Walk"}}}}});
        w.animator->setApplyRootMotion(apply);
        ctx.step(10);  // 1.25 s: across the loop's wrap
        // The delta is the travel of the last frame, 1 m/s * 0.125 s, and is reported whether or
        // not it is applied. The clip also rises 0.0125 m a frame, which must not show up in it.
        EXPECT_NEAR(w.animator->deltaPosition().z, 0.125f, 1e-4f);
        EXPECT_NEAR(w.animator->deltaPosition().y, 0.0f, 1e-6f) << "horizontal travel only";
        const Vec3 bone = w.bone(kHips).localPosition();
        // 1.25 s is a quarter into the second loop, so the height is 1 + 0.25 * 0.1 = 1.025 in
        // both modes. Forward travel differs: applied, the object has gone the full 1.25 m and the
        // bone stays at 0; left on the bone, it starts again at the wrap and reads 0.25.
        EXPECT_NEAR(bone.y, 1.025f, 1e-4f) << "the height stays on the bone";
        if (apply) {
            EXPECT_NEAR(w.object->transform().position().z, 1.25f, 1e-4f) << "no jump back at the wrap";
            EXPECT_NEAR(bone.z, 0.0f, 1e-5f);
        } else {
            EXPECT_EQ(w.object->transform().position(), Vec3(0.0f));
            EXPECT_NEAR(bone.z, 0.25f, 1e-4f);
        }

        Character t = make({turn}, {{"states", {{{"name", "T"}, {"clip", "Turn"}}}}});
        t.animator->setApplyRootMotion(apply);
        ctx.step(4);
        // 90 degrees a second over 0.125 s is 11.25 degrees. After four frames the 45 degrees must
        // sit on the object or on the bone, not on both.
        const float perFrame = glm::degrees(glm::angle(t.animator->deltaRotation()));
        EXPECT_NEAR(perFrame, 11.25f, 1e-2f);
        const float objectYaw = math::deltaAngle(0, t.object->transform().eulerAngles().y);
        const float boneYaw = math::deltaAngle(0, math::toEuler(t.bone(kHips).localRotation()).y);
        EXPECT_NEAR(objectYaw, apply ? 45.0f : 0.0f, 1e-2f);
        EXPECT_NEAR(boneYaw, apply ? 0.0f : 45.0f, 1e-2f);
        ctx.scene().destroy(w.object);
        ctx.scene().destroy(t.object);
        ctx.step();
    }
}

TEST_F(AnimatorTest, UnknownParameterAtRunTimeLogsOncePerName) {
    Character c = markers(json::array({{{"name", "flag"}, {"type", "bool"}}}), json::array());
    // Capturing begins once the character exists, so the lines counted below come from the calls
    // in this test.
    LogCapture log;
    c.animator->setFloat("nope", 1);
    c.animator->setFloat("nope", 2);
    EXPECT_FLOAT_EQ(c.animator->getFloat("nope"), 0.0f);
    c.animator->setBool("other", true);
    // A known name of the wrong type is treated like an unknown one: a line is logged once and the
    // bool keeps its value.
    c.animator->setFloat("flag", 1);  // a bool, not a float
    c.animator->setFloat("flag", 1);
    EXPECT_FALSE(c.animator->getBool("flag"));
    EXPECT_FALSE(c.animator->hasParameter("nope"));
    EXPECT_TRUE(c.animator->hasParameter("flag"));
    // Counts the lines that quote the given name. Two sets and a get all used "nope", and together
    // they may log only one line.
    auto count = [&](const std::string& text) {
        return std::count_if(log.lines().begin(), log.lines().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("\"nope\""), 1);
    EXPECT_EQ(count("\"other\""), 1);
    EXPECT_EQ(count("\"flag\""), 1);
    ctx.step();
    EXPECT_FLOAT_EQ(marker(c), 1.0f) << "still playing";
}

TEST_F(AnimatorTest, GraphFilesWithUnknownNamesAreRefusedAndTheBindPoseStays) {
    TempDir dir;
    // A graph file that must be refused. Empty text means no file is written, and name is what the
    // one logged line has to contain.
    struct Case {
        const char* what;
        std::string text;
        std::string name;
    };
    const std::string state = R"("states": [{"name": "A", "clip": "One"}, {"name": "B", "clip": "Two"}])";
    const Case cases[] = {
        {"parameter",
         "{" + state +
             R"(, "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "speed", "greater": 1}]}]})",
         "unknown parameter \"speed\""},
        {"state", "{" + state + R"(, "transitions": [{"from": "A", "to": "Run"}]})", "unknown state \"Run\""},
        {"clip", R"({"states": [{"name": "A", "clip": "One"}, {"name": "B", "clip": "Sprint"}]})",
         "unknown clip \"Sprint\""},
        {"json", "{" + state + ", ]", "invalid JSON"},
        {"file", "", "cannot open"},
    };
    // The animator looks its controller up by a path relative to the assets root, so the temporary
    // file's path is rewritten in those terms.
    const std::filesystem::path assetsRoot = ctx.runtime().assets().root();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The case is part of the file name, which lets the lines about this file be picked out of
        // the log below.
        const std::string file = std::string("Bad_") + k.what + ".anim.json";
        const std::filesystem::path path = k.text.empty() ? dir.path() / file : dir.write(file, k.text);
        LogCapture log;
        Character c = addCharacter(ctx.scene(), rigModel({markerClip("One", 1), markerClip("Two", 2)}),
                                   nullptr, std::filesystem::relative(path, assetsRoot).string());
        // Several frames, so that an error repeated each frame would show up as more than one
        // line.
        ctx.step(3);
        EXPECT_FALSE(c.animator->isValid());
        std::vector<std::string> lines;
        for (const std::string& l : log.lines())
            if (l.find(file) != std::string::npos) lines.push_back(l);
        // Asserted rather than expected, because the next check reads the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(k.name), std::string::npos) << lines[0];
        EXPECT_EQ(c.bone(kSpine).localPosition(), Vec3(0, 0.2f, 0)) << "the bind pose";
        EXPECT_EQ(c.animator->currentState(), "");
        c.animator->setFloat("anything", 1);  // no graph: nothing more to say
        ctx.scene().destroy(c.object);
        ctx.step();
    }
}

TEST_F(AnimatorTest, ReadsItsControllerFromTheAssetsWhenTheSceneLoads) {
    TempDir dir;
    const std::filesystem::path path = dir.write(
        "Walker.anim.json",
        R"({"entry": "B", "states": [{"name": "A", "clip": "One"}, {"name": "B", "clip": "Two"}]})");
    Character c = addCharacter(ctx.scene(), rigModel({markerClip("One", 1), markerClip("Two", 2)}), nullptr,
                               std::filesystem::relative(path, ctx.runtime().assets().root()).string());
    ctx.step();
    ASSERT_TRUE(c.animator->isValid());
    EXPECT_EQ(c.animator->currentState(), "B");
    EXPECT_FLOAT_EQ(marker(c), 2.0f);
}

TEST_F(AnimatorTest, AModelGivenAfterWakeUpIsFittedThen) {
    auto model = rigModel({markerClip("One", 1)});
    Character c =
        addCharacter(ctx.scene(), nullptr, graphOf({{"states", {{{"name", "A"}, {"clip", "One"}}}}}));
    // With a graph but no model there are no bones to fit it to, so the animator stays invalid. It
    // must look again later and not give up after this first frame.
    ctx.step();
    EXPECT_FALSE(c.animator->isValid());
    c.renderer->setModel(model);
    ctx.step();
    EXPECT_TRUE(c.animator->isValid());
    EXPECT_FLOAT_EQ(marker(c), 1.0f);
}

}  // namespace
