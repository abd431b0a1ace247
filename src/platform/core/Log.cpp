/*
 * Sends info and error lines through one logger to the console, to the log file while one is open,
 * and then to the registered listeners. The public functions share a single state object, built on
 * first use. Opening or closing the file and quieting the console change that state and then
 * rebuild the logger's sinks from it.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>

namespace Log {
namespace {

struct State {
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console;
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
    std::shared_ptr<spdlog::logger> logger;
    std::map<int, Listener> listeners;
    int nextListener = 1;
    bool quiet = false;

    State() {
        console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        logger = std::make_shared<spdlog::logger>("vantrel", console);
        logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::info);
        logger->flush_on(spdlog::level::info);
    }
    // Derives the sinks from `file` and `quiet`, so it has to run after either changes. Quiet
    // raises the threshold of the console sink alone, so an open file still receives info lines.
    void rebuild() {
        logger->sinks().clear();
        logger->sinks().push_back(console);
        if (file) logger->sinks().push_back(file);
        console->set_level(quiet ? spdlog::level::err : spdlog::level::info);
    }
};

State& state() {
    static State s;
    return s;
}

void emit(Level level, std::string_view line) {
    State& s = state();
    s.logger->log(level == Level::Error ? spdlog::level::err : spdlog::level::info, line);
    if (s.listeners.empty()) return;
    const std::string text(line);
    // Copy first: a listener may remove itself.
    auto listeners = s.listeners;
    for (auto& [id, listener] : listeners) listener(level, text);
}

}  // namespace

void infoLine(std::string_view line) { emit(Level::Info, line); }
void errorLine(std::string_view line) { emit(Level::Error, line); }

bool openFile(const std::string& path) {
    State& s = state();
    try {
        s.file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    } catch (const spdlog::spdlog_ex& e) {
        // Dropping the sink before logging leaves only the console to report the failure. A file
        // that was open before this call is let go as well.
        s.file.reset();
        s.rebuild();
        errorLine(fmt::format("cannot open log file {}: {}", path, e.what()));
        return false;
    }
    s.rebuild();
    return true;
}

void closeFile() {
    State& s = state();
    s.file.reset();
    s.rebuild();
}

void setConsoleQuiet(bool quiet) {
    State& s = state();
    s.quiet = quiet;
    s.rebuild();
}

int addListener(Listener listener) {
    State& s = state();
    // Ids count up from 1 and are not handed out again, so removing an old id cannot hit a newer
    // listener.
    const int id = s.nextListener++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void removeListener(int id) { state().listeners.erase(id); }

std::string printable(std::string_view text, std::size_t maxBytes) {
    std::string out;
    for (const char c : text.substr(0, maxBytes)) {
        // As unsigned, bytes from 0x80 up compare as large numbers even where char is signed. A
        // newline (10) falls below 0x20 and becomes \x0a.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || c == '\\')
            out += fmt::format("\\x{:02x}", b);
        else
            out += c;
    }
    // The limit counts input bytes, not output: "abcdef" with a limit of 3 gives "abc...", while
    // three newlines alone give twelve characters.
    if (text.size() > maxBytes) out += "...";
    return out;
}

}  // namespace Log
