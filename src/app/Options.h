#pragma once

#include <optional>
#include <string>
#include <vector>

// What the command line asked for.
struct Options {
    bool headless = false;
    std::string dataDir;
    std::string assetsDir;
    static constexpr const char* kFirstScene = "Splash";
    std::string scene = kFirstScene;
    bool sceneGiven = false;         // --scene was on the command line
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
    static constexpr int kLastLevel = 10;       // level indices 0..9 and the free ride 10
    std::optional<int> level;                   // the level index the gameplay scene sets up
    static constexpr int kLastBike = 4;         // bike indices 0..4
    static constexpr int kLastControlMode = 2;  // 0 buttons, 1 steering wheel, 2 tilt
    std::optional<int> bike;                    // the chosen bike, as the bike page would set it
    std::optional<int> controlMode;             // the control mode, as the front page would set it
    bool autopilot = false;  // plays the level given by --level; prints the result line at exit
    // --autopilot with --scene of another scene: every load of the gameplay scene gets an autopilot
    // that plays the level the scene set up and prints its line; the run goes on.
    bool autopilotTakesOver = false;
    bool rideOn = false;        // with --autopilot: after a win the level starts again, until --frames
    bool trafficStats = false;  // prints the traffic report line at exit; without --autopilot a
                                // spectator keeps the level running
    std::string script;         // a file of timed input lines played during the run
    bool dumpState = false;     // one JSON object of the game-wide state and the screen on stdout at exit
    // The purchase ledger (the player's store account); empty: purchases.db in the data folder.
    std::string purchaseLedger;
    // Who answers the purchase confirmation: "ask" (the player), "confirm" or "cancel" (scripted runs).
    std::string purchaseAnswer = "ask";
    static constexpr const char* kGameplayScene = "SmallCity (Touch) 1";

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
