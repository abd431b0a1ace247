/*
 * Turns the command line into an Options value and builds the help and version texts. parseOptions
 * walks the words once, left to right, and the first mistake, stored as text in Options::error,
 * ends the walk. Rules that tie options to each other run after it, since they need the whole
 * line; they may set the error too, or pick the gameplay scene. Nothing is printed here and
 * nothing exits, so the caller has to look at error, help, version and prefsCommand before it
 * starts a run.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The whole word has to be the number: from_chars stops at the first character it can't use, so
// "12x" leaves ptr short of the end and fails. Leading spaces, a leading '+', an empty word and a
// value too large for long fail as well. `out` may have been written even then ("12x" stores 12),
// so it counts only after true.
bool parseLong(const std::string& text, long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// strtof reads more forms than parseLong does, such as "1e-2" or leading spaces, and takes its
// decimal point from the C locale. The end test refuses "0.5s"; isfinite refuses "inf", "nan" and
// numbers that overflow a float, such as "1e50". Zero and negative times fail the last test. `out`
// is written in every case, so use it only after true.
bool parseSeconds(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) && out > 0;
}

}  // namespace

// The limits are spliced in from the constants parseOptions checks against, so changing one there
// changes this text too. Values written out in the literals, such as the headless size and the
// free ride's index, have to be kept in step by hand.
std::string usageText() {
    return std::string("usage: vantrel [OPTION]...\n") +
           "       vantrel prefs list | get KEY | set-int KEY N | set-string KEY TEXT|-   [--data-dir DIR]\n"
           "\n"
           "  --headless             no window, renderer or sound device; a fixed 1/60 s frame\n"
           "  --data-dir DIR         where saved data and the log live (default: the per-user folder)\n"
           "  --scene NAME           the first scene to load (default " +
           std::string(Options::kFirstScene) +
           ")\n"
           "  --frames N             quit after N frames with exit code 0\n"
           "  --frame-time SECONDS   run every frame with this fixed frame time\n"
           "  --assets DIR           the content folder (default: assets next to the executable)\n"
           "  --width PIXELS         window (or headless screen) width, 1 to " +
           std::to_string(Options::kMaxPixels) +
           " (default: the last window size, else 80 % of the display)\n"
           "  --height PIXELS        window (or headless screen) height, 1 to " +
           std::to_string(Options::kMaxPixels) +
           " (headless default 1920 x 1080)\n"
           "  --screenshot FILE.png  write a PNG of the last frame before exiting\n"
           "  --no-vsync             do not wait for the display's refresh\n"
           "  --overlay              show the developer overlay and its world views (road network, volumes)\n"
           "  --level L              the level index the gameplay scene sets up, 0 to " +
           std::to_string(Options::kLastLevel) +
           " (10 is the free ride)\n"
           "  --bike B               the bike index, 0 to " +
           std::to_string(Options::kLastBike) +
           " (default 0)\n"
           "  --control-mode M       the control mode: 0 on-screen buttons, 1 steering wheel, 2 tilt "
           "(default 0)\n"
           "  --autopilot            plays the --level as a player would; prints the result, exit 0 on a "
           "win; with --scene of another scene, plays each level the menu starts\n"
           "  --ride-on              with --autopilot and --frames: after each win play the level again\n"
           "  --traffic-stats        at exit, print the traffic report (cars spawned, recycled, stuck, ...)\n"
           "  --script FILE          timed input lines, in unscaled seconds since the first load\n"
           "  --dump-state           at exit, print the game state and the shown panels as JSON\n"
           "  --drive-demo           a scripted ride; prints its distance, top speed and top gear at exit\n"
           "  --purchase-ledger FILE the store account's ledger of purchases (default: purchases.db in the "
           "data folder); another data folder with the same ledger gets the remove-ads unlock back\n"
           "  --purchase-answer A    who answers the purchase confirmation: ask (the player, default), "
           "confirm or cancel\n"
           "  --version              print the version and exit\n"
           "  --help                 print this text and exit\n";
}

std::string versionText() { return std::string("vantrel ") + VANTREL_VERSION + "\n"; }

// An option given twice keeps its last value. When error is set, the fields read before the
// mistake keep what they got, so the result must not be used as if it were complete.
Options parseOptions(int argc, const char* const* argv) {
    Options o;
    // Drops the program's own name, argv[0]; argc therefore has to be at least 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Fetches the word after an option and moves `i` onto it, so that the loop's own step then
    // passes it by. The word is taken whatever it looks like: `--data-dir --headless` names a
    // folder "--headless". On failure it sets the error and returns null, and the callers leave
    // their field alone. The pointer leads into `args`, which must not grow during the walk.
    auto needValue = [&](std::size_t& i, const std::string& flag) -> const std::string* {
        if (i + 1 >= args.size()) {
            o.error = flag + " needs a value";
            return nullptr;
        }
        // An empty folder or name is a slip (an unset shell variable), not a wish for the default.
        if (args[i + 1].empty()) {
            o.error = flag + " needs a value, got an empty one";
            return nullptr;
        }
        return &args[++i];
    };
    // Stopping at the first error keeps its message from being replaced by one about a later word.
    for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        // Bound to the option word itself, so it still names the option in messages after
        // needValue has moved `i` on.
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--data-dir") {
            if (auto* v = needValue(i, a)) o.dataDir = *v;
        } else if (a == "--assets") {
            if (auto* v = needValue(i, a)) o.assetsDir = *v;
        } else if (a == "--scene") {
            // sceneGiven is kept apart from the name because `--scene Splash` equals the default,
            // yet counts as a choice in the checks below.
            if (auto* v = needValue(i, a)) o.scene = *v, o.sceneGiven = true;
        } else if (a == "--frames") {
            long n = 0;
            if (auto* v = needValue(i, a)) {
                // Zero is accepted; `frames` is an optional, so `--frames 0` stays distinct from
                // no --frames.
                if (!parseLong(*v, n) || n < 0)
                    o.error = "--frames needs a whole number of frames, got \"" + *v + "\"";
                else
                    o.frames = n;
            }
        } else if (a == "--frame-time") {
            float s = 0;
            if (auto* v = needValue(i, a)) {
                if (!parseSeconds(*v, s))
                    o.error = "--frame-time needs a positive number of seconds, got \"" + *v + "\"";
                else
                    o.frameTime = s;
            }
        } else if (a == "--width" || a == "--height") {
            long n = 0;
            if (auto* v = needValue(i, a)) {
                // The range is tested on the long, before the cast, so the int can hold the
                // result. Zero is refused because a width or height of 0 in Options means "not
                // given".
                if (!parseLong(*v, n) || n < 1 || n > Options::kMaxPixels)
                    o.error = a + " needs a number of pixels from 1 to " +
                              std::to_string(Options::kMaxPixels) + ", got \"" + *v + "\"";
                else
                    (a == "--width" ? o.width : o.height) = static_cast<int>(n);
            }
        } else if (a == "--level") {
            long n = 0;
            if (auto* v = needValue(i, a)) {
                // 0 is a real level, which is why `level` is an optional and the checks below ask
                // whether it is set.
                if (!parseLong(*v, n) || n < 0 || n > Options::kLastLevel)
                    o.error = "--level needs a level index from 0 to " + std::to_string(Options::kLastLevel) +
                              ", got \"" + *v + "\"";
                else
                    o.level = static_cast<int>(n);
            }
        } else if (a == "--bike" || a == "--control-mode") {
            const bool bike = a == "--bike";
            // One branch serves both options, each with its own limit: `--bike 4` passes,
            // `--control-mode 4` is refused because that list ends at 2.
            const int last = bike ? Options::kLastBike : Options::kLastControlMode;
            long n = 0;
            if (auto* v = needValue(i, a)) {
                if (!parseLong(*v, n) || n < 0 || n > last)
                    o.error = a + " needs " + (bike ? "a bike index" : "a control mode") + " from 0 to " +
                              std::to_string(last) + ", got \"" + *v + "\"";
                else
                    (bike ? o.bike : o.controlMode) = static_cast<int>(n);
            }
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--ride-on") {
            // Accepted here without a look at its partners, which may still follow on the line;
            // the check after the loop demands them.
            o.rideOn = true;
        } else if (a == "--traffic-stats") {
            // Also affects where the run starts: without --scene, the last step below moves the
            // first scene from Splash to the gameplay scene.
            o.trafficStats = true;
        } else if (a == "--script") {
            if (auto* v = needValue(i, a)) o.script = *v;
        } else if (a == "--dump-state") {
            o.dumpState = true;
        } else if (a == "--screenshot") {
            if (auto* v = needValue(i, a)) o.screenshot = *v;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--overlay") {
            o.overlay = true;
        } else if (a == "--drive-demo") {
            o.driveDemo = true;
        } else if (a == "--purchase-ledger") {
            if (auto* v = needValue(i, a)) o.purchaseLedger = *v;
        } else if (a == "--purchase-answer") {
            if (auto* v = needValue(i, a)) {
                o.purchaseAnswer = *v;
                // The word is already stored at this point, so after a wrong answer purchaseAnswer
                // holds it beside the error.
                if (*v != "ask" && *v != "confirm" && *v != "cancel")
                    o.error = "--purchase-answer needs ask, confirm or cancel, got \"" + *v + "\"";
            }
        } else if (a == "prefs" && !o.prefsCommand) {
            // Only the first "prefs" switches the mode; a later one goes to the branch below, so
            // `prefs get prefs` asks for a key named "prefs".
            o.prefsCommand = true;
        } else if (o.prefsCommand) {
            // The option branches come first, so in `prefs list --data-dir D` the folder is read
            // as an option and prefsArgs holds just "list".
            o.prefsArgs.push_back(a);  // its own words; a text value may begin with '-'
        } else {
            o.error = "unknown option \"" + a + "\"";
        }
    }
    // Waits until the loop is done because `--autopilot --level 3` and `--level 3 --autopilot`
    // must mean the same. An earlier error is kept, and a prefs command starts no ride to check.
    if (o.error.empty() && o.autopilot && !o.prefsCommand) {
        // Either it plays one level of the gameplay scene, which must be said, or it waits for the
        // gameplay scene another scene (the menu) loads and plays what that scene chose.
        o.autopilotTakesOver = o.sceneGiven && o.scene != Options::kGameplayScene;
        // `--autopilot` alone fails here. `--autopilot --level 3` passes and, with no --scene,
        // starts in the gameplay scene; `--level 10` fails even when another scene is given. With
        // another scene and no level it passes, and the level is left to that scene.
        if (!o.level && !o.autopilotTakesOver)
            o.error = "--autopilot needs --level L, or --scene of a scene that leads to the gameplay";
        else if (o.level && *o.level == Options::kLastLevel)
            o.error = "--autopilot needs a level with a parking spot, 0 to " +
                      std::to_string(Options::kLastLevel - 1) + ", got --level " + std::to_string(*o.level);
        else if (!o.sceneGiven)
            o.scene = Options::kGameplayScene;
    }
    // Riding on restarts the one level the autopilot was given.
    if (o.error.empty() && o.rideOn && (!o.autopilot || o.autopilotTakesOver || !o.frames))
        o.error = "--ride-on needs --autopilot --level L and --frames N";
    // The traffic lives in the gameplay scene.
    if (o.error.empty() && o.trafficStats && !o.sceneGiven) o.scene = Options::kGameplayScene;
    return o;
}
