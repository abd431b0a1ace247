#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Graphic;
class RectTransform;
struct PointerEventData;

// The draggable on-screen steering wheel: a finger turns it around its centre, up to
// maximumSteeringAngle either way; released, it returns to 0.
class SteeringWheel : public Behaviour {
public:
    Ref<Graphic> UI_Element;  // the wheel image that is touched and turned
    Ref<RectTransform> rectT;
    Vec2 centerPoint{0, 0};            // screen pixels
    float maximumSteeringAngle = 200;  // degrees
    float wheelReleasedSpeed = 200;    // degrees per second
    float wheelAngle = 0;              // degrees, positive clockwise
    float wheelPrevAngle = 0;          // degrees
    bool wheelBeingHeld = false;
    float keyTurnSpeed = 400;  // degrees per second while a key or stick turns the wheel

    void describe(Fields& f) override;
    void start() override;
    void update() override;

    // -1..1.
    float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }
    float GetAngle() const { return wheelAngle; }
    void PressEvent(const PointerEventData& eventData);
    void DragEvent(const PointerEventData& eventData);
    void ReleaseEvent(const PointerEventData& eventData);

    // Keyboard and gamepad turn the same wheel: `direction` -1..1 this frame; 0 lets it return.
    void turnFromKeys(float direction);

private:
    float fingerAngle(Vec2 position) const;
    bool keysHolding_ = false;
};
