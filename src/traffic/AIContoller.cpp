/*
 * Publishes the player that traffic measures from, reloads the scene on R and draws a small status
 * overlay. Waking stores the player and then the shared manager reference, through which
 * playerObject() serves cars such as AIVehicle when they start. Each update feeds the frame-rate
 * figures that statusLines() formats and onOverlay() draws.
 */
#include "traffic/AIContoller.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"

#include <fmt/format.h>
#include <imgui.h>

namespace {
constexpr float kLabelX = 10, kLabelWidth = 200, kLabelHeight = 20;
// Top edge of each label, indexed in step with statusLines(), so a fourth line needs a fourth
// entry.
constexpr float kLabelY[] = {30, 60, 100};
}  // namespace

GameObject* AIContoller::playerObject() {
    const AIContoller* m = manager.get();
    return m ? m->player.get() : nullptr;
}

void AIContoller::describe(Fields& f) {
    f("showStatus", showStatus)("maxVehicles", maxVehicles)("maxHumans", maxHumans)(
        "vehicleCamera", vehicleCamera)("playerCamera", playerCamera)("vehiclesPrefabs", vehiclesPrefabs)(
        "humansPrefabs", humansPrefabs)("currentVehicles", currentVehicles)("currentHumans", currentHumans)(
        "player", player)("frameCount", frameCount)("dt", dt)("fps", fps)("updateRate", updateRate);
}

void AIContoller::awake() {
    Component* rig = playerCamera.get();
    // Overwrites any player set beforehand; without a camera rig it ends up empty.
    player = rig ? rig->gameObject().ref() : Ref<GameObject>();
    manager = refTo(this);
}

void AIContoller::update() {
    const InputSystem* input = runtime().system<InputSystem>();
    // Stands before the showStatus check so that R works with the overlay hidden.
    if (input && input->getKeyDown(KeyCode::R)) runtime().loadScene(scene().name());
    if (!showStatus) return;
    frameCount += 1;
    dt += clock().deltaTime();
    // A rate of zero or less leaves fps unchanged and avoids dividing by zero. At rate 10, four
    // 0.03 s frames give 4 / 0.12 = 33.3, and 0.02 s carries over.
    if (updateRate > 0 && dt > 1.0f / updateRate) {
        fps = static_cast<float>(frameCount) / dt;
        dt -= 1.0f / updateRate;
        frameCount = 0;
    }
}

std::array<std::string, 3> AIContoller::statusLines() const {
    return {fmt::format("Max Vehicles: {}/{}", currentVehicles, maxVehicles),
            fmt::format("Max Humans: {}/{}", currentHumans, maxHumans), fmt::format("FPS: {:.1f}", fps)};
}

void AIContoller::onOverlay() {
    if (!showStatus) return;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImU32 black = IM_COL32(0, 0, 0, 255);
    const std::array<std::string, 3> lines = statusLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each label keeps to its own 200 x 20 box, as a fixed-size text field would.
        const ImVec2 from(kLabelX, kLabelY[i]), to(kLabelX + kLabelWidth, kLabelY[i] + kLabelHeight);
        list->PushClipRect(from, to, true);
        list->AddText(from, black, lines[i].c_str());
        list->PopClipRect();
    }
}
