#pragma once

#include <filesystem>
#include <string>

// The per-user folder for saved data and the log (as SDL reports it for this platform); empty when
// the platform gives none.
std::filesystem::path defaultDataDirectory();
