/*
 * Watches one wheel's sideways slip at each physics step and feeds the Skidmarks found in start().
 * The index returned for one section is passed in with the next, which chains them into a trail.
 */
#include "bike/WheelSkidmarks.h"

#include "bike/Skidmarks.h"
#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

#include <cmath>

void WheelSkidmarks::describe(Fields& f) {
    f("startSlipValue", startSlipValue, Limit::nonNegative())("lastSkidmark", lastSkidmark);
}

void WheelSkidmarks::start() {
    GameObject& root = transform().root().gameObject();
    skidCaller = Ref<GameObject>(&root, root.liveness());
    wheel_col = Ref<WheelCollider>::of(getComponent<WheelCollider>());
    skidmarks = Ref<Skidmarks>::of(scene().findObjectOfType<Skidmarks>());
    if (!skidmarks) Log::info("No skidmarks object found. Skidmarks will not be drawn");
}

void WheelSkidmarks::fixedUpdate() {
    Skidmarks* marks = skidmarks.get();
    WheelCollider* wheel = wheel_col.get();
    if (!marks || !wheel) return;
    WheelHit hit;
    if (!wheel->getGroundHit(hit)) hit = WheelHit{};
    const float slip = std::abs(hit.sidewaysSlip);
    if (slip > startSlipValue) {
        const Rigidbody* body = skidCaller ? skidCaller->getComponent<Rigidbody>() : nullptr;
        // Without a body on the vehicle's root the mark stays at the contact point.
        const Vec3 velocity = body ? body->velocity() : Vec3(0);
        // Ahead by two steps of travel, so the mark meets the tyre where it is drawn.
        const Vec3 point = hit.point + velocity * 2.0f * clock().deltaTime();
        // Half the slip becomes the opacity: just past the default threshold of 0.4 it is about
        // 0.2, and from a slip of 2 on it is full.
        lastSkidmark = marks->AddSkidMark(point, hit.normal, slip * 0.5f, lastSkidmark);
    } else {
        // Grip has returned, so the next slide starts a trail of its own instead of being joined
        // to this one.
        lastSkidmark = -1;
    }
}
