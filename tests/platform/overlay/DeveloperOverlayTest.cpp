/*
 * Runs the developer overlay in a real offscreen GL runtime. One test renders a small scene and
 * looks for the render system's own numbers among the overlay's status lines. The other hands
 * made-up key events straight to the overlay and follows the F3 and F4 switches. Both are skipped
 * on a machine without a suitable GL context.
 */
#include "platform/overlay/DeveloperOverlay.h"
#include "platform/render/RenderSystem.h"
#include "support/GlTestRuntime.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

TEST(DeveloperOverlay, ShowsTheLastFinishedFramesDrawCalls) {
    GlTestRuntime gl(160, 90);
    if (!gl.available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << gl.why();
    // The camera looks straight down from 5 m, so both the plane and the box are in view; the
    // "visible 2" check at the end depends on that.
    gl.loadJson(nlohmann::json::parse(R"({"objects": [
        {"id": "cam", "name": "Cam", "position": [0, 5, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
        {"id": "a", "name": "A", "components": [{"type": "MeshRenderer", "mesh": "Plane"}]},
        {"id": "b", "name": "B", "position": [2, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "Box",
            "material": {"color": [0, 1, 0]}}]}]})"));
    auto* overlay = gl.runtime().system<DeveloperOverlay>();
    ASSERT_NE(overlay, nullptr);
    overlay->setShown(true);
    gl.step(3);
    const RenderSystem::Stats& s = gl.render().stats();
    ASSERT_GT(s.drawCalls, 0);
    const auto& lines = overlay->statusLines();
    // Built from the same stats the overlay reads, so the test does not fix how many batches the
    // scene takes, only that the two agree.
    const std::string expected =
        "batches " + std::to_string(s.batches) + ", draw calls " + std::to_string(s.drawCalls);
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
        << "shown: " << (lines.size() > 2 ? lines[2] : std::string("nothing"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "renderers 2, visible 2"), lines.end());
}

TEST(DeveloperOverlay, F4TogglesTheWorldViewsOnlyWhileTheOverlayIsShown) {
    GlTestRuntime gl(160, 90);
    if (!gl.available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << gl.why();
    auto* overlay = gl.runtime().system<DeveloperOverlay>();
    ASSERT_NE(overlay, nullptr);
    // Calls the overlay directly instead of going through SDL's queue, so the effect can be
    // checked without stepping a frame.
    const auto press = [&](SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        overlay->handleSdlEvent(e);
    };
    press(SDLK_F4);
    EXPECT_FALSE(overlay->worldViewsShown()) << "F4 means nothing while the overlay is hidden";
    press(SDLK_F3);
    press(SDLK_F4);
    EXPECT_TRUE(overlay->worldViewsShown());
    press(SDLK_F4, 1);
    EXPECT_TRUE(overlay->worldViewsShown()) << "a held key does not toggle again";
    press(SDLK_F4);
    EXPECT_FALSE(overlay->worldViewsShown());
    EXPECT_FALSE(overlay->drawingWorldViews()) << "only inside the overlay's frame";
}
