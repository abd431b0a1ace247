#pragma once

#include "bike/WheelParticles.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class AIVehicle;
class AudioSource;
class Light;
class ParticleSystem;
class Rigidbody;
class Template;
class WheelCollider;
struct WheelHit;

// The physical car under every traffic car: four physics wheels with suspension, an engine with
// revolutions, an efficiency curve and a gearbox, brakes, a boost, brake and reverse lights, wheel
// particles with surface sounds and an engine sound. While its driver is AI it takes the driver's
// outputs every physics step and reports the speed back.
class VehicleControl : public Behaviour {
public:
    static constexpr float kAirborneDownForce = 5000;  // per wheel off the ground

    struct ConnectWheel {
        bool frontWheelDrive = true;
        Ref<Transform> frontRight, frontLeft;
        bool backWheelDrive = true;
        Ref<Transform> backRight, backLeft;
        void describe(Fields& f);
    };
    struct WheelSetting {
        float Radius = 0.4f;    // metres
        float Weight = 1000;    // kg
        float Distance = 0.2f;  // metres of suspension travel
        void describe(Fields& f);
    };
    struct CarWheels {
        ConnectWheel wheels;
        WheelSetting setting;
        void describe(Fields& f);
    };
    struct CarLights {
        std::vector<Ref<Light>> brakeLights, reverseLights;
        void describe(Fields& f);
    };
    struct CarSounds {
        Ref<AudioSource> IdleEngine, crash, horn, nitro, closeDoor, openDoor;
        void describe(Fields& f);
    };
    struct CarParticles {
        std::shared_ptr<const Template> brakeParticlePerfab;  // carries a particle system; optional
        Ref<ParticleSystem> shiftParticle1, shiftParticle2;
        std::array<Ref<GameObject>, 4> wheelParticle;
        void describe(Fields& f);
    };
    // What a kind of ground does to the wheel particles and surface sounds.
    using HitGround = wheelfx::HitGround;
    struct WheelComponent {
        Ref<Transform> wheel;  // visible wheel
        Ref<WheelCollider> collider;
        Vec3 startPos{0};     // the holder's local position at wake-up
        float rotation = 0;   // degrees of spin
        float rotation2 = 0;  // degrees of smoothed steering
        float maxSteer = 0;   // degrees
        bool drive = false;
        float pos_y = 0;  // the holder's local height at wake-up
    };
    struct CarSetting {
        bool showNormalGizmos = false;
        Ref<Transform> carSteer;  // steering-wheel model; optional
        std::vector<HitGround> hitGround;
        float springs = 25000;
        float dampers = 1500;
        float carPower = 120;
        float shiftPower = 150;
        float brakePower = 8000;
        Vec3 shiftCentre{0, -0.8f, 0};
        float maxSteerAngle = 25;  // degrees
        float shiftDownRPM = 1500;
        float shiftUpRPM = 2500;
        float idleRPM = 500;
        float stiffness = 2.0f;
        bool automaticGear = true;
        std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};  // entry 0 is reverse
        float LimitBackwardSpeed = 60;
        float LimitForwardSpeed = 220;
        void describe(Fields& f);
    };

    Ref<AIVehicle> AIVScript;
    CarWheels carWheels;
    CarLights carLights;
    CarSounds carSounds;
    CarParticles carParticles;
    CarSetting carSetting;
    float steer = 0;  // -1..1
    float accel = 0;  // negative brakes, and drives backwards once in reverse
    bool brake = false;
    bool shifmotor = false;
    float curTorque = 100;
    float powerShift = 100;  // boost reserve 0..100
    bool shift = false;
    float torque = 100;
    float speed = 0;  // body speed in m/s times 2.7
    float lastSpeed = -10;
    bool shifting = false;
    bool carOff = true;
    std::vector<float> efficiencyTable{0.6f,  0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f,  1.0f,
                                       1.0f,  0.95f, 0.8f, 0.7f,  0.6f, 0.5f,  0.45f, 0.4f,
                                       0.36f, 0.33f, 0.3f, 0.2f,  0.1f, 0.05f};
    float efficiencyTableStep = 250;
    float Pitch = 0, PitchDelay = 0;
    float shiftTime = 0;
    float shiftDelay = 0;  // seconds since scene load before which gear changes are refused
    int currentGear = 0;
    bool NeutralGear = true;
    float motorRPM = 0;
    bool Backward = false;
    float wantedRPM = 0;
    float w_rotate = 0;  // degrees
    float slip = 0;
    float slip2 = 0;
    std::array<Ref<GameObject>, 4> Particle;
    Vec3 steerCurAngle{0};  // degrees
    Ref<Rigidbody> myRigidbody;
    std::vector<WheelComponent> wheels;  // 0 front right, 1 front left, 2 rear right, 3 rear left

    void describe(Fields& f) override;
    void awake() override;
    void update() override;
    void fixedUpdate() override;
    // A contact with another traffic car goes to the traffic report, when one is kept.
    void onCollisionEnter(const Collision& collision) override;

    WheelComponent SetWheelComponent(Transform& wheel, float maxSteer, bool drive, float pos_y);
    void ShiftUp();
    void ShiftDown();

    // Whether wake-up found every part the car needs (driver, body, four wheels).
    bool isAssembled() const { return assembled_; }

    // Tyre forces the tuning gives in newtons (the curves' 5000 and 7500) are divided by this to give
    // the wheel's friction coefficients, so a car's grip does not depend on its units.
    static constexpr float kTyreNewtons = 5000;

private:
    void readInputs();
    void automaticGearbox();
    void updateLights();
    void wheelStep(std::size_t i, float& revolutions, int& driven, float dt);
    void brakeWheel(std::size_t i, WheelComponent& w, WheelCollider& c);
    void grip(WheelCollider& c) const;
    void boost(float dt);
    void groundWheel(std::size_t i, WheelComponent& w, WheelCollider& c, float dt);
    void wheelParticles(std::size_t i, WheelComponent& w, const WheelHit& hit, float dt);
    void engineSound();

    bool assembled_ = false;
};
