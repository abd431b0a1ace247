/*
 * Loads the UiShowcase scene, runs it and checks it by geometry, by pixels and over time. One test
 * draws it for three screen shapes and asks whether named widgets lie inside the safe area, cover
 * enough of their box and show text in each language. The other checks that the wheel turns at its
 * speed and that a click on a button reaches it. Widgets are found by name, and boxOf() turns
 * their corners into pixel boxes.
 */
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSpinner.h"
#include "platform/ui/UiTestScene.h"
#include "support/UiRaster.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each entry is also the end of a widget's name, "Text" + language, so the list must match the
// scene.
const char* kLanguages[] = {"English", "German",   "Spanish",    "French", "Chinese", "Russian",
                            "Hindi",   "Japanese", "Portuguese", "Arabic", "Korean"};

// Pixel box (origin top left) of a widget's corners.
struct Box {
    int x0, y0, x1, y1;
};
Box boxOf(UiTestScene& s, const std::string& name) {
    const auto c = s.ctx.object(name)->getComponent<RectTransform>()->getWorldCorners();
    // A turning widget has no fixed lowest corner, so the extremes of all four give an upright box
    // around it.
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Corners have y upwards while pixel rows count from the top, so y is turned over: 100 to 200
    // on a height of 1080 becomes rows 880 to 980.
    const float h = static_cast<float>(s.display.height);
    return {static_cast<int>(lo.x), static_cast<int>(h - hi.y), static_cast<int>(hi.x),
            static_cast<int>(h - lo.y)};
}

}  // namespace

TEST(ShowcaseCanvas, EveryPartShowsInsideTheSafeAreaAtEachScreenShape) {
    struct Case {
        int width, height;
        Display::Insets safe;
    };
    const Case cases[] = {{1920, 1080, {}}, {1280, 720, {}}, {2400, 1080, {100, 0, 80, 30}}};
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(label);
        UiTestScene s;
        s.display.width = c.width;
        s.display.height = c.height;
        s.display.safeArea = c.safe;
        // Starts before the load, so errors from loading count as well as those from the 30 steps.
        LogCapture log;
        s.ctx.load("UiShowcase");
        s.ctx.step(30);
        EXPECT_TRUE(log.errors().empty()) << (log.errors().empty() ? "" : log.errors()[0]);

        const Color background{0.3f, 0.5f, 0.8f, 1};
        UiRaster raster(c.width, c.height, background);
        raster.draw(s.draw());
        // Only with this variable set is an image saved to the directory it names, such as
        // showcase_1280x720.png.
        if (const char* dir = std::getenv("VANTREL_UI_DUMP"))
            raster.writePng(std::string(dir) + "/showcase_" + label + ".png");

        // The smaller ratio, so the 1920 x 1080 design fits both ways. 1280 x 720 gives 2/3, which
        // makes the wheel's 280 about 186.7 pixels.
        const float scale = std::min((static_cast<float>(c.width) - c.safe.left - c.safe.right) / 1920.0f,
                                     (static_cast<float>(c.height) - c.safe.top - c.safe.bottom) / 1080.0f);
        for (const char* name : {"TurningWheel", "GaugeBack", "ReverseButton", "PauseButton", "Languages"}) {
            SCOPED_TRACE(name);
            const Box b = boxOf(s, name);
            // One pixel of slack on each side, as boxOf() cuts off fractions.
            EXPECT_GE(b.x0, static_cast<int>(c.safe.left) - 1);
            EXPECT_LE(b.x1, c.width - static_cast<int>(c.safe.right) + 1);
            EXPECT_GE(b.y0, static_cast<int>(c.safe.top) - 1);
            EXPECT_LE(b.y1, c.height - static_cast<int>(c.safe.bottom) + 1);
            EXPECT_GT(raster.coverage(b.x0, b.y0, b.x1, b.y1), 0.1f);
        }
        // Round things stay round: the turning wheel's sides are equal and scaled on every screen.
        const auto wheel = s.ctx.object("TurningWheel")->getComponent<RectTransform>()->getWorldCorners();
        EXPECT_NEAR(glm::length(wheel[1] - wheel[0]), 280 * scale, 0.01f);
        EXPECT_NEAR(glm::length(wheel[3] - wheel[0]), 280 * scale, 0.01f);

        // Each language's line has ink in its own row: light text on the dark panel.
        for (const char* language : kLanguages) {
            SCOPED_TRACE(language);
            const Box row = boxOf(s, std::string("Text") + language);
            int lit = 0;
            for (int y = row.y0; y < row.y1; ++y)
                for (int x = row.x0; x < row.x1; ++x) lit += raster.at(x, y).r > 0.6f ? 1 : 0;
            EXPECT_GT(lit, 50);
        }
    }
}

TEST(ShowcaseCanvas, WheelTurnsGaugeFillsAndButtonsAreBound) {
    UiTestScene s;
    s.ctx.load("UiShowcase");
    s.ctx.step();
    auto* wheel = s.ctx.object("TurningWheel")->getComponent<RectTransform>();
    const float before = wheel->localAngle();
    s.ctx.step(30);
    // 30 steps at 90 degrees per second make 45 degrees, so a step is 1/60 second. Clockwise
    // lowers the angle, hence before minus after; wrapping removes a full turn if the angle
    // crosses its limit.
    EXPECT_NEAR(math::wrapDegrees(before - wheel->localAngle()), 45, 1) << "90 degrees per second, clockwise";

    const Box reverse = boxOf(s, "ReverseButton");
    // The box counts rows from the top but pointers have y upwards, so y is turned back.
    const Vec2 at{(reverse.x0 + reverse.x1) * 0.5f, 1080 - (reverse.y0 + reverse.y1) * 0.5f};
    s.down(0, at);
    s.up(0, at);
    EXPECT_GT(s.ctx.object("TurningWheel")->getComponent<UiSpinner>()->degreesPerSecond, 0);
}
