/*
 * Renders depth from the sun into a texture that the lit shader later compares against. Casters
 * are drawn between begin() and end(), which lend the GL state out and hand the target and
 * viewport back. The GL objects are created on first use and kept from frame to frame.
 */
#include "platform/render/GlShadowMap.h"

#include "platform/core/Log.h"

#include <epoxy/gl.h>

void GlShadowMap::begin(int resolution) {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer_);
    glGetIntegerv(GL_VIEWPORT, previousViewport_);
    if (!framebuffer_) {
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &texture_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Storage and settings are redone only when the resolution changes. A size_ of 0 marks a
    // texture not yet set up.
    if (size_ != resolution) {
        size_ = resolution;
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Linear comparison: each tap is itself a 2 x 2 blend of lit and shadowed, for soft edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Makes a lookup return the result of a depth comparison, as sampler2DShadow requires.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // Outside the map everything is lit.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[4] = {1, 1, 1, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            Log::error("the shadow map's framebuffer is incomplete (status {:#x})", status);
    }
    glViewport(0, 0, resolution, resolution);
    // A scissor left on would limit the clear to its rectangle.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Must precede the clear, which leaves depth untouched while the mask is off.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Slope-scaled bias: surfaces the sun grazes are pushed back further, so they do not shadow
    // themselves in stripes.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
}

// Scissor and depth settings stay as begin() set them; later passes must choose their own.
void GlShadowMap::end() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
    glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2], previousViewport_[3]);
}

// Needs the context that made the objects to be current.
void GlShadowMap::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    forget();
}

// Drops the names without GL calls, for when the context is already gone; the next begin() then
// builds everything anew.
void GlShadowMap::forget() {
    framebuffer_ = texture_ = 0;
    size_ = 0;
}
