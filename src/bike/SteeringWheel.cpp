/*
 * Turns pointer drags and key input into one wheel angle and rotates the image to match. start()
 * hooks the press, drag and release handlers to the image's event trigger and measures the centre
 * that fingerAngle() relies on. Each drag adds the change since the previous pointer position, so
 * PressEvent() has to set the reference angle first. update() eases the angle back to 0 while
 * neither a finger nor the keys hold it.
 */
#include "bike/SteeringWheel.h"

#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

void SteeringWheel::describe(Fields& f) {
    f("UI_Element", UI_Element)("maximumSteeringAngle", maximumSteeringAngle)(
        "wheelReleasedSpeed", wheelReleasedSpeed)("wheelAngle", wheelAngle)("keyTurnSpeed", keyTurnSpeed);
}

void SteeringWheel::start() {
    Graphic* element = UI_Element.get();
    if (!element) return;
    rectT = Ref<RectTransform>::of(element->rectTransform());
    GameObject& o = element->gameObject();
    EventTrigger* trigger = o.getComponent<EventTrigger>();
    if (!trigger) trigger = o.addComponent<EventTrigger>();
    // Entries already on the trigger are dropped, so running start() again does not make one drag
    // count twice.
    trigger->clearEntries();
    // The listeners hold a reference and look the wheel up at each event, so an event that finds
    // no wheel does nothing.
    Ref<SteeringWheel> self = Ref<SteeringWheel>::of(this);
    trigger->addListener(PointerEventType::PointerDown, [self](const PointerEventData& d) {
        if (SteeringWheel* w = self.get()) w->PressEvent(d);
    });
    trigger->addListener(PointerEventType::Drag, [self](const PointerEventData& d) {
        if (SteeringWheel* w = self.get()) w->DragEvent(d);
    });
    trigger->addListener(PointerEventType::PointerUp, [self](const PointerEventData& d) {
        if (SteeringWheel* w = self.get()) w->ReleaseEvent(d);
    });
    if (RectTransform* r = rectT.get()) {
        // The pivot is the widget's centre on screen, taken once.
        const auto corners = r->getWorldCorners();
        // Corners 0 and 2 are diagonally opposite, so their difference gives the size.
        const float width = corners[2].x - corners[0].x;
        const float height = corners[2].y - corners[0].y;
        centerPoint = {corners[0].x + width * 0.5f, corners[0].y + height * 0.5f};
    }
}

// Angle from straight up, 0 to 180 degrees, without telling left from right: above the centre is
// 0, level with it 90 on both sides, below it 180. The clamp keeps a rounding error from pushing
// acos out of its domain.
float SteeringWheel::fingerAngle(Vec2 position) const {
    const Vec2 d = position - centerPoint;
    const float len = glm::length(d);
    if (len <= 0) return 0;
    return std::acos(std::clamp(d.y / len, -1.0f, 1.0f)) * math::kRad2Deg;
}

void SteeringWheel::PressEvent(const PointerEventData& eventData) {
    wheelBeingHeld = true;
    wheelPrevAngle = fingerAngle(eventData.position);
}

void SteeringWheel::DragEvent(const PointerEventData& eventData) {
    const float a = fingerAngle(eventData.position);
    // Close to the centre a tiny movement swings the angle widely, so nothing within 20 pixels
    // turns the wheel. On the right a growing finger angle is clockwise, on the left
    // anticlockwise: going from 80 to 100 on the left lowers wheelAngle by 20.
    if (glm::length(eventData.position - centerPoint) > 20) {
        if (eventData.position.x > centerPoint.x)
            wheelAngle += a - wheelPrevAngle;
        else
            wheelAngle -= a - wheelPrevAngle;
    }
    wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    // Updated even when the movement was ignored, so the wheel does not jump once the finger
    // leaves the centre.
    wheelPrevAngle = a;
}

void SteeringWheel::ReleaseEvent(const PointerEventData& eventData) {
    // The last stretch of movement counts before the wheel is let go.
    DragEvent(eventData);
    wheelBeingHeld = false;
}

void SteeringWheel::turnFromKeys(float direction) {
    keysHolding_ = direction != 0;
    if (keysHolding_)
        wheelAngle = std::clamp(wheelAngle + direction * keyTurnSpeed * clock().deltaTime(),
                                -maximumSteeringAngle, maximumSteeringAngle);
}

void SteeringWheel::update() {
    if (!wheelBeingHeld && !keysHolding_ && std::abs(wheelAngle) > 1e-4f) {
        // At 200 degrees per second a 0.02 s frame takes off 4 degrees; from 3 degrees the wheel
        // snaps to 0 instead of swinging past it.
        const float d = wheelReleasedSpeed * clock().deltaTime();
        if (std::abs(d) > std::abs(wheelAngle))
            wheelAngle = 0;
        else
            wheelAngle += wheelAngle > 0 ? -d : d;
    }
    if (RectTransform* r = rectT.get()) r->transform().setLocalEulerAngles({0, 0, -wheelAngle});
}
