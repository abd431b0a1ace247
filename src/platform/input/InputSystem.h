#pragma once

#include "platform/core/Math.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"
#include "platform/window/SdlEventSink.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Runtime;
class SdlWindowSystem;

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

// The input devices: keys, the named axes and buttons, fingers (the mouse is one), game controllers
// and the device's acceleration. Everything a device reports can also be scripted through the
// script* operations, which reach the game through the same queries.
class InputSystem : public RuntimeSystem, public SdlEventSink {
public:
    explicit InputSystem(Runtime& runtime);
    ~InputSystem() override;

    // Opens game controllers and the accelerometer, and takes the window's events.
    void connectWindow(SdlWindowSystem& window);

    // Held now / went down this frame / went up this frame.
    bool getKey(KeyCode key) const;
    bool getKeyDown(KeyCode key) const;
    bool getKeyUp(KeyCode key) const;
    // By name ("page up", "left shift"); unknown names read as not held (and log once).
    bool getKey(std::string_view name) const;
    bool getKeyDown(std::string_view name) const;
    bool getKeyUp(std::string_view name) const;
    // The back key (Escape, Android back) went down this frame, and nothing took it yet.
    bool backPressed() const { return getKeyDown(KeyCode::Escape) && !backTaken_; }
    // For what covers the whole screen (an ad, a store's card): the press is its, and what lies
    // under it sees none this frame.
    void takeBackKey() { backTaken_ = true; }

    // "Horizontal" (left/right arrows, A/D, left stick) and "Vertical" (up/down, W/S, left stick),
    // -1..1. Keys are smoothed (3 units per second toward the target, snapping through zero when
    // reversed); the stick is taken as it is, past a dead zone.
    float getAxis(std::string_view name) const;
    // The same without smoothing: -1, 0 or 1 from keys, or the stick.
    float getAxisRaw(std::string_view name) const;
    // "Jump": space or gamepad A.
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;

    // Fingers down this frame (including those that ended this frame), in the order they went down.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Every finger event of this frame, in order (the UI uses these, so short taps are not lost).
    const std::vector<PointerInput>& pointerEvents() const { return pointerEvents_; }

    // Acceleration of the device in units of gravity, in screen axes (x right, y up, z toward the
    // viewer), already turned by the display rotation. Without a sensor, a virtual device tilts
    // sideways with the "Horizontal" input (up to `virtualTiltDegrees`).
    Vec3 acceleration() const { return acceleration_; }
    bool hasAccelerometer() const { return sensor_ != nullptr || scriptedAcceleration_; }
    float virtualTiltDegrees = 30;  // degrees at full "Horizontal"
    float virtualTiltSpeed = 120;   // degrees per second

    int gamepadCount() const { return static_cast<int>(controllers_.size()) + (scriptedPad_ ? 1 : 0); }
    float gamepadAxis(GamepadAxis axis) const;  // sticks -1..1 (y up positive), triggers 0..1
    bool gamepadButton(GamepadButton button) const;

    // Scripted input, applied at the start of the next frame as if the device had just reported it.
    void scriptKey(KeyCode key, bool down);
    // The finger keeps `fingerId` unless that id is already down.
    void scriptTouchDown(int fingerId, Vec2 position);
    void scriptTouchMove(int fingerId, Vec2 position);
    void scriptTouchUp(int fingerId, Vec2 position);
    void scriptGamepadAxis(GamepadAxis axis, float value);
    void scriptGamepadButton(GamepadButton button, bool down);
    // Acts as a real sensor from then on.
    void scriptAcceleration(Vec3 gravityUnits);

    // A sensor reading (device axes, metres per second squared of the reaction to gravity) in screen
    // axes and gravity units for a display turned by `rotationDegrees`.
    static Vec3 screenAcceleration(Vec3 deviceAxes, int rotationDegrees);

    void beginFrame() override;
    void handleSdlEvent(const SDL_Event& event) override;
    // After the window has read this frame's events: advances axis smoothing and the virtual tilt.
    void eventsRead();

private:
    struct AxisState {
        float value = 0;
    };
    void setKey(KeyCode key, bool down);
    void setPadButton(GamepadButton button, bool down);
    void fingerDown(std::int64_t source, Vec2 position, int preferredId = -1);
    void fingerMove(std::int64_t source, Vec2 position);
    void fingerUp(std::int64_t source, Vec2 position);
    Touch* touchOf(int fingerId);
    void setSensorAcceleration(Vec3 deviceAxes);
    float keyAxis(std::string_view name) const;
    float stickAxis(std::string_view name) const;
    bool knownAxis(std::string_view name) const;
    bool knownButton(std::string_view name) const;
    Vec2 windowToScreen(float x, float y) const;

    Runtime& runtime_;
    std::array<bool, static_cast<std::size_t>(KeyCode::Count)> held_{};
    std::array<bool, static_cast<std::size_t>(KeyCode::Count)> down_{};
    std::array<bool, static_cast<std::size_t>(KeyCode::Count)> up_{};
    std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> padAxes_{};
    std::array<bool, static_cast<std::size_t>(GamepadButton::Count)> padHeld_{};
    std::array<bool, static_cast<std::size_t>(GamepadButton::Count)> padDown_{};
    std::array<bool, static_cast<std::size_t>(GamepadButton::Count)> padUp_{};
    float horizontal_ = 0, vertical_ = 0;
    std::vector<Touch> touches_;
    std::vector<PointerInput> pointerEvents_;
    std::map<std::int64_t, int> fingerOfSource_;
    std::vector<std::function<void()>> script_;
    Vec3 acceleration_{0, 0, -1};
    float virtualTilt_ = 0;  // degrees
    bool scriptedAcceleration_ = false;
    bool scriptedPad_ = false;
    bool backTaken_ = false;
    bool connected_ = false;
    void* sensor_ = nullptr;
    std::map<int, void*> controllers_;  // by joystick instance id
    mutable std::set<std::string, std::less<>> reportedNames_;
};

// Runs after the window in the frame order so that axes see this frame's events.
class InputEventsRead : public RuntimeSystem {
public:
    explicit InputEventsRead(InputSystem& input) : input_(input) {}
    void beginFrame() override { input_.eventsRead(); }

private:
    InputSystem& input_;
};
