/*
 * Appends analytics events to a local file as lines of JSON. The public event methods hand their
 * fields to write(), which checks the consent key, has ready() provide an open stream, then writes
 * one object and flushes it. Failures stay inside: the first is logged, failureReported_ silences
 * the later ones, and the next event tries the file again.
 */
#include "platform/services/JsonLinesAnalytics.h"

#include "platform/core/Log.h"
#include "platform/services/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>

namespace {

// "2026-05-01T12:00:00.250Z"
std::string utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Seconds and milliseconds come from the same reading; a second now() could fall into the next
    // second and pair the wrong fraction with it.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return std::string(text, n) + fmt::format(".{:03}Z", millis);
}

}  // namespace

// Without a data directory the path is the bare file name. ready() knows this case by the empty
// parent path and does not write into the working directory.
JsonLinesAnalytics::JsonLinesAnalytics(KeyValueStore& store, std::filesystem::path dataDir,
                                       std::string consentKey)
    : store_(store),
      file_(dataDir.empty() ? std::filesystem::path(kFileName) : dataDir / kFileName),
      consentKey_(std::move(consentKey)) {}

void JsonLinesAnalytics::levelCompleted(const std::string& levelName, const std::string& levelNumber) {
    write("LevelComplete", levelNumber, levelName);
}

void JsonLinesAnalytics::levelFailed(const std::string& levelName, const std::string& levelNumber) {
    write("LevelFail", levelNumber, levelName);
}

void JsonLinesAnalytics::designEvent(const std::string& name) { write("design", "", name); }

bool JsonLinesAnalytics::ready() {
    if (out_.is_open() && out_.good()) return true;
    // Opened again at every event after a failure: a folder made writable later is used then.
    out_.close();
    // close() on a stream that is not open sets its fail bit, so the state is cleared after it,
    // not before.
    out_.clear();
    if (file_.parent_path().empty()) {
        if (!failureReported_) {
            failureReported_ = true;
            Log::error("analytics: no data directory; events are not recorded");
        }
        return false;
    }
    std::error_code ec;
    // The error code keeps this from throwing. It is not looked at, because a folder that could
    // not be made shows up as a failed open.
    std::filesystem::create_directories(file_.parent_path(), ec);
    out_.open(file_, std::ios::app | std::ios::binary);
    if (out_.is_open()) return true;
    if (!failureReported_) {
        failureReported_ = true;
        Log::error("analytics: cannot write {}; events go unrecorded while it cannot be written",
                   file_.string());
    }
    return false;
}

void JsonLinesAnalytics::write(const std::string& event, const std::string& level, const std::string& name) {
    // Read at each event, so a changed choice counts from the next one on. It comes before
    // ready(), so a declined player's event creates neither folder nor file.
    if (store_.getInt(consentKey_, 0) == kDeclined) return;
    if (!ready()) return;
    // The ordered type keeps the members as inserted, with the time first; the plain one would
    // sort them by name.
    nlohmann::ordered_json line;
    line["time"] = utcNow();
    line["event"] = event;
    if (!level.empty()) line["level"] = level;
    line["name"] = name;
    // Invalid UTF-8 in a caller's text is replaced rather than failing the line.
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
    if (!out_.good() && !failureReported_) {
        failureReported_ = true;
        Log::error("analytics: cannot write {}; events go unrecorded while it cannot be written",
                   file_.string());
    }
}
