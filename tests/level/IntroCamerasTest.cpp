/*
 * Loads the real intro part beside a small handmade scene and steps it frame by frame to check its
 * data: where the rig stands, what each camera sees, when captions and countdown appear, and where
 * the skip button leads. The chosen level in Constant must be set before load(), since the rig
 * takes its pose from that level's spawn point. Times are seconds of simulation: the three cameras
 * last about 2.2, 3.0 and 2.9 seconds, so the intro ends near 8.1.
 */
#include "level/CameraAnimationManager.h"
#include "level/GameController.h"
#include "platform/anim/Animation.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// By object name.
const char* const kCaptions[] = {"IntroText0", "IntroText1", "IntroText2", "Sec1", "Sec2", "Sec3"};

// The intro part as the gameplay scene includes it, with the objects it refers to and a manager wired
// to its ids the way the HUD wires it; two spawn points under a moved and turned parent.
class IntroCameras : public ::testing::Test {
protected:
    void SetUp() override { Constant::restoreInitialValues(); }
    void TearDown() override { Constant::restoreInitialValues(); }

    void load() {
        json manager = {{"type", "CameraAnimationManager"},
                        {"_animationCameras", {"#introCamera0", "#introCamera1", "#introCamera2"}},
                        {"text", {"#introText0", "#introText1", "#introText2"}},
                        {"Sec1", "#sec1"},
                        {"Sec2", "#sec2"},
                        {"Sec3", "#sec3"},
                        {"Flicker", "#flicker"},
                        {"Close", "#introSkip"}};
        // GameController and BikeController are disabled: they are here to be referred to, the
        // first by the skip button and the second for its list of spawn points. With two entries
        // in that list, level indices 0 and 1 are the valid ones.
        json objects = {
            {{"id", "gameController"}, {"components", {{{"type", "GameController"}, {"enabled", false}}}}},
            {{"id", "spawns"}, {"position", {100, 0, -40}}, {"rotation", {0, 90, 0}}},
            {{"id", "spawn0"}, {"parent", "#spawns"}, {"position", {0, 0.05, 0}}},
            {{"id", "spawn1"}, {"parent", "#spawns"}, {"position", {10, 0.05, 5}}, {"rotation", {0, 45, 0}}},
            {{"id", "bikeController"},
             {"components",
              {{{"type", "BikeController"},
                {"enabled", false},
                {"PlayerSpawnPoints", {"#spawn0", "#spawn1"}}}}}},
            {{"id", "riding"}, {"components", {{{"type", "Camera"}}}}},
            {{"id", "intro"}, {"components", json::array({manager})}}};
        ctx.loadJson(
            json{{"scene", "IntroParts"}, {"include", {"parts/IntroCameras.json"}}, {"objects", objects}});
    }
    // Dereferences the lookup at once, so the object must exist in the loaded scene.
    GameObject& at(const std::string& id) { return *ctx.object(id); }
    // Gives the first intro camera that is active together with its parents, or null when none is,
    // as after the end of the intro.
    Camera* shownIntroCamera() {
        for (int k = 0; k < 3; ++k)
            if (at("IntroCamera" + std::to_string(k)).activeInHierarchy())
                return at("IntroCamera" + std::to_string(k)).getComponent<Camera>();
        return nullptr;
    }
    bool seen(const char* id) { return ctx.object(id)->activeInHierarchy(); }
    float alpha(const char* id) { return ctx.object(id)->getComponent<Text>()->color.a; }

    SceneTestContext ctx;
};

TEST_F(IntroCameras, TheRigStandsOnTheChosenLevelsSpawnPose) {
    // Level 1 has a turn of its own under a turned parent, so the rig must take the world pose: 90
    // + 45 gives the 135 degrees expected below. Copying the local pose would give 45.
    Constant::levelControllerVar = 1;
    load();
    ctx.step();
    const Transform& rig = at("IntroCameras").transform();
    const Transform& spawn = at("spawn1").transform();
    EXPECT_LT(glm::length(rig.position() - spawn.position()), 1e-4f);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1;
    // hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(rig.rotation(), spawn.rotation())), 1.0f, 1e-5f);
    EXPECT_NEAR(rig.eulerAngles().y, 135.0f, 0.01f);

    // An index beyond the two spawn points leaves the rig at the origin and logs the reason. The
    // capture starts before the load so that a message from either the load or the first frame is
    // caught.
    Constant::levelControllerVar = 42;
    LogCapture log;
    load();
    ctx.step();
    EXPECT_EQ(at("IntroCameras").transform().position(), Vec3(0, 0, 0));
    EXPECT_TRUE(log.contains("IntroRig on 'IntroCameras': no spawn point for level index 42"));
}

TEST_F(IntroCameras, EachIntroCameraIsTheViewWhileShownAndKeepsTheBikeInThePicture) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        Constant::levelControllerVar = level;
        load();
        ctx.step();
        // No bike is in this scene; a point 0.9 above the spawn position marks where it would be
        // seen.
        const Vec3 bike = at("spawn" + std::to_string(level)).transform().position() + Vec3(0, 0.9f, 0);
        RenderSystem& render = *ctx.runtime().system<RenderSystem>();
        int framesShown[3] = {0, 0, 0};
        // Runs 0.2 seconds beyond the 8.1 that the cameras take together, so the loop ends with no
        // intro camera shown and the riding camera can be checked after it.
        for (float t = 0; t < 8.3f; t += ctx.frameTime()) {
            ctx.step();
            Camera* camera = shownIntroCamera();
            if (!camera) continue;
            // Takes the index from the last character of the name, so IntroCamera2 gives 2; this
            // holds for single digits only.
            const int k = camera->gameObject().name().back() - '0';
            ++framesShown[k];
            EXPECT_GT(camera->depth, 0) << "drawn over the riding camera";
            const auto& views = render.prepare(1920, 1080, false).views;
            ASSERT_EQ(views.size(), 1u);
            EXPECT_EQ(views[0].position, camera->transform().position());
            EXPECT_TRUE(camera->getComponent<Animation>()->isPlaying())
                << "no camera stands still while shown";
            // The last camera starts over the level's streets and comes down onto the bike.
            if (k == 2 && t < 7.3f) continue;
            // Tried at 16:9 and at a wider 20:9, since the width changes what is in the picture.
            // The bike must keep a tenth of the screen from each edge: at 1920 by 1080 that is x
            // from 192 to 1728 and y from 108 to 972.
            for (const Vec2 screen : {Vec2(1920, 1080), Vec2(2400, 1080)}) {
                const Vec3 p = camera->worldToScreenPoint(bike, screen);
                // Checked before x and y, because a point behind the camera can still project to
                // coordinates within the screen.
                ASSERT_GT(p.z, 0) << "camera " << k << " at " << t << " s";
                ASSERT_TRUE(p.x > 0.1f * screen.x && p.x < 0.9f * screen.x && p.y > 0.1f * screen.y &&
                            p.y < 0.9f * screen.y)
                    << "camera " << k << " at " << t << " s sees the bike at " << p.x << ", " << p.y;
            }
        }
        // Frames are turned back into seconds: 132 frames at 60 a second make 2.2. The tolerance
        // is three frames.
        EXPECT_NEAR(framesShown[0] * ctx.frameTime(), 2.2f, 0.05f);
        EXPECT_NEAR(framesShown[1] * ctx.frameTime(), 3.0f, 0.05f);
        EXPECT_NEAR(framesShown[2] * ctx.frameTime(), 2.9f, 0.05f);
        EXPECT_EQ(render.prepare(1920, 1080, false).views[0].position, at("riding").transform().position());
    }
}

TEST_F(IntroCameras, CaptionsAreOneLineEachAndLeaveWithTheirCameras) {
    load();
    for (const char* id : kCaptions) {
        const Text& text = *ctx.object(id)->getComponent<Text>();
        EXPECT_FALSE(text.text.empty()) << id;
        EXPECT_FALSE(text.wrap) << id;
        EXPECT_FALSE(text.raycastTarget) << id << " lets touches through";
    }
    EXPECT_EQ(ctx.object("IntroText0")->getComponent<Text>()->text, "Find The Way");
    ctx.stepSeconds(0.5f);
    EXPECT_TRUE(seen("IntroText0"));
    EXPECT_TRUE(seen("IntroSkip"));

    // The countdown runs on the last camera: 3, 2, 1, one at a time.
    const struct {
        float at;
        float a1, a2, a3;
    } counts[] = {{6.0f, 1, 0, 0}, {6.9f, 0, 1, 0}, {7.8f, 0, 0, 1}};
    // The table holds times since the load while stepSeconds takes a duration, so the time already
    // run is subtracted: from 0.5 to 6.0 is a step of 5.5 seconds, then 0.9 and 0.9.
    float now = 0.5f;
    for (const auto& c : counts) {
        ctx.stepSeconds(c.at - now);
        now = c.at;
        SCOPED_TRACE(c.at);
        EXPECT_TRUE(seen("IntroText2"));
        // The three digits are told apart by their alpha, not by being active, so exactly one is
        // opaque at each of these times.
        EXPECT_NEAR(alpha("Sec1"), c.a1, 1e-3f);
        EXPECT_NEAR(alpha("Sec2"), c.a2, 1e-3f);
        EXPECT_NEAR(alpha("Sec3"), c.a3, 1e-3f);
    }
    ctx.stepSeconds(8.3f - now);
    for (const char* id : kCaptions) EXPECT_FALSE(seen(id)) << id;
    EXPECT_FALSE(seen("IntroSkip"));
    EXPECT_TRUE(seen("Flicker"));
    const float flash = ctx.object("Flicker")->getComponent<Image>()->color.a;
    EXPECT_GT(flash, 0.3f) << "the flash starts bright";
    ctx.stepSeconds(0.6f);
    EXPECT_NEAR(ctx.object("Flicker")->getComponent<Image>()->color.a, 0, 1e-3f)
        << "and fades before the panel";

    // A skip takes every caption with the cameras.
    load();
    ctx.stepSeconds(1.0f);
    // Calls the manager directly, in the middle of the first camera. No frame is stepped before
    // the check, so the captions must be gone when close() returns.
    ctx.find<CameraAnimationManager>()->close();
    for (const char* id : kCaptions) EXPECT_FALSE(seen(id)) << id;
}

// Reads only the wiring of the button and clicks nothing: one handler, bound to the GameController
// object that load() provides.
TEST_F(IntroCameras, TheSkipButtonCallsTheResultsControllersClose) {
    load();
    const Button& skip = *ctx.object("IntroSkip")->getComponent<Button>();
    ASSERT_EQ(skip.onClick.size(), 1u);
    EXPECT_TRUE(skip.onClick[0].isBound());
    EXPECT_EQ(skip.onClick[0].componentType(), "GameController");
    EXPECT_EQ(skip.onClick[0].handlerName(), "Close");
}

}  // namespace
