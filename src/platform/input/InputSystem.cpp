/*
 * Turns SDL events and queued scripted actions into one per-frame picture of keys, fingers,
 * controllers and tilt that the queries read. The order within a frame matters: beginFrame clears
 * last frame's edges and runs the script queue, handleSdlEvent then adds what the window reads,
 * and eventsRead last advances the smoothed axes and the virtual tilt. Real and scripted input
 * meet in the same setters, so both produce the same edges and touch phases. Down and up flags
 * live until the next beginFrame, while held state carries over from frame to frame.
 */
#include "platform/input/InputSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/window/Display.h"
#include "platform/window/SdlWindowSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kKeySensitivity = 3;  // units per second toward a held key's value
constexpr float kKeyGravity = 3;      // units per second back to zero
constexpr float kStickDeadZone = 0.19f;
constexpr float kGravity = 9.80665f;  // metres per second squared
constexpr std::int64_t kMouseSource = -1;
// Scripted finger n gets source 2^60 + n, which is positive for any int and so cannot equal the
// mouse's -1.
constexpr std::int64_t kScriptedSource = std::int64_t(1) << 60;

// The state arrays are sized by each enum's Count, so an enumerator below Count is a valid index
// and Count itself is one past the end.
std::size_t idx(KeyCode k) { return static_cast<std::size_t>(k); }
std::size_t idx(GamepadButton b) { return static_cast<std::size_t>(b); }
std::size_t idx(GamepadAxis a) { return static_cast<std::size_t>(a); }

// Letters, digits and F1 to F12 are mapped by offset: SDLK_c is SDLK_a + 2 and becomes KeyCode::A
// + 2. This needs those runs to stay consecutive and in the same order in KeyCode. A key without a
// mapping gives None, which setKey drops.
KeyCode fromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<KeyCode>(idx(KeyCode::A) + static_cast<std::size_t>(k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(idx(KeyCode::Alpha0) + static_cast<std::size_t>(k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(idx(KeyCode::F1) + static_cast<std::size_t>(k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // Android's back key reads as Escape
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_DELETE:
            return KeyCode::Delete;
        default:
            return KeyCode::None;
    }
}

// Returns -1 for a button without a counterpart here, such as a stick click; the caller must test
// for it before casting to GamepadButton.
int padButtonFromSdl(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return static_cast<int>(GamepadButton::A);
        case SDL_CONTROLLER_BUTTON_B:
            return static_cast<int>(GamepadButton::B);
        case SDL_CONTROLLER_BUTTON_X:
            return static_cast<int>(GamepadButton::X);
        case SDL_CONTROLLER_BUTTON_Y:
            return static_cast<int>(GamepadButton::Y);
        case SDL_CONTROLLER_BUTTON_BACK:
            return static_cast<int>(GamepadButton::Back);
        case SDL_CONTROLLER_BUTTON_START:
            return static_cast<int>(GamepadButton::Start);
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return static_cast<int>(GamepadButton::LeftShoulder);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return static_cast<int>(GamepadButton::RightShoulder);
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return static_cast<int>(GamepadButton::DpadUp);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return static_cast<int>(GamepadButton::DpadDown);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return static_cast<int>(GamepadButton::DpadLeft);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return static_cast<int>(GamepadButton::DpadRight);
        default:
            return -1;
    }
}

}  // namespace

InputSystem::InputSystem(Runtime& runtime) : runtime_(runtime) {}

// Handles are closed before their subsystems are shut down. connected_ is set after a successful
// init, so the quit call matches an init that really happened.
InputSystem::~InputSystem() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (sensor_) SDL_SensorClose(static_cast<SDL_Sensor*>(sensor_));
    if (connected_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

void InputSystem::connectWindow(SdlWindowSystem& window) {
    // Registered before the subsystems are started, so that keys, mouse and touch still arrive
    // when controllers and sensors are unavailable and the function returns early.
    window.addEventSink(this);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
        Log::error("Input: game controllers and sensors unavailable: {}", SDL_GetError());
        return;
    }
    connected_ = true;
    // Controllers present at start arrive as added events; the accelerometer is opened here.
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        // The first accelerometer that opens is kept. One that fails to open leaves sensor_ null
        // and the search goes on; if none opens, eventsRead supplies the virtual tilt.
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        sensor_ = SDL_SensorOpen(i);
        if (sensor_) break;
    }
}

void InputSystem::beginFrame() {
    // The clearing has to come before the script queue runs, or the edges and pointer events made
    // by scripted actions would be wiped in the frame they belong to.
    backTaken_ = false;
    down_.fill(false);
    up_.fill(false);
    padDown_.fill(false);
    padUp_.fill(false);
    pointerEvents_.clear();
    // A finished touch stays listed for the rest of the frame in which it ended, so the game can
    // see the Ended phase, and is dropped here.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == Touch::Phase::Ended ||
                                             t.phase == Touch::Phase::Canceled;
                                  }),
                   touches_.end());
    // Remaining fingers start the frame as motionless; fingerMove raises the phase to Moved and
    // sums the delta again from zero.
    for (Touch& t : touches_) {
        t.phase = Touch::Phase::Stationary;
        t.deltaPosition = {0, 0};
    }
    // The queue is swapped out first, so an action that queues another one fills the empty script_
    // for the next frame instead of growing the vector being walked.
    std::vector<std::function<void()>> script;
    script.swap(script_);
    for (auto& action : script) action();
}

void InputSystem::eventsRead() {
    const float dt = runtime_.clock().unscaledDeltaTime();
    // With dt = 0.02 a held key moves the value by 0.06 a call: 0, 0.06, 0.12 and so on. A target
    // of zero also arises when opposite keys are held together, and the value then drifts back.
    const auto smooth = [dt](float value, float target) {
        if (target == 0) return math::moveToward(value, 0, kKeyGravity * dt);
        // From 0.8 with target -1 and dt = 0.02, the value drops to 0 and ends the same call at
        // -0.06.
        if (value != 0 && (value > 0) != (target > 0)) value = 0;  // reversing snaps through zero
        return math::moveToward(value, target, kKeySensitivity * dt);
    };
    // Keys alone are smoothed here; getAxis mixes in the stick when it is asked.
    horizontal_ = smooth(horizontal_, keyAxis("Horizontal"));
    vertical_ = smooth(vertical_, keyAxis("Vertical"));

    // With an opened sensor or a scripted reading, acceleration_ belongs to that source and must
    // not be overwritten here.
    if (!hasAccelerometer()) {
        // The raw axis is used because the tilt has its own speed limit. Full right aims at 30
        // degrees by default, reached from level in 0.25 seconds at 120 degrees per second.
        const float target = getAxisRaw("Horizontal") * virtualTiltDegrees;
        virtualTilt_ = math::moveToward(virtualTilt_, target, virtualTiltSpeed * dt);
        // Sine and cosine keep the vector at length one: 0 degrees gives (0, 0, -1), the initial
        // value, and 30 degrees gives about (0.5, 0, -0.866).
        const float r = virtualTilt_ * math::kDeg2Rad;
        // A device held facing the player, turned about the view axis.
        acceleration_ = {std::sin(r), 0, -std::cos(r)};
    }
}

void InputSystem::handleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A key kept down sends further SDL_KEYDOWN events marked as repeats; these are not
            // new presses.
            if (!e.key.repeat) setKey(fromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event marked SDL_TOUCH_MOUSEID. Without this
            // test one finger would count twice, as itself and as the mouse.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                fingerDown(kMouseSource,
                           windowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Mouse motion counts as a finger's while the left button is held, so hovering
            // produces no pointer events.
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                fingerMove(kMouseSource,
                           windowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                fingerUp(kMouseSource,
                         windowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Display* display = runtime_.system<Display>();
            const float w = display ? static_cast<float>(display->width) : 1920.0f;
            const float h = display ? static_cast<float>(display->height) : 1080.0f;
            // SDL gives finger positions as fractions of the window from its top left corner,
            // while screen positions count y upward. On 1920 by 1080, (0.25, 0.25) becomes (480,
            // 810).
            const Vec2 p{e.tfinger.x * w, (1.0f - e.tfinger.y) * h};
            // Device and finger together name a finger; the mouse's own source is negative.
            const std::int64_t source = (static_cast<std::int64_t>(e.tfinger.touchId) << 20) ^
                                        static_cast<std::int64_t>(e.tfinger.fingerId) ^
                                        (std::int64_t(1) << 40);
            if (e.type == SDL_FINGERDOWN)
                fingerDown(source, p);
            else if (e.type == SDL_FINGERMOTION)
                fingerMove(source, p);
            else
                fingerUp(source, p);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                // An added event carries a device index but a removed event carries the joystick
                // instance id, so the map is keyed by the latter for the removal to find its
                // controller.
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
                Log::info("Input: game controller \"{}\" connected",
                          SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "");
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                controllers_.erase(it);
                // A removed controller sends no more motion, so a stick pushed at that moment
                // would otherwise stay pushed. The axes are shared by all controllers; another
                // one's values return with its next motion event.
                padAxes_.fill(0);
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // The range is uneven: -32768 / 32767 falls just below -1 and is clamped, while 32767
            // gives exactly 1.
            const float v = std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    padAxes_[idx(GamepadAxis::LeftX)] = v;
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    // SDL reports a stick pushed up as negative, so a reading of -32767 is stored
                    // as 1.
                    padAxes_[idx(GamepadAxis::LeftY)] = -v;
                    break;  // up positive
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    padAxes_[idx(GamepadAxis::RightX)] = v;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    padAxes_[idx(GamepadAxis::RightY)] = -v;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    padAxes_[idx(GamepadAxis::TriggerLeft)] = std::max(0.0f, v);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    padAxes_[idx(GamepadAxis::TriggerRight)] = std::max(0.0f, v);
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const int b = padButtonFromSdl(e.cbutton.button); b >= 0)
                setPadButton(static_cast<GamepadButton>(b), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_SENSORUPDATE:
            if (sensor_ && e.sensor.which == SDL_SensorGetInstanceID(static_cast<SDL_Sensor*>(sensor_)))
                setSensorAcceleration({e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]});
            break;
        default:
            break;
    }
}

// Edges are set on a change of held state, so a repeated down leaves no second edge. A press and
// release within one frame leaves both down_ and up_ set with held_ false, and the tap is still
// seen.
void InputSystem::setKey(KeyCode key, bool down) {
    if (key == KeyCode::None) return;
    const std::size_t i = idx(key);
    if (down && !held_[i]) down_[i] = true;
    if (!down && held_[i]) up_[i] = true;
    held_[i] = down;
}

// Follows the same edge rules as setKey, with one set of buttons shared by all controllers and the
// script.
void InputSystem::setPadButton(GamepadButton button, bool down) {
    const std::size_t i = idx(button);
    if (down && !padHeld_[i]) padDown_[i] = true;
    if (!down && padHeld_[i]) padUp_[i] = true;
    padHeld_[i] = down;
}

// Ended touches are skipped because their state is final. The returned pointer goes stale once
// touches_ grows or shrinks, so callers use it at once.
Touch* InputSystem::touchOf(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId && t.phase != Touch::Phase::Ended && t.phase != Touch::Phase::Canceled)
            return &t;
    return nullptr;
}

void InputSystem::fingerDown(std::int64_t source, Vec2 position, int preferredId) {
    // The old touch is ended first, so listeners get an Up before the new Down and a source never
    // owns two fingers.
    if (fingerOfSource_.count(source)) fingerUp(source, position);  // a lost release
    std::set<int> used;
    for (auto& [s, f] : fingerOfSource_) used.insert(f);
    // Ids of touches that ended this frame count as taken too. A mouse that held id 0 and is
    // released and pressed again within a frame gets id 1, so the two touches stay distinct.
    for (const Touch& t : touches_) used.insert(t.fingerId);
    // A free preferred id is used as is; otherwise the lowest free one is taken. With 0 and 2 in
    // use the new finger gets 1.
    int id = preferredId >= 0 && !used.count(preferredId) ? preferredId : 0;
    while (used.count(id)) ++id;
    fingerOfSource_[source] = id;
    touches_.push_back(Touch{id, position, {0, 0}, Touch::Phase::Began});
    pointerEvents_.push_back({PointerInput::Kind::Down, id, position});
}

void InputSystem::fingerMove(std::int64_t source, Vec2 position) {
    auto it = fingerOfSource_.find(source);
    // A move without a known press, such as one after the release, is ignored.
    if (it == fingerOfSource_.end()) return;
    if (Touch* t = touchOf(it->second)) {
        // Several moves in a frame add up: (3, 0) followed by (2, 1) leaves a delta of (5, 1).
        t->deltaPosition += position - t->position;
        t->position = position;
        // A finger that moves in the frame it went down keeps Began, or the game would miss the
        // start of the touch.
        if (t->phase == Touch::Phase::Stationary) t->phase = Touch::Phase::Moved;
    }
    pointerEvents_.push_back({PointerInput::Kind::Move, it->second, position});
}

// Marks the touch as Ended but leaves it listed until the next beginFrame, and forgets the source.
// A tap within one frame therefore shows in touches_ as Ended alone, while pointerEvents_ holds
// both Down and Up.
void InputSystem::fingerUp(std::int64_t source, Vec2 position) {
    auto it = fingerOfSource_.find(source);
    if (it == fingerOfSource_.end()) return;
    if (Touch* t = touchOf(it->second)) {
        t->deltaPosition += position - t->position;
        t->position = position;
        t->phase = Touch::Phase::Ended;
    }
    pointerEvents_.push_back({PointerInput::Kind::Up, it->second, position});
    fingerOfSource_.erase(it);
}

void InputSystem::setSensorAcceleration(Vec3 device) {
    const Display* display = runtime_.system<Display>();
    acceleration_ = screenAcceleration(device, display ? display->rotationDegrees : 0);
}

Vec3 InputSystem::screenAcceleration(Vec3 device, int rotationDegrees) {
    // Device axes (natural orientation) to screen axes, then from the reaction force in m/s² to
    // gravity units: a device lying flat, screen up, reads (0, 0, -1).
    const int rotation = ((rotationDegrees % 360) + 360) % 360;
    Vec3 s = device;
    // At 90 degrees a reading of (9.80665, 0, 0) turns into (0, 9.80665, 0), and the result is (0,
    // -1, 0): gravity points down the screen.
    if (rotation == 90)
        s = {-device.y, device.x, device.z};
    else if (rotation == 180)
        s = {-device.x, -device.y, device.z};
    else if (rotation == 270)
        s = {device.y, -device.x, device.z};
    return -s / kGravity;
}

// Window coordinates run down from the top and may be coarser than pixels. With a pixel ratio of 2
// and a height of 2160, (100, 50) becomes (200, 2060).
Vec2 InputSystem::windowToScreen(float x, float y) const {
    const Display* display = runtime_.system<Display>();
    const float ratio = display ? display->pixelRatio : 1.0f;
    const float h = display ? static_cast<float>(display->height) : 1080.0f;
    return {x * ratio, h - y * ratio};
}

bool InputSystem::getKey(KeyCode key) const { return key != KeyCode::None && held_[idx(key)]; }
bool InputSystem::getKeyDown(KeyCode key) const { return key != KeyCode::None && down_[idx(key)]; }
bool InputSystem::getKeyUp(KeyCode key) const { return key != KeyCode::None && up_[idx(key)]; }

namespace {
// The set of reported names is shared with the axis and button lookups, so a name already reported
// by one of them is not logged again by another.
KeyCode namedKey(std::string_view name, std::set<std::string, std::less<>>& reported) {
    const KeyCode k = keyFromName(name);
    if (k == KeyCode::None && !reported.count(name)) {
        reported.emplace(name);
        Log::error("Input: unknown key \"{}\"", name);
    }
    return k;
}
}  // namespace

bool InputSystem::getKey(std::string_view name) const { return getKey(namedKey(name, reportedNames_)); }
bool InputSystem::getKeyDown(std::string_view name) const {
    return getKeyDown(namedKey(name, reportedNames_));
}
bool InputSystem::getKeyUp(std::string_view name) const { return getKeyUp(namedKey(name, reportedNames_)); }

bool InputSystem::knownAxis(std::string_view name) const {
    if (name == "Horizontal" || name == "Vertical") return true;
    if (!reportedNames_.count(name)) {
        reportedNames_.emplace(name);
        Log::error("Input: unknown axis \"{}\"", name);
    }
    return false;
}

// Two keys for the same direction count once, and opposite directions cancel to 0.
float InputSystem::keyAxis(std::string_view name) const {
    const auto held = [this](KeyCode a, KeyCode b) { return held_[idx(a)] || held_[idx(b)]; };
    if (name == "Horizontal")
        return (held(KeyCode::RightArrow, KeyCode::D) ? 1.0f : 0.0f) -
               (held(KeyCode::LeftArrow, KeyCode::A) ? 1.0f : 0.0f);
    if (name == "Vertical")
        return (held(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f) -
               (held(KeyCode::DownArrow, KeyCode::S) ? 1.0f : 0.0f);
    return 0;
}

// Any name but "Horizontal" is read as the vertical stick, so callers check knownAxis first.
float InputSystem::stickAxis(std::string_view name) const {
    const float v = name == "Horizontal" ? gamepadAxis(GamepadAxis::LeftX) : gamepadAxis(GamepadAxis::LeftY);
    // A reading of -0.595 becomes -(0.595 - 0.19) / 0.81 = -0.5, and full deflection still gives
    // 1.
    if (std::fabs(v) < kStickDeadZone) return 0;
    // Rescaled so that the value starts from zero at the dead zone's edge.
    return std::copysign((std::fabs(v) - kStickDeadZone) / (1 - kStickDeadZone), v);
}

float InputSystem::getAxis(std::string_view name) const {
    if (!knownAxis(name)) return 0;
    const float keys = name == "Horizontal" ? horizontal_ : vertical_;
    const float stick = stickAxis(name);
    // The stronger input wins and a tie goes to the keys. Adding them could exceed the -1 to 1
    // range.
    return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}

float InputSystem::getAxisRaw(std::string_view name) const {
    if (!knownAxis(name)) return 0;
    const float keys = keyAxis(name);
    const float stick = stickAxis(name);
    return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}

bool InputSystem::knownButton(std::string_view name) const {
    if (name == "Jump") return true;
    if (!reportedNames_.count(name)) {
        reportedNames_.emplace(name);
        Log::error("Input: unknown button \"{}\"", name);
    }
    return false;
}

bool InputSystem::getButton(std::string_view name) const {
    if (!knownButton(name)) return false;
    return held_[idx(KeyCode::Space)] || padHeld_[idx(GamepadButton::A)];
}
// Either device counts by itself: pressing A while Space is already held reports a new press.
bool InputSystem::getButtonDown(std::string_view name) const {
    if (!knownButton(name)) return false;
    return down_[idx(KeyCode::Space)] || padDown_[idx(GamepadButton::A)];
}
// If Space is released while A is held this stays false, and it turns true in the frame A is
// released.
bool InputSystem::getButtonUp(std::string_view name) const {
    if (!knownButton(name)) return false;
    // Released this frame and not still held through the other device.
    return (up_[idx(KeyCode::Space)] || padUp_[idx(GamepadButton::A)]) && !getButton(name);
}

// Returns the stored value without the dead zone that stickAxis applies.
float InputSystem::gamepadAxis(GamepadAxis axis) const { return padAxes_[idx(axis)]; }
bool InputSystem::gamepadButton(GamepadButton button) const { return padHeld_[idx(button)]; }

void InputSystem::scriptKey(KeyCode key, bool down) {
    script_.push_back([this, key, down] { setKey(key, down); });
}

// The source is built from the script's own id, so later moves and releases find the finger even
// if it was given another public id. If the mouse holds id 0, scripted finger 0 may be listed as 1
// and still answers to 0 here.
void InputSystem::scriptTouchDown(int fingerId, Vec2 position) {
    script_.push_back(
        [this, fingerId, position] { fingerDown(kScriptedSource + fingerId, position, fingerId); });
}

void InputSystem::scriptTouchMove(int fingerId, Vec2 position) {
    script_.push_back([this, fingerId, position] { fingerMove(kScriptedSource + fingerId, position); });
}

void InputSystem::scriptTouchUp(int fingerId, Vec2 position) {
    script_.push_back([this, fingerId, position] { fingerUp(kScriptedSource + fingerId, position); });
}

// scriptedPad_ is set at once, so gamepadCount includes the scripted pad before the queued value
// is applied.
void InputSystem::scriptGamepadAxis(GamepadAxis axis, float value) {
    scriptedPad_ = true;
    script_.push_back([this, axis, value] { padAxes_[idx(axis)] = std::clamp(value, -1.0f, 1.0f); });
}

void InputSystem::scriptGamepadButton(GamepadButton button, bool down) {
    scriptedPad_ = true;
    script_.push_back([this, button, down] { setPadButton(button, down); });
}

// The flag takes effect at once and stops the virtual tilt, while the value waits for the next
// beginFrame. It is stored as given, so it must already be in screen axes.
void InputSystem::scriptAcceleration(Vec3 gravityUnits) {
    scriptedAcceleration_ = true;
    script_.push_back([this, gravityUnits] { acceleration_ = gravityUnits; });
}
