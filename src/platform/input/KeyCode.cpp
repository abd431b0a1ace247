/*
 * Translates between KeyCode values and their lower-case names through one table indexed by the
 * enum value, which both directions share.
 */
#include "platform/input/KeyCode.h"

#include <array>

namespace {

// The order must match KeyCode exactly, since position is the sole link between name and key. Too
// few names would leave null pointers at the end.
const std::array<const char*, static_cast<std::size_t>(KeyCode::Count)>& names() {
    static const std::array<const char*, static_cast<std::size_t>(KeyCode::Count)> kNames{
        "none",       "a",           "b",         "c",          "d",         "e",         "f",
        "g",          "h",           "i",         "j",          "k",         "l",         "m",
        "n",          "o",           "p",         "q",          "r",         "s",         "t",
        "u",          "v",           "w",         "x",          "y",         "z",         "0",
        "1",          "2",           "3",         "4",          "5",         "6",         "7",
        "8",          "9",           "space",     "return",     "escape",    "backspace", "tab",
        "left shift", "right shift", "left ctrl", "right ctrl", "left alt",  "right alt", "up",
        "down",       "left",        "right",     "page up",    "page down", "home",      "end",
        "insert",     "delete",      "f1",        "f2",         "f3",        "f4",        "f5",
        "f6",         "f7",          "f8",        "f9",         "f10",       "f11",       "f12"};
    return kNames;
}

}  // namespace

std::string keyName(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    // A value outside the table, KeyCode::Count included, reads as "none".
    return i < names().size() ? names()[i] : "none";
}

KeyCode keyFromName(std::string_view name) {
    // Starts at 1 to pass over "none", so that name gives None just as an unknown one does. The
    // match is exact, so "Space" is not found.
    for (std::size_t i = 1; i < names().size(); ++i)
        if (name == names()[i]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}
