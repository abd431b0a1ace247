// Runs the game binary on SDL's offscreen driver and checks regions of its screenshot.
#include "platform/render/Png.h"
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Region {
    double r = 0, g = 0, b = 0;
};

// The mean colour of a box given in fractions of the image.
Region mean(const std::vector<std::uint8_t>& px, int w, int h, float x0, float y0, float x1, float y1) {
    Region m;
    int n = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
        for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x, ++n) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            m.r += p[0], m.g += p[1], m.b += p[2];
        }
    if (n) m.r /= n, m.g /= n, m.b /= n;
    return m;
}

} // namespace

struct Run {
    int width, height;
    bool headless;  // frames on the null backend; only the screenshot is drawn, offscreen
};

void PrintTo(const Run& r, std::ostream* out) {
    *out << r.width << " x " << r.height << (r.headless ? " headless" : "");
}

class ShowcaseScreenshot : public testing::TestWithParam<Run> {};

TEST_P(ShowcaseScreenshot, ShowsSkyLitGeometryAndAnUnstretchedCanvas) {
    const auto [width, height, headless] = GetParam();
    TempDir dir;
    const auto shot = dir.path() / "shot.png";
    // LeakSanitizer's exit-time scan of a process with llvmpipe's worker threads has been seen to crash
    // under heavy load; the GL path's leaks are checked by the in-process renderer tests instead.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const CommandResult run = runCommand(
        "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' SDL_VIDEODRIVER=offscreen " +
        vantrel("--data-dir '" + (dir.path() / "data").string() + "' --scene Showcase --frames 30" +
                (headless ? " --headless" : "") + " --width " + std::to_string(width) + " --height " +
                std::to_string(height) + " --screenshot '" + shot.string() + "'"));
    if (run.exitCode != 0 && (run.output.find("cannot open a window") != std::string::npos ||
                              run.output.find("no offscreen renderer") != std::string::npos))
        GTEST_SKIP() << "no offscreen GL context on this machine:\n" << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;

    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    std::string error;
    ASSERT_TRUE(readPng(shot.string(), w, h, px, error)) << error;
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);

    const Region sky = mean(px, w, h, 0.1f, 0.0f, 0.9f, 0.15f);
    EXPECT_GT(sky.b, 150);
    EXPECT_GT(sky.b, sky.r + 40);

    // The middle band holds the primitives: the red box on the left, lit on the faces the sun sees.
    int red = 0, bright = 0;
    for (int y = h * 2 / 5; y < h * 3 / 5; ++y)
        for (int x = w / 4; x < w * 3 / 4; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            red += p[0] > 150 && p[1] < 110 && p[2] < 90;
            bright += p[0] > 180 && p[1] > 180;  // the yellow sphere and the white capsule
        }
    EXPECT_GT(red, w * h / 400);
    EXPECT_GT(bright, w * h / 400);

    // The ground at the bottom is green and not flat black: lit.
    const Region ground = mean(px, w, h, 0.0f, 0.85f, 1.0f, 1.0f);
    EXPECT_GT(ground.g, ground.b);
    EXPECT_GT(ground.g, 60);

    // The canvas: the steering wheel's yellow ring on the right stays round at every aspect ratio and
    // inside the picture; the blue button sits in the bottom band; the language panel darkens the left.
    int minX = w, maxX = -1, minY = h, maxY = -1, blue = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            if (x > w * 7 / 10 && p[0] > 200 && p[1] > 160 && p[2] < 90) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
            blue += y > h * 4 / 5 && p[2] > 200 && p[0] < 90 && p[1] < 150;
        }
    ASSERT_GT(maxX, minX) << "no steering wheel on the right";
    const float ringW = static_cast<float>(maxX - minX), ringH = static_cast<float>(maxY - minY);
    EXPECT_NEAR(ringW / ringH, 1.0f, 0.1f) << "the canvas is scaled uniformly";
    EXPECT_GT(ringH, h * 0.15f);
    EXPECT_LT(maxX, w - 1);
    EXPECT_GT(blue, w * h / 2000);
    const Region panel = mean(px, w, h, 0.03f, 0.3f, 0.12f, 0.6f);
    EXPECT_LT(panel.r + panel.g + panel.b, 3 * 120) << "the language panel is drawn over the scene";
}

INSTANTIATE_TEST_SUITE_P(Windows, ShowcaseScreenshot,
                         testing::Values(Run{1280, 720, false}, Run{2400, 1080, false}, Run{640, 360, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) +
                                    (info.param.headless ? "Headless" : "");
                         });
