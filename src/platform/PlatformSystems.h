#pragma once

#include <filesystem>
#include <string>

class Runtime;

// How the platform's systems are set up for a run of the game or a test.
struct PlatformOptions {
    bool headless = true;         // null window, renderer and audio; the same loop
    int width = 1920;             // window or headless drawable size, pixels; a window works out a side
    int height = 1080;            // given as 0 (remembered or fitted size, WindowPlacement)
    bool vsync = true;            // wait for the display's refresh when showing a frame
    bool rememberWindow = false;  // the window's size and fullscreen state are kept in the store
    bool overlay = false;         // the developer overlay and its world views are shown from the start
    // Where caches made at run time are kept (navigation meshes); empty: none.
    std::filesystem::path dataDir;
};

// Adds every platform system to the runtime, in frame order. Returns false (with `error`) when a
// required device cannot be opened (no display for a window).
bool addPlatformSystems(Runtime& runtime, const PlatformOptions& options, std::string& error);

// Writes the current frame as a PNG. Headless runs have no renderer, so a window on SDL's offscreen
// driver draws this one frame. False (with an error line) when no picture can be made.
bool savePlatformScreenshot(Runtime& runtime, const PlatformOptions& options, const std::string& path);
