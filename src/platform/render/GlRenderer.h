#pragma once

#include "platform/render/RenderBackend.h"

#include <filesystem>
#include <memory>

// The OpenGL 3.3 core backend. Needs a current GL context whenever it is called (the window's).
class GlRenderer : public RenderBackend {
public:
    // Material textures are read from under `contentRoot`.
    explicit GlRenderer(std::filesystem::path contentRoot);
    ~GlRenderer() override;

    void draw(const RenderFrame& frame) override;
    bool readPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) override;
    void contextLost() override;
    int drawCalls() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
