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

// Whether the parking spot's template carries the component that ends a level: until the level
// logic is in, a ride can reach the spot but no result comes, and the screen's panels are not there.
bool levelLogicIn();

std::string readFile(const std::filesystem::path& file);
