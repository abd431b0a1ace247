#pragma once

#include <filesystem>
#include <string>

// A folder of its own for each run of the game, removed afterwards.
struct TempFolder {
    std::filesystem::path path;
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

std::string readFile(const std::filesystem::path& file);
