#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

// Info and error lines to the console (standard error) and, once a file is opened, to the log file.
namespace Log {

enum class Level { Info, Error };

void infoLine(std::string_view line);
void errorLine(std::string_view line);

template <class... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
    infoLine(fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
    errorLine(fmt::format(format, std::forward<Args>(args)...));
}

// Outside text (a stored value, an address) as it may appear in one log line: control, non-ASCII
// and backslash bytes escaped as \xNN, cut to `maxBytes` of the text with "..." after it.
std::string printable(std::string_view text, std::size_t maxBytes);

// Adds a file sink; returns false (and says so on the console) when the file cannot be opened.
bool openFile(const std::string& path);
void closeFile();
// Keeps the console quiet below error level (tests, command-line tools).
void setConsoleQuiet(bool quiet);

using Listener = std::function<void(Level, const std::string&)>;
// Every line is also handed to the listeners (tests read the log through this).
int addListener(Listener listener);
void removeListener(int id);

}  // namespace Log
