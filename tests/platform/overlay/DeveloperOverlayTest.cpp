#include "platform/overlay/DeveloperOverlay.h"
#include "platform/render/RenderSystem.h"
#include "support/GlTestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(DeveloperOverlay, ShowsTheLastFinishedFramesDrawCalls) {
    GlTestRuntime gl(160, 90);
    if (!gl.available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << gl.why();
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
    const std::string expected =
        "batches " + std::to_string(s.batches) + ", draw calls " + std::to_string(s.drawCalls);
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
        << "shown: " << (lines.size() > 2 ? lines[2] : std::string("nothing"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "renderers 2, visible 2"), lines.end());
}
