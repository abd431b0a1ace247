/*
 * Bounds how many shown frames the GPU may still be working on. frameShown queues a fence and then
 * waits for the oldest ones while the queue is longer than the limit; with a limit of 0 it makes
 * no fence. setFramesInFlight and finishAll drain the same queue through waitOldest, which removes
 * one fence per call.
 */
#include "platform/render/FrameFences.h"

#include "platform/core/Log.h"

#include <epoxy/gl.h>

#include <algorithm>

FrameFences::FrameFences(int framesInFlight) : framesInFlight_(std::max(0, framesInFlight)) {}

void FrameFences::setFramesInFlight(int frames) {
    framesInFlight_ = std::max(0, frames);
    while (static_cast<int>(fences_.size()) > framesInFlight_) waitOldest();
}

void FrameFences::frameShown() {
    if (framesInFlight_ == 0) return;
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) return;
    fences_.push_back(fence);
    while (static_cast<int>(fences_.size()) > framesInFlight_) waitOldest();
}

void FrameFences::finishAll() {
    while (!fences_.empty()) waitOldest();
}

void FrameFences::waitOldest() {
    auto fence = static_cast<GLsync>(fences_.front());
    fences_.pop_front();
    // The flush bit makes sure the fence itself reaches the GPU, or the wait could never end.
    GLenum result = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    // The first wait had a timeout of 0, a mere poll, so waits_ counts just the frames that were
    // still unfinished.
    if (result == GL_TIMEOUT_EXPIRED) {
        ++waits_;
        result = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kLongestWaitNs);
    }
    if ((result == GL_TIMEOUT_EXPIRED || result == GL_WAIT_FAILED) && !warnedTimeout_) {
        warnedTimeout_ = true;
        Log::error("a frame did not finish on the GPU within {} s; going on without waiting",
                   kLongestWaitNs / 1'000'000'000);
    }
    glDeleteSync(fence);
}
