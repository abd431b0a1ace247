#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class KeyValueStore;

// `vantrel prefs list | get KEY | set-int KEY N | set-string KEY TEXT`; returns the exit code.
int runPrefsCommand(KeyValueStore& store, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
