#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class AudioSource;
class BikeControl;
class Rigidbody;

// Drives the rider on a bike: feeds speed, steering and ground contact to the rider's animation
// graph ("speed", "right", "grounded"), pins hands and feet to grip points on the bike, and throws
// the rider off as a ragdoll when a short ray from the bike's front hits something at speed. After
// `RestTime` the rider is seated again and the bike lifted upright. Sits on the rider's object, beside
// its Animator.
class BikeAnimation : public Behaviour, public AnimatorIKHandler {
public:
    // Grip points on the bike; a missing one leaves that limb to the animation.
    struct IKPointsClass {
        Ref<Transform> rightHand, leftHand, rightFoot, leftFoot;
        void describe(Fields& f);
    };

    Ref<Animator> animator;  // the rider's, fetched at wake-up
    bool ikActive = false;
    float RestTime = 5.0f;  // seconds the rider lies as a ragdoll after a crash
    IKPointsClass IKPoints;
    Ref<Transform> myBike;      // the bike's root
    Ref<Transform> player;      // the rider's root
    Ref<Transform> eventPoint;  // origin and orientation of the crash ray
    Ref<AudioSource> crashSound;
    Ref<Rigidbody> bikeRigidbody;  // fetched at wake-up
    Ref<BikeControl> BikeScript;   // fetched at wake-up
    Vec3 myPosition{0};            // the rider's local pose on the bike at wake-up
    Quat myRotation{1, 0, 0, 0};
    float timer = 0;  // seconds left before the rider is put back
    float steer = 0;  // the animation's "right"
    float speed = 0;  // the animation's "speed"
    float groundedTime = 0;
    bool grounded = true;  // the animation's "grounded"

    void describe(Fields& f) override;
    void awake() override;
    void update() override;
    void onAnimatorIK(Animator& animator) override;

    // True makes the rider limp: every body below `player` free and every collider on; false makes
    // them kinematic and off.
    void DisableRagdoll(bool active);

private:
    // Whether the crash ray hits something that is not part of this rider's own hierarchy.
    bool crashRayHits();
    void throwOff(BikeControl& bike);
    void seat(BikeControl& bike);
    void updateParameters(const BikeControl& bike, float dt);
};
