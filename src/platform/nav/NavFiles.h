#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// Reads a whole file; false (with `error`) when it cannot be opened or read.
bool readFileBytes(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes, std::string& error);

// Writes a file through a temporary file beside it and a rename (creating the folder), so a reader
// sees the old file or the whole new one.
bool writeFileReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                        std::string& error);
