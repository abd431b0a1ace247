#include "platform/core/Scene.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

// Warming a loaded scene's texts leaves the first draw nothing to shape or rasterise, hidden texts
// included (they show later without a stall); headless loads skip it, as they never draw the canvas.
TEST(TextWarmUp, FirstDrawAfterWarmingAddsNoGlyphs) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": [
        {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}],
         "children": [
            {"id": "en", "name": "En", "components": [{"type": "RectTransform", "sizeDelta": [600, 80]},
                {"type": "Text", "text": "Park it", "fontSize": 40}]},
            {"id": "hi", "name": "Hi", "active": false,
             "components": [{"type": "RectTransform", "sizeDelta": [600, 80]},
                {"type": "Text", "text": "अपनी बाइक पार्क करें", "language": "Hindi", "fontSize": 40}]}]}]})");
    UiSystem& ui = *ctx.runtime().system<UiSystem>();
    ctx.step();
    EXPECT_EQ(ui.atlas().glyphCount(), 0u) << "headless loads do not warm";

    EXPECT_EQ(ui.warmTexts(), 2);
    const std::size_t warmed = ui.atlas().glyphCount();
    EXPECT_GT(warmed, 10u);
    const Vec2 screen = ctx.runtime().system<Display>()->size();
    ui.buildUiDrawList(screen);
    EXPECT_EQ(ui.atlas().glyphCount(), warmed);
    const std::size_t vertices = ui.drawList().vertices.size();
    EXPECT_GT(vertices, 0u);
    ctx.object("Hi")->setActive(true);
    ui.buildUiDrawList(screen);
    EXPECT_EQ(ui.atlas().glyphCount(), warmed) << "the hidden line was warmed too";
    EXPECT_GT(ui.drawList().vertices.size(), vertices);
}
