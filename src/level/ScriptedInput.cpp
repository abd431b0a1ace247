/*
 * Turns script text into time-ordered ScriptLine records. parseInputScript cuts the text into
 * lines, drops comments and blanks, reads the leading time and hands the remainder to parseAction,
 * which fills in the fields its verb needs. The helpers pass string views into the caller's text,
 * and only what a record keeps is copied into strings. The first bad line ends parsing with an
 * error and no script.
 */
#include "level/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Also drops the carriage return, so text with Windows line endings parses the same way.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// A '#' at the start or after a blank starts a comment; inside a word it is part of the word.
std::string_view withoutComment(std::string_view line) {
    // In "press a#b # note" the first '#' stays in the name and the second one cuts the line.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// Splits off the first word; `rest` keeps what follows, trimmed.
std::string_view firstWord(std::string_view text, std::string_view& rest) {
    text = trim(text);
    const auto end = text.find_first_of(" \t");
    if (end == std::string_view::npos) {
        rest = {};
        return text;
    }
    rest = trim(text.substr(end));
    return text.substr(0, end);
}

// The whole word must be a finite number: "1.5s", "inf" and "nan" are refused. The copy is needed
// because strtof reads up to a terminating zero, which a view does not promise. `out` is written
// even on failure, so callers must check the result first.
bool parseNumber(std::string_view word, float& out) {
    const std::string s(word);
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// The returned views point into `text`; the wait action relies on this to find where its last word
// begins.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::string_view rest;
    while (!(text = trim(text)).empty()) {
        out.push_back(firstWord(text, rest));
        text = rest;
    }
    return out;
}

// Fills `line` from the text after the time; returns why it cannot, or "".
std::string parseAction(std::string_view text, ScriptLine& line) {
    std::string_view rest;
    const std::string_view verb = firstWord(text, rest);
    if (verb.empty()) return "a time needs an action after it";
    if (verb == "press" || verb == "release" || verb == "click") {
        if (rest.empty()) return std::string(verb) + " needs a widget's object name";
        line.action = verb == "press"     ? ScriptLine::Action::Press
                      : verb == "release" ? ScriptLine::Action::Release
                                          : ScriptLine::Action::Click;
        // The name is everything after the verb, so it may contain blanks: "press Play Button"
        // names the widget "Play Button".
        line.widget = std::string(rest);
        return "";
    }
    if (verb == "key") {
        std::string_view name;
        const std::string_view way = firstWord(rest, name);
        if (way != "down" && way != "up") return "key needs down or up and a key name";
        if (name.empty()) return "key " + std::string(way) + " needs a key name";
        line.key = keyFromName(name);
        if (line.key == KeyCode::None) return "unknown key \"" + std::string(name) + "\"";
        line.action = way == "down" ? ScriptLine::Action::KeyDown : ScriptLine::Action::KeyUp;
        return "";
    }
    if (verb == "tilt") {
        const auto w = words(rest);
        // The number goes straight into the line before its range is checked. That is harmless, as
        // parseInputScript discards the line when a reason comes back. Both -1 and 1 are accepted.
        if (w.size() != 1 || !parseNumber(w[0], line.tilt) || line.tilt < -1 || line.tilt > 1)
            return "tilt needs one number from -1 to 1";
        line.action = ScriptLine::Action::Tilt;
        return "";
    }
    if (verb == "drag") {
        const auto w = words(rest);
        float v[5] = {0, 0, 0, 0, 0};
        // With four numbers v[4] keeps its 0, which the runner treats as a drag that reaches its
        // end on its first move.
        if (w.size() != 4 && w.size() != 5) return "drag needs X1 Y1 X2 Y2 and may have SECONDS";
        for (std::size_t i = 0; i < w.size(); ++i)
            if (!parseNumber(w[i], v[i])) return "drag needs numbers, got \"" + std::string(w[i]) + "\"";
        if (v[4] < 0) return "drag needs SECONDS of 0 or more";
        line.action = ScriptLine::Action::Drag;
        line.from = {v[0], v[1]};
        line.to = {v[2], v[3]};
        line.seconds = v[4];
        return "";
    }
    if (verb == "wait") {
        // A last word that is a number is the limit; the words before it name the widget.
        std::string_view name = rest;
        const auto w = words(rest);
        float limit = 0;
        // The last word decides: "wait Level 2" waits at most 2 seconds for "Level", while "wait
        // Level 2 5" waits at most 5 seconds for "Level 2".
        if (!w.empty() && parseNumber(w.back(), limit)) {
            if (w.size() == 1) return "wait needs a widget's object name before SECONDS";
            if (limit <= 0) return "wait needs SECONDS above 0";
            line.limit = limit;
            // Both views lie in the same buffer, so the pointer difference is the offset of the
            // last word. For "Start Button 5" it is 13, and the trimmed first 13 characters give
            // "Start Button". Cutting by offset keeps the blanks inside the name as written.
            name = trim(rest.substr(0, static_cast<std::size_t>(w.back().data() - rest.data())));
        }
        if (name.empty()) return "wait needs a widget's object name and may have SECONDS";
        line.action = ScriptLine::Action::Wait;
        line.widget = std::string(name);
        return "";
    }
    if (verb == "quit") {
        if (!rest.empty()) return "quit takes nothing after it";
        line.action = ScriptLine::Action::Quit;
        return "";
    }
    return "unknown action \"" + std::string(verb) + "\"";
}

}  // namespace

std::optional<InputScript> parseInputScript(std::string_view text, const std::string& file,
                                            std::string& error) {
    InputScript script{file, {}};
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // A last line without a newline leaves `text` empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Blank and comment lines are counted too, so the number in an error matches the file.
        ++number;
        const std::string_view content = trim(withoutComment(raw));
        if (content.empty()) continue;
        ScriptLine line;
        line.number = number;
        std::string_view rest;
        const std::string_view time = firstWord(content, rest);
        std::string why;
        if (!parseNumber(time, line.at) || line.at < 0)
            why = "a line starts with its time in seconds (0 or more), got \"" + std::string(time) + "\"";
        else
            why = parseAction(rest, line);
        if (!why.empty()) {
            error = file + ":" + std::to_string(number) + ": " + why + ": " + std::string(trim(raw));
            return std::nullopt;
        }
        script.lines.push_back(std::move(line));
    }
    // The runner looks only at the next line to decide what is due, so the times must ascend. The
    // sort has to be stable: a press and a release both at 1 s must stay in the order they were
    // written.
    std::stable_sort(script.lines.begin(), script.lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.at < b.at; });
    return script;
}

std::optional<InputScript> loadInputScript(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until the call returns, and the script holds its own copies, so
    // no view outlasts the text.
    return parseInputScript(text.str(), file.string(), error);
}
