#pragma once

#include <cstdint>
#include <vector>

struct RenderFrame;

// Draws frames on a graphics device. The render system owns one; headless runs have none.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws the frame into the back buffer (not shown yet).
    virtual void draw(const RenderFrame& frame) = 0;
    // The back buffer as RGBA rows, top row first. False when it cannot be read.
    virtual bool readPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
    // Forgets every GPU object without touching the (lost) context; the next draw makes them anew.
    virtual void contextLost() = 0;
    // Draw calls issued by the last draw().
    virtual int drawCalls() const = 0;
};

// Something drawn over everything else inside the frame (the developer overlay).
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    virtual void drawOverlay(int width, int height) = 0;
    virtual void contextLost() = 0;
};
