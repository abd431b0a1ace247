#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class KeyValueStore;

// `vantrel prefs list | get KEY | set-int KEY N | set-string KEY TEXT|-`; returns the exit code: 0 done,
// 1 the key is absent or the write was not saved, 2 a wrong command line. `set-string KEY -` reads the
// value from `in`.
int runPrefsCommand(KeyValueStore& store, const std::vector<std::string>& args, std::istream& in,
                    std::ostream& out, std::ostream& err);

// A key or value as `list` prints it: backslash, tab, newline and carriage return as \\ \t \n \r, other
// control bytes as \xHH, so that every line is one entry with three tab-separated fields.
std::string escapeListField(std::string_view text);
