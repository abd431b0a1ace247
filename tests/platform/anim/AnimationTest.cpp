/*
 * Tests the Animation component by loading scenes written as JSON, stepping them in fixed
 * quarter-second frames and comparing transforms and component fields with values worked out by
 * hand. track() and clipOf() build the clip data and moverScene() puts it on an object with a
 * camera two levels below. Later tests check that bad clip data stops the load with a precise
 * error, that a target lost after loading is only logged, and that sampling a track directly stays
 * within its keys.
 */
#include "platform/anim/Animation.h"
#include "platform/core/SceneError.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// Quarter-second frames land exactly on the keys.
SceneTestContext::Setup quarterSeconds() {
    SceneTestContext::Setup s;
    // 0.25 has an exact binary form, so four frames add up to 1 with no rounding.
    s.frameTime = 0.25f;
    return s;
}

// An object "mover" with a child path Rig/Cam (a camera) and one Animation whose clips are given.
json moverScene(const std::vector<json>& clips, const std::string& clip = "", bool playAutomatically = true) {
    // An empty clip name leaves the field out altogether, so a scene can have clips without a
    // default one.
    json animation = {
        {"type", "Animation"}, {"clips", json(clips)}, {"playAutomatically", playAutomatically}};
    if (!clip.empty()) animation["clip"] = clip;
    // The JSON library reads a brace list as an object when every element is a pair starting with
    // a string, and as an array otherwise. The brace depth therefore decides the shape. The
    // one-element component list uses json::array because braces around a single json value may
    // just copy it.
    return {
        {"scene", "Clips"},
        {"objects",
         {{{"id", "mover"},
           {"name", "Mover"},
           {"components", json::array({animation})},
           {"children",
            {{{"id", "rig"},
              {"name", "Rig"},
              {"children", {{{"id", "cam"}, {"name", "Cam"}, {"components", {{{"type", "Camera"}}}}}}}}}}}}}};
}

// The target is a path of names below the animated object, and an empty one means the object
// itself. The property is either a transform part such as position or a component type and field
// joined by a dot. A key such as {0, {1, 2, 3}} becomes a two-element array because it starts with
// a number.
json track(const std::string& target, const std::string& property, const std::vector<json>& keys,
           bool smooth = false) {
    return {{"target", target}, {"property", property}, {"keys", json(keys)}, {"smooth", smooth}};
}

json clipOf(const std::string& name, const std::vector<json>& tracks, const std::string& wrapMode = "once") {
    return {{"name", name}, {"wrapMode", wrapMode}, {"tracks", json(tracks)}};
}

class Clips : public ::testing::Test {
protected:
    Clips() : ctx(quarterSeconds()) {}
    // Looked up anew on each call, so at() and animation() stay usable after a test loads another
    // scene. Both dereference the result, so the object must exist by then.
    Transform& at(const std::string& name) { return ctx.object(name)->transform(); }
    Animation& animation() { return *ctx.find<Animation>(); }

    SceneTestContext ctx;
};

void expectNear(const Vec3& actual, const Vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

TEST_F(Clips, KeysAreHitAtTheirTimesAndBlendedLinearlyBetween) {
    // The tracks end at different times, 3 s and 2 s. The clip runs to the later one while the
    // scale holds its last value.
    const json clip =
        clipOf("Move", {track("", "position", {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {3, {10, 20, 0}}}),
                        track("Rig/Cam", "scale", {{0, {1, 1, 1}}, {2, {3, 1, 5}}})});
    ctx.loadJson(moverScene({clip}, "Move"));
    // At 1.5 s the position is a quarter of the way from the key at 1 to the key at 3, so y is 20
    // * 0.25 = 5. The scale is three quarters through its only span, so x is 1 + 0.75 * 2 = 2.5
    // and z is 1 + 0.75 * 4 = 4. The row at 4 s lies past the end and must repeat the last keys.
    const struct {
        float time;
        Vec3 position, camScale;
    } samples[] = {{0.0f, {0, 0, 0}, {1, 1, 1}},   {0.25f, {2.5f, 0, 0}, {1.25f, 1, 1.5f}},
                   {1.0f, {10, 0, 0}, {2, 1, 3}},  {1.5f, {10, 5, 0}, {2.5f, 1, 4}},
                   {2.0f, {10, 10, 0}, {3, 1, 5}}, {3.0f, {10, 20, 0}, {3, 1, 5}},
                   {4.0f, {10, 20, 0}, {3, 1, 5}}};
    // Time only runs forward here, so the samples have to be listed in rising order.
    float now = 0;
    for (const auto& s : samples) {
        SCOPED_TRACE(s.time);
        // The first keys apply as the clip starts, before any frame.
        while (now < s.time) {
            ctx.step();
            now += 0.25f;
        }
        expectNear(at("Mover").localPosition(), s.position, "position");
        expectNear(at("Cam").localScale(), s.camScale, "the child's scale, by its path");
    }
    EXPECT_FALSE(animation().isPlaying()) << "a clip that plays once is over at its last key";
}

TEST_F(Clips, RotationsTurnAsQuaternionsTheShortWayAndSmoothTracksEaseInAndOut) {
    const json clip =
        clipOf("Turn", {track("", "rotation", {{0, {0, 350, 0}}, {1, {0, 10, 0}}, {2, {90, 10, 0}}}),
                        track("Rig", "position", {{0, {0, 0, 0}}, {1, {10, 0, 0}}}, true)});
    ctx.loadJson(moverScene({clip}, "Turn"));
    ctx.step();  // 0.25 s
    // Smooth-step is 3t² - 2t³, which at t = 0.25 gives 0.1875 - 0.03125 = 0.15625; a linear track
    // would be at 2.5 here.
    EXPECT_NEAR(at("Rig").localPosition().x, 10 * 0.15625f, 1e-3f) << "smooth-step of a quarter";
    ctx.step();  // 0.5 s
    const Quat half = at("Mover").localRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. No rotation
    // has w = ±1, whereas the long way round would be at 180 degrees with w near 0.
    EXPECT_NEAR(std::abs(half.w), 1.0f, 1e-4f) << "350 to 10 degrees of yaw passes through 0, not 180";
    // The easing curve is symmetric, so halfway in time is also halfway in distance.
    EXPECT_NEAR(at("Rig").localPosition().x, 5.0f, 1e-3f);
    ctx.step(4);  // 1.5 s: halfway up the pitch, yaw held
    const Quat expected = glm::slerp(math::fromEuler({0, 10, 0}), math::fromEuler({90, 10, 0}), 0.5f);
    // A dot product of ±1 between unit quaternions means the same rotation, whichever sign each
    // has.
    EXPECT_NEAR(std::abs(glm::dot(at("Mover").localRotation(), expected)), 1.0f, 1e-4f);
    EXPECT_NEAR(math::toEuler(at("Mover").localRotation()).x, 45.0f, 0.01f);
}

TEST_F(Clips, WrapModesDecideWhatHappensAfterTheLastKey) {
    // Past the end, loop wraps 1.25 s to 0.25 s, giving 8 * 0.25 = 2. once and clampForever both
    // rest at 8 and differ only in whether the clip still counts as playing.
    const struct {
        const char* mode;
        float xAfter;  // 1.25 s into a one-second clip from 0 to 8
        bool playing;
    } cases[] = {{"once", 8, false}, {"loop", 2, true}, {"clampForever", 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case loads its scene into the same context, so the clip must begin at 0 again
        // whatever the previous case left behind.
        ctx.loadJson(moverScene(
            {clipOf("Go", {track("", "position", {{0, {0, 0, 0}}, {1, {8, 0, 0}}})}, c.mode)}, "Go"));
        ctx.step(5);
        EXPECT_NEAR(at("Mover").localPosition().x, c.xAfter, 1e-3f);
        EXPECT_EQ(animation().isPlaying(), c.playing);
        EXPECT_EQ(animation().isPlaying("Go"), c.playing);
    }
}

TEST_F(Clips, AFieldTrackSetsAComponentsDeclaredFieldsByName) {
    const json clip = clipOf("Zoom", {track("Rig/Cam", "Camera.fieldOfView", {{0, 60}, {1, 40}})});
    // The second object animates its own Image through an empty target, so both tracks are checked
    // in one run.
    json scene = moverScene({clip}, "Zoom");
    // A colour is a field of four numbers.
    scene["objects"].push_back(
        {{"id", "flash"},
         {"components",
          {{{"type", "Image"}},
           {{"type", "Animation"},
            {"clip", "Fade"},
            {"clips", json::array({clipOf(
                          "Fade", {track("", "Image.color", {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}})})})}}}}});
    ctx.loadJson(scene);
    Camera* camera = ctx.object("Cam")->getComponent<Camera>();
    Image* image = ctx.object("flash")->getComponent<Image>();
    // No frame has run yet, so this is the key at 0 already applied by the load.
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    // Half a second is halfway: 60 to 40 gives 50 and alpha 1 to 0 gives 0.5, while red has equal
    // keys and must not move.
    ctx.step(2);
    EXPECT_NEAR(camera->fieldOfView, 50, 1e-3f);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(image->color.r, 1);
    // Reaches 1.5 s, past the last key, where the end values must hold.
    ctx.step(4);
    EXPECT_NEAR(camera->fieldOfView, 40, 1e-3f);
    EXPECT_NEAR(image->color.a, 0, 1e-3f);
}

TEST_F(Clips, ATimeScaleOfZeroHoldsTheClipWhereItIs) {
    ctx.loadJson(moverScene({clipOf("Go", {track("", "position", {{0, {0, 0, 0}}, {2, {8, 0, 0}}})})}, "Go"));
    ctx.step(2);
    ctx.runtime().clock().setTimeScale(0);
    // Twenty frames would be 5 s at normal speed, well past the end of this 2 s clip, so any leak
    // of unscaled time would show. The clip stays at 0.5 s, where x is 8 * 0.25 = 2, and two more
    // frames after the scale returns bring it to 4.
    ctx.step(20);
    EXPECT_NEAR(at("Mover").localPosition().x, 2, 1e-3f);
    EXPECT_TRUE(animation().isPlaying());
    ctx.runtime().clock().setTimeScale(1);
    ctx.step(2);
    EXPECT_NEAR(at("Mover").localPosition().x, 4, 1e-3f);
}

TEST_F(Clips, PlayStartsANamedClipFromItsStartAndAnUnknownNameStopsWithOneLine) {
    // Up starts at y = 1 so that its first key can be told apart from the start of Right.
    const std::vector<json> clips = {
        clipOf("Right", {track("", "position", {{0, {0, 0, 0}}, {1, {4, 0, 0}}})}),
        clipOf("Up", {track("", "position", {{0, {0, 1, 0}}, {1, {0, 5, 0}}})})};
    ctx.loadJson(moverScene(clips, "Right", false));
    ctx.step(2);
    EXPECT_FALSE(animation().isPlaying()) << "without playAutomatically the default clip waits";
    EXPECT_NEAR(at("Mover").localPosition().x, 0, 1e-6f);

    animation().play("Right");
    ctx.step(2);
    EXPECT_NEAR(at("Mover").localPosition().x, 2, 1e-3f);
    // Interrupts Right at x = 2. No frame is stepped before the check, so the change must come
    // from play() itself.
    animation().play("Up");
    expectNear(at("Mover").localPosition(), {0, 1, 0}, "a new clip applies its first keys at once");

    // Opened only now, so the count covers the unknown name and nothing from earlier steps.
    LogCapture log;
    // An unknown name also stops the clip that was playing: Up stays at its first key through the
    // four frames below.
    animation().play("Sideways");
    EXPECT_FALSE(animation().isPlaying());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no clip named \"Sideways\""), std::string::npos) << log.lines()[0];
    ctx.step(4);
    expectNear(at("Mover").localPosition(), {0, 1, 0}, "nothing plays");
}

TEST_F(Clips, AClipStartsAgainEachTimeItsObjectIsShown) {
    ctx.loadJson(moverScene({clipOf("Go", {track("", "position", {{0, {0, 0, 0}}, {1, {8, 0, 0}}})})}, "Go"));
    ctx.step(2);
    // Hiding at 0.5 s, with x at 4, and showing again without a step proves that the first key is
    // applied as the object becomes active and that the clip does not resume midway.
    ctx.object("Mover")->setActive(false);
    ctx.object("Mover")->setActive(true);
    EXPECT_NEAR(at("Mover").localPosition().x, 0, 1e-6f);
    EXPECT_TRUE(animation().isPlaying());
}

TEST(ClipData, BadClipsAreNamedWithTheirFileObjectAndField) {
    // Each row holds one broken clip set, the field path the error must name and a part of its
    // message. Indexes count from 0, so the key out of time order is keys[2], the one that steps
    // back from 2 to 1. A key value is also held to the limits of the field it drives, as with the
    // field of view of 200.
    const struct {
        std::vector<json> clips;
        std::string clip;
        const char* field;
        const char* error;
    } cases[] = {
        {{clipOf("A", {track("", "colour", {{0, 1}})})},
         "",
         "clips[0].tracks[0].property",
         "unknown property \"colour\""},
        {{clipOf("A", {track("", "position", {{0, {1, 2}}})})},
         "",
         "clips[0].tracks[0].keys[0]",
         "holds 3 numbers"},
        {{clipOf("A", {track("", "position", {{0, {0, 0, 0}}, {2, {1, 1, 1}}, {1, {2, 2, 2}}})})},
         "",
         "clips[0].tracks[0].keys[2]",
         "keys must be in time order"},
        {{clipOf("A", {track("", "position", {{-1, {0, 0, 0}}})})},
         "",
         "clips[0].tracks[0].keys[0]",
         "must not be negative"},
        {{clipOf("A", {track("", "position", std::vector<json>{json::array({0})})})},
         "",
         "clips[0].tracks[0].keys[0]",
         "expected a key [time, value]"},
        {{clipOf("A", {track("", "position", {})})}, "", "clips[0].tracks[0].keys", "at least one key"},
        {{clipOf("A", {track("Rig/Nothing", "position", {{0, {0, 0, 0}}})})},
         "",
         "clips[0].tracks[0].target",
         "no object \"Rig/Nothing\" below this one"},
        {{clipOf("A", {track("Rig/Cam", "Kamera.fieldOfView", {{0, 50}})})},
         "",
         "clips[0].tracks[0].property",
         "unknown component type \"Kamera\""},
        {{clipOf("A", {track("Rig/Cam", "Camera.clearToSky", {{0, 1}})})},
         "",
         "clips[0].tracks[0].property",
         "Camera has no field of numbers named \"clearToSky\""},
        {{clipOf("A", {track("Rig/Cam", "Camera.fieldOfView", {{0, 50}, {1, 200}})})},
         "",
         "clips[0].tracks[0].keys[1]",
         "must be between 0 and 180, got 200"},
        {{clipOf("A", {track("Rig/Cam", "Camera.rect", {{0, 0.5}})})},
         "",
         "clips[0].tracks[0].keys[0]",
         "takes 4 numbers"},
        {{clipOf("A", {}), clipOf("A", {})}, "", "clips[1].name", "two clips are named \"A\""},
        {{clipOf("", {})}, "", "clips[0].name", "a clip needs a name"},
        {{clipOf("A", {}, "bounce")}, "", "clips[0].wrapMode", "unknown value \"bounce\""},
        {{clipOf("A", {})}, "B", "clip", "no clip is named \"B\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // A new context per case, so a load that failed partway leaves nothing for the next one.
        SceneTestContext ctx;
        try {
            ctx.loadJson(moverScene(c.clips, c.clip));
            // Reached only if the load did not throw. An exception of a type other than SceneError
            // is not caught here and ends the test as a failure.
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            const std::string what = e.what();
            // The error names the object by its id, mover, not by its name, Mover.
            EXPECT_NE(what.find("object 'mover'"), std::string::npos) << what;
            EXPECT_NE(what.find("component 'Animation'"), std::string::npos) << what;
            EXPECT_NE(what.find(std::string("field '") + c.field + "'"), std::string::npos) << what;
            EXPECT_NE(what.find(c.error), std::string::npos) << what;
        }
    }
}

TEST(ClipData, AClipWhoseTargetWentAwayPlaysTheRestAndSaysWhich) {
    SceneTestContext ctx(quarterSeconds());
    ctx.loadJson(moverScene({clipOf("Go", {track("Rig/Cam", "position", {{0, {0, 0, 0}}, {1, {4, 0, 0}}}),
                                           track("", "position", {{0, {0, 0, 0}}, {1, {8, 0, 0}}})})},
                            "Go", false));
    // Has to follow the load, because a target missing at load time is an error that stops it.
    // Automatic play is off so that the clip first starts after the camera object is gone.
    ctx.scene().destroyImmediate(ctx.object("Cam"));
    ctx.step();
    LogCapture log;
    ctx.find<Animation>()->play("Go");
    ctx.step(2);
    // One line for the start and two frames together: the lost target is reported once, not on
    // every frame, and the other track still reaches 8 * 0.5 = 4.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no object \"Rig/Cam\""), std::string::npos) << log.lines()[0];
    EXPECT_NEAR(ctx.object("Mover")->transform().localPosition().x, 4, 1e-3f);
}

}  // namespace

namespace {

TEST(ClipSampling, ASmoothTrackNeverReadsPastItsLastKey) {
    // Eased times round onto the last key for fractions close to 1.
    AnimationTrack track;
    track.property = "Text.color";
    track.smooth = true;
    // Each key's value equals its time, so a correct sample lies between 1.95 and 2.9 and a read
    // beyond the last key is likely to fall outside.
    for (float t : {1.95f, 2.03f, 2.78f, 2.9f}) track.keys.push_back({t, 1, {t, 0, 0, 0}});
    // Steps through every float from 2.85 to 2.9, about 210,000 of them, because the rounding
    // shows only at particular values. All lie in the last span, from 2.78 to 2.9, and run up to
    // its end.
    for (float t = 2.85f; t <= 2.9f; t = std::nextafter(t, 3.0f)) {
        const float v = track.sample(t)[0];
        // A NaN fails this too, since both comparisons are then false. ASSERT stops at the first
        // bad time instead of reporting thousands.
        ASSERT_TRUE(v >= 1.95f && v <= 2.9f) << t;
    }
}

}  // namespace
