/*
 * Runs Dear ImGui on top of the game's frame. The constructor starts the ImGui context and its SDL
 * half; the OpenGL half waits for the first drawOverlay that is shown, and is started again there
 * after a lost context. Events switch the overlay and its world views, and beginFrame saves the
 * renderer's figures before they restart. drawOverlay then builds the status window, runs the
 * scene's overlay hooks and renders everything as one ImGui frame.
 */
#include "platform/overlay/DeveloperOverlay.h"

#include "platform/core/Runtime.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/SdlWindowSystem.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <fmt/format.h>

#include <algorithm>

DeveloperOverlay::DeveloperOverlay(Runtime& runtime, SdlWindowSystem& window)
    : runtime_(runtime), window_(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.sdlWindow()), window.glContext());
}

// Undoes the start in reverse: both back ends keep their data in the context, so it goes last. The
// OpenGL half may never have been started.
DeveloperOverlay::~DeveloperOverlay() {
    if (gpuReady_) ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void DeveloperOverlay::beginFrame() {
    // Before this frame's culling and drawing start over: what the last frame drew, completely.
    if (const RenderSystem* r = runtime_.system<RenderSystem>()) lastFrame_ = r->stats();
}

void DeveloperOverlay::handleSdlEvent(const SDL_Event& event) {
    // Key repeats are ignored, or holding F3 would flip the overlay on and off.
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        if (event.key.keysym.sym == SDLK_F3)
            shown_ = !shown_;
        else if (event.key.keysym.sym == SDLK_F4 && shown_)
            worldViews_ = !worldViews_;
    }
    // Tested after the switch, so the F3 press that opens the overlay reaches ImGui and the one
    // that closes it does not.
    if (shown_) ImGui_ImplSDL2_ProcessEvent(&event);
}

void DeveloperOverlay::contextLost() {
    // The old objects died with the context; the back end is started again on the new one.
    if (gpuReady_) ImGui_ImplOpenGL3_Shutdown();
    gpuReady_ = false;
}

void DeveloperOverlay::drawOverlay(int, int) {
    if (!shown_) return;
    if (!gpuReady_) gpuReady_ = ImGui_ImplOpenGL3_Init("#version 330 core");
    // Leaves before NewFrame, so no ImGui frame is left open; the start is tried again on the next
    // draw.
    if (!gpuReady_) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (ImGui::Begin("Vantrel")) {
        const ImGuiIO& io = ImGui::GetIO();
        lines_.clear();
        // The divisor is kept at 1 or more, as ImGui's average can be zero before it has timings.
        // At 50 frames per second this shows 20.00 ms.
        lines_.push_back(fmt::format("{:.1f} frames per second ({:.2f} ms)", io.Framerate,
                                     1000.0f / std::max(io.Framerate, 1.0f)));
        if (runtime_.system<RenderSystem>()) {
            lines_.push_back(
                fmt::format("renderers {}, visible {}", lastFrame_.renderers, lastFrame_.visibleRenderers));
            lines_.push_back(
                fmt::format("batches {}, draw calls {}", lastFrame_.batches, lastFrame_.drawCalls));
        }
        for (const std::string& line : lines_) ImGui::TextUnformatted(line.c_str());
        bool vsync = window_.vsync();
        if (ImGui::Checkbox("vsync", &vsync)) window_.setVsync(vsync);
        lines_.push_back(fmt::format("objects {}, time {:.2f} s", runtime_.scene().objectCount(),
                                     runtime_.clock().time()));
        ImGui::TextUnformatted(lines_.back().c_str());
        ImGui::TextUnformatted(worldViews_ ? "F4: hide world views" : "F4: show world views");
    }
    // ImGui requires End after every Begin, even when Begin returns false for a collapsed window.
    ImGui::End();
    // WorldCanvas::begin gives out a canvas only while this flag is up. The hooks run after End,
    // so their widgets do not land in the status window, and before Render, so their drawing still
    // makes this frame.
    drawingHooks_ = true;
    runtime_.scene().runOverlay();
    drawingHooks_ = false;
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}
