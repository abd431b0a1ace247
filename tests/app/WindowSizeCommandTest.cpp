// The window's size across starts of the game binary, on SDL's offscreen driver.
#include "platform/render/Png.h"
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The size stays 0 by 0 when the run fails, so a failed start cannot pass for a drawn window.
struct Shot {
    CommandResult run;
    int width = 0, height = 0;
};

// One short offscreen run of Boot; its screenshot shows the size the window drew at.
Shot runOffscreen(const TempDir& data, const std::string& extra = "") {
    const auto shot = data.path() / "shot.png";
    std::error_code ec;
    // An earlier run in the same folder leaves its picture here; without the removal its size
    // could be read as this run's.
    std::filesystem::remove(shot, ec);
    // See the screenshot test: no exit-time leak scan in a process with llvmpipe's threads.
    const char* asan = std::getenv("ASAN_OPTIONS");
    Shot s;
    // The caller's own options are kept and the leak switch is added after them.
    s.run = runCommand("ASAN_OPTIONS='" + std::string(asan ? asan : "") +
                       ":detect_leaks=0' SDL_VIDEODRIVER=offscreen " +
                       vantrel("--data-dir '" + data.path().string() +
                               "' --scene Boot --frames 3 --screenshot '" + shot.string() + "'" + extra));
    std::vector<std::uint8_t> px;
    std::string error;
    if (s.run.exitCode == 0) readPng(shot.string(), s.width, s.height, px, error);
    return s;
}

std::string prefs(const TempDir& data, const std::string& words) {
    return runCommand(vantrel("prefs " + words + " --data-dir '" + data.path().string() + "'")).output;
}

}  // namespace

TEST(WindowSize, OpensAtTheRememberedSizeUnlessTheCommandLineGivesOne) {
    TempDir data;
    Shot fitted = runOffscreen(data);
    // A machine that cannot open the window skips the test; a failure with another message still
    // fails on the next line.
    if (fitted.run.exitCode != 0 && fitted.run.output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << "no offscreen GL context on this machine:\n" << fitted.run.output;
    ASSERT_EQ(fitted.run.exitCode, 0) << fitted.run.output;
    // Cross-multiplying avoids division: 1280 by 720 gives 11520 on both sides.
    EXPECT_EQ(fitted.width * 9, fitted.height * 16) << "16:9, fitted to the display";
    EXPECT_EQ(prefs(data, "list"), "") << "a window nobody sees leaves no size behind";

    // 400 by 226 is deliberately not 16:9 (3600 against 3616), so a fitted window cannot match it
    // by chance.
    prefs(data, "set-int WindowWidth 400");
    prefs(data, "set-int WindowHeight 226");
    Shot remembered = runOffscreen(data);
    EXPECT_EQ(std::make_pair(remembered.width, remembered.height), std::make_pair(400, 226))
        << remembered.run.output;

    // 400 by 226 is still stored here, so these runs also show that the command line wins over it.
    Shot given = runOffscreen(data, " --width 320 --height 180");
    EXPECT_EQ(std::make_pair(given.width, given.height), std::make_pair(320, 180)) << given.run.output;
    // The missing side comes from 16:9, 480 * 9 / 16 = 270, and not from the stored height of 226.
    Shot oneSide = runOffscreen(data, " --width 480");
    EXPECT_EQ(std::make_pair(oneSide.width, oneSide.height), std::make_pair(480, 270)) << oneSide.run.output;

    // The stored width of 400 is still good, but one unusable side drops the pair and the window
    // is fitted as in the first run.
    prefs(data, "set-string WindowHeight tall");
    Shot bad = runOffscreen(data);
    EXPECT_EQ(bad.run.exitCode, 0);
    EXPECT_EQ(std::make_pair(bad.width, bad.height), std::make_pair(fitted.width, fitted.height));
    EXPECT_NE(bad.run.output.find("\"WindowHeight\" is not a window size"), std::string::npos)
        << bad.run.output;
}
