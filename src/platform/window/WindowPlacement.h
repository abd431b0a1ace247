#pragma once

class KeyValueStore;

// How big the game's window opens and whether fullscreen: a size the command line gives wins;
// otherwise the size and fullscreen state the window was left in last time (kept in the store);
// otherwise a 16:9 window on 80 % of the display's usable area (the screen less panels and docks),
// so that a title bar never pushes the bottom of the picture off the screen.
struct WindowPlacement {
    // Store keys. The size is the windowed one, in window points, also while fullscreen.
    static constexpr const char* kWidthKey = "WindowWidth";
    static constexpr const char* kHeightKey = "WindowHeight";
    static constexpr const char* kFullscreenKey = "WindowFullscreen";  // 0 or 1
    static constexpr float kShareOfUsableArea = 0.8f;
    static constexpr int kLargest = 16384;       // points; larger stored sizes are not sizes
    static constexpr int kFallbackWidth = 1280;  // when the display does not say its size
    static constexpr int kFallbackHeight = 720;

    int width = 0;  // window points
    int height = 0;
    bool fullscreen = false;

    bool operator==(const WindowPlacement&) const = default;
};

// The largest 16:9 size on `share` of the usable area (points); the fallback size when it is unknown.
WindowPlacement fitToUsableArea(int usableWidth, int usableHeight,
                                float share = WindowPlacement::kShareOfUsableArea);

// A size from the command line, 0 where not given: one side alone gets the other by 16:9; with
// neither, `otherwise`.
WindowPlacement requestedOr(int width, int height, const WindowPlacement& otherwise);

// The placement for a new window: the requested size if any (windowed), else the remembered one
// from `store` (null: none), else the fitted one. A remembered size that no longer fits the usable
// area is fitted again; a stored value that is no size is reported once and the fitted one is used.
WindowPlacement chooseWindowPlacement(int requestedWidth, int requestedHeight, int usableWidth,
                                      int usableHeight, KeyValueStore* store);

// Keeps `placement` for the next start (writes only what changed).
void rememberWindowPlacement(KeyValueStore& store, const WindowPlacement& placement);
