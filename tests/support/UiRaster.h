#pragma once

#include "platform/ui/UiDrawList.h"

#include <string>
#include <vector>

// Draws a UI draw list on the CPU (nearest-texel sampling, alpha blending) so tests can look at what
// the renderer would show.
class UiRaster {
public:
    UiRaster(int width, int height, Color background);

    void draw(const UiDrawList& list);
    // Colour at a pixel (origin top left).
    Color at(int x, int y) const;
    // Share of pixels in a rectangle whose colour differs from the background by more than `threshold`.
    float coverage(int x0, int y0, int x1, int y1, float threshold = 0.1f) const;
    bool writePng(const std::string& file) const;

private:
    int width_, height_;
    Color background_;
    std::vector<Color> pixels_;
};
