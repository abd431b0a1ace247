#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

bool parseLong(const std::string& text, long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool parseSeconds(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) && out > 0;
}

} // namespace

std::string usageText() {
    return "usage: vantrel [--headless] [--data-dir DIR] [--scene NAME] [--frames N] [--frame-time SECONDS]\n"
           "               [--assets DIR] [--width PIXELS] [--height PIXELS] [--screenshot FILE.png] [--no-vsync]\n"
           "       vantrel prefs list | get KEY | set-int KEY N | set-string KEY TEXT   [--data-dir DIR]\n";
}

Options parseOptions(int argc, const char* const* argv) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    auto needValue = [&](std::size_t& i, const std::string& flag) -> const std::string* {
        if (i + 1 >= args.size()) {
            o.error = flag + " needs a value";
            return nullptr;
        }
        return &args[++i];
    };
    for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data-dir") {
            if (auto* v = needValue(i, a)) o.dataDir = *v;
        } else if (a == "--assets") {
            if (auto* v = needValue(i, a)) o.assetsDir = *v;
        } else if (a == "--scene") {
            if (auto* v = needValue(i, a)) o.scene = *v;
        } else if (a == "--frames") {
            long n = 0;
            if (auto* v = needValue(i, a)) {
                if (!parseLong(*v, n) || n < 0) o.error = "--frames needs a whole number of frames, got \"" + *v + "\"";
                else o.frames = n;
            }
        } else if (a == "--frame-time") {
            float s = 0;
            if (auto* v = needValue(i, a)) {
                if (!parseSeconds(*v, s)) o.error = "--frame-time needs a positive number of seconds, got \"" + *v + "\"";
                else o.frameTime = s;
            }
        } else if (a == "--width" || a == "--height") {
            long n = 0;
            if (auto* v = needValue(i, a)) {
                if (!parseLong(*v, n) || n < 0 || n > 16384) o.error = a + " needs a number of pixels, got \"" + *v + "\"";
                else (a == "--width" ? o.width : o.height) = static_cast<int>(n);
            }
        } else if (a == "--screenshot") {
            if (auto* v = needValue(i, a)) o.screenshot = *v;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "prefs" && !o.prefsCommand) {
            o.prefsCommand = true;
        } else if (o.prefsCommand) {
            o.prefsArgs.push_back(a);  // its own words; a text value may begin with '-'
        } else {
            o.error = "unknown option \"" + a + "\"";
        }
    }
    return o;
}
