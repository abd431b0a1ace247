#pragma once

#include <optional>
#include <string>
#include <vector>

// What the command line asked for.
struct Options {
    bool headless = false;
    std::string dataDir;
    std::string assetsDir;
    std::string scene = "Boot";
    std::optional<long> frames;      // quit after this many frames
    std::optional<float> frameTime;  // fixed seconds per frame; headless defaults to 1/60
    bool help = false;
    bool version = false;
    static constexpr int kMaxPixels = 16384;  // the largest window side a command line may ask for
    // Window (or headless) size, pixels; 0: not given (a window fits the display or takes its last
    // size, headless runs 1920 x 1080).
    int width = 0;
    int height = 0;
    std::string screenshot;  // PNG of the last frame, written before exit
    bool vsync = true;
    bool overlay = false;    // the developer overlay with its world views from the first frame
    bool driveDemo = false;  // a scripted ride; prints its distance, top speed and top gear at exit
    static constexpr int kLastLevel = 10;  // level indices 0..9 and the free ride 10
    std::optional<int> level;              // the level index the gameplay scene sets up

    // `vantrel prefs ...`: the words after "prefs".
    bool prefsCommand = false;
    std::vector<std::string> prefsArgs;

    std::string error;  // set when the command line is wrong
};

Options parseOptions(int argc, const char* const* argv);
// The --help text: the two command forms, then one line about each option.
std::string usageText();
// "vantrel 0.1": the name and the version the build was made from.
std::string versionText();
