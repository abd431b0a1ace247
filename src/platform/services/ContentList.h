#pragma once

#include "platform/core/Assets.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

// The list under `key` in a content file of the form {"<key>": [...]}. Nothing when the file is missing
// (quietly) or cannot be read or holds no such list: then one error line names the file and ends with
// `otherwise`, what the game does instead.
std::optional<nlohmann::json> readContentList(const Assets& assets, const std::filesystem::path& file,
                                              const char* key, const char* otherwise);
