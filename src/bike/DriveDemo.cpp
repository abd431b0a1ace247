#include "bike/DriveDemo.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"

#include <fmt/format.h>

namespace {

constexpr KeyCode kKeys[] = {KeyCode::W, KeyCode::D, KeyCode::Space, KeyCode::A};

struct Span {
    int key;
    float from, to;  // seconds
};
// Throttle throughout; a right turn, a short brake, then a left turn that lasts to the end.
constexpr Span kScript[] = {{0, 0.1f, 1e9f}, {1, 0.8f, 1.8f}, {2, 1.9f, 2.4f}, {3, 3.2f, 1e9f}};
}  // namespace

void DriveDemo::key(int index, bool down) {
    if (held_[index] == down) return;
    held_[index] = down;
    if (InputSystem* input = runtime_.system<InputSystem>()) input->scriptKey(kKeys[index], down);
}

void DriveDemo::beforeFrame(float seconds) {
    bool want[4] = {};
    for (const Span& s : kScript)
        if (seconds >= s.from && seconds < s.to) want[s.key] = true;
    for (int i = 0; i < 4; ++i) key(i, want[i]);
}

BikeControl* DriveDemo::riddenBike() {
    // The camera is looked up again only when it is gone (a scene change); the bike it follows
    // may change any frame.
    BikeCamera* camera = camera_.get();
    if (!camera) {
        camera = runtime_.scene().findObjectOfType<BikeCamera>();
        camera_ = Ref<BikeCamera>::of(camera);
    }
    if (camera && camera->target) {
        Transform* target = camera->target.get();
        if (target != followed_ || !bike_) {
            followed_ = target;
            bike_ = Ref<BikeControl>::of(target->gameObject().getComponent<BikeControl>());
        }
        if (BikeControl* bike = bike_.get()) return bike;
    }
    if (!bike_) bike_ = Ref<BikeControl>::of(runtime_.scene().findObjectOfType<BikeControl>());
    return bike_.get();
}

void DriveDemo::afterFrame() {
    BikeControl* bike = riddenBike();
    if (!bike) return;
    const Vec3 p = bike->transform().position();
    if (havePosition_) distance_ += glm::length(p - last_);
    last_ = p;
    havePosition_ = true;
    maxSpeed_ = std::max(maxSpeed_, bike->speed);
    topGear_ = std::max(topGear_, bike->currentGear);
}

std::string DriveDemo::summary() const {
    return fmt::format("drive-demo: distance={:.1f} max_speed={:.1f} top_gear={}", distance_, maxSpeed_,
                       topGear_);
}
