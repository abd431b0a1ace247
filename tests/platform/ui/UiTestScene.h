/*
 * Drives widgets in a running scene with scripted touches and collects the handler calls they
 * cause. A test loads JSON, touches through the helpers, then reads the recorded strings or the
 * draw list. The touch helpers script the input first and then step the context, so the effect can
 * be checked as soon as they return.
 */
#pragma once

#include "platform/core/Fields.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"
#include "support/SceneTestContext.h"

#include <string>
#include <vector>

// Records the handlers widgets call, as "<handler> <argument>".
class UiCallRecorder : public Behaviour {
public:
    // One list shared by all recorders, so it outlives any scene; the UiTestScene constructor
    // empties it for the next test.
    static std::vector<std::string>& calls() {
        static std::vector<std::string> list;
        return list;
    }
    void down(const std::string& who) { calls().push_back("down " + who); }
    void up(const std::string& who) { calls().push_back("up " + who); }
    void clicked(const std::string& who) { calls().push_back("click " + who); }
    void describe(Fields& f) override {
        f.handler("Down", &UiCallRecorder::down)
            .handler("Up", &UiCallRecorder::up)
            .handler("Clicked", &UiCallRecorder::clicked);
    }
};

// A runtime with the UI and input systems, a recorder type, and helpers to touch the screen.
struct UiTestScene {
    SceneTestContext ctx;
    // These references are taken out of ctx, so ctx has to stay declared above them.
    UiSystem& ui = *ctx.runtime().system<UiSystem>();
    InputSystem& input = *ctx.runtime().system<InputSystem>();
    Display& display = *ctx.runtime().system<Display>();

    UiTestScene() {
        // Registered before any load, so that the scene JSON can name the type.
        ctx.registry().add<UiCallRecorder>("UiCallRecorder");
        UiCallRecorder::calls().clear();
    }
    void load(const std::string& json) {
        ctx.loadJson(json);
        ctx.step();
    }
    void down(int finger, Vec2 p) {
        input.scriptTouchDown(finger, p);
        ctx.step();
    }
    void move(int finger, Vec2 p) {
        input.scriptTouchMove(finger, p);
        ctx.step();
    }
    void up(int finger, Vec2 p) {
        input.scriptTouchUp(finger, p);
        ctx.step();
    }
    const UiDrawList& draw() { return ui.buildUiDrawList(display.size()); }
    static std::vector<std::string>& calls() { return UiCallRecorder::calls(); }
};
