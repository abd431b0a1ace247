#pragma once

#include <cstdint>

// The sun's depth map: a depth texture with its framebuffer, read by the lit shader through a
// comparison sampler (lit where nothing nearer the sun was drawn). Needs a current GL context.
class GlShadowMap {
public:
    // Binds the map's framebuffer at `resolution` texels a side (made or resized as needed) and
    // clears it; the caller then draws the casters' depth.
    void begin(int resolution);
    // Back to the framebuffer that was bound before begin().
    void end();
    // The depth texture (a GL name), or 0 before the first begin().
    std::uint32_t texture() const { return texture_; }
    // Deletes the GL objects.
    void release();
    // The context is gone: drops the names without deleting them.
    void forget();

private:
    std::uint32_t framebuffer_ = 0, texture_ = 0;
    int size_ = 0;
    int previousFramebuffer_ = 0;
    int previousViewport_[4] = {0, 0, 0, 0};
};
