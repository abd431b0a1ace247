#pragma once

#include "bike/WheelParticles.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/FallListener.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class AudioSource;
class Collider;
class Light;
class ParticleSystem;
class Rigidbody;
class Template;
class WheelCollider;

// How the bike reads its four inputs: the keyboard and gamepad axes, or the on-screen controls.
enum class ControlMode { simple = 1, touch = 2 };

// The riding model of a motorbike: two physics wheels, an engine with revolutions, an efficiency
// curve and a gearbox, a boost with its own reserve, and the visible lean and wheelie. The physics
// body's roll stays locked; only the visible body leans.
class BikeControl : public Behaviour, public FallListener {
public:
    // One physics wheel with its visible parts.
    struct WheelComponent {
        Ref<Transform> wheel;  // visible wheel; spins
        Ref<Transform> axle;   // follows the suspension
        Ref<WheelCollider> collider;
        Vec3 startPos{0};    // the axle's local position at wake-up
        float rotation = 0;  // degrees of visible spin
        float maxSteer = 0;  // degrees
        bool drive = false;
        float pos_y = 0;  // local height of the physics wheel's holder at wake-up
    };
    struct ConnectWheel {
        Ref<Transform> wheelFront, wheelBack, AxleFront, AxleBack;
        void describe(Fields& f);
    };
    struct WheelSetting {
        float Radius = 0.3f;    // metres
        float Weight = 1000;    // kg
        float Distance = 0.2f;  // metres of suspension travel
        void describe(Fields& f);
    };
    struct BikeWheels {
        ConnectWheel wheels;
        WheelSetting setting;
        void describe(Fields& f);
    };
    struct BikeLights {
        std::vector<Ref<Light>> brakeLights;
        void describe(Fields& f);
    };
    struct BikeSounds {
        Ref<AudioSource> IdleEngine, LowEngine, HighEngine, lowCrash, nitro, switchGear;
        void describe(Fields& f);
    };
    struct BikeParticles {
        std::shared_ptr<const Template> brakeParticlePrefab;  // carries a particle system; optional
        Ref<ParticleSystem> shiftParticle1, shiftParticle2;
        void describe(Fields& f);
    };
    using HitGround = wheelfx::HitGround;
    struct BikeSetting {
        bool showNormalGizmos = false;
        std::vector<HitGround> hitGround;
        Ref<Transform> bikerMan;
        std::vector<Ref<Transform>> cameraSwitchView;
        Ref<Transform> MainBody;
        Ref<Transform> bikeSteer;  // optional
        float maxWheelie = 40;     // degrees
        float speedWheelie = 30;
        float slipBrake = 3;
        float springs = 35000;
        float dampers = 4000;
        float bikePower = 120;
        float shiftPower = 150;
        float brakePower = 8000;
        Vec3 shiftCentre{0, -0.6f, 0};
        float maxSteerAngle = 30;  // degrees
        float maxTurn = 1.5f;
        float shiftDownRPM = 1500;
        float shiftUpRPM = 4000;
        float idleRPM = 700;
        float stiffness = 1.0f;
        bool automaticGear = true;
        std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};  // entry 0 is reverse
        float LimitBackwardSpeed = 60;
        float LimitForwardSpeed = 220;
        void describe(Fields& f);
    };

    ControlMode controlMode = ControlMode::simple;
    bool activeControl = false;
    // Written by level play; the bike itself does not read it.
    static inline bool sound = false;
    BikeWheels bikeWheels;
    Ref<GameObject> sounds;
    BikeLights bikeLights;
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
    std::array<Ref<GameObject>, 4> Particle;  // slot i: wheel i's particle object, made on first contact
    BikeSetting bikeSetting;
    Quat SteerRotation{1, 0, 0, 0};
    bool grounded = true;
    float MotorRotation = 0;  // degrees of visible lean
    bool crash = false;
    float steer = 0;  // -1..1, positive right
    bool brake = false;
    float slip = 0;
    bool Backward = false;
    float steer2 = 0;  // degrees
    float accel = 0;   // -1..1
    bool shifmotor = false;
    float curTorque = 100;
    float powerShift = 100;  // boost reserve 0..100
    bool shift = false;
    float flipRotate = 0;  // degrees
    float speed = 0;       // body speed in m/s times 2.7
    std::vector<float> efficiencyTable{0.6f,  0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f,  1.0f,
                                       1.0f,  0.95f, 0.8f, 0.7f,  0.6f, 0.5f,  0.45f, 0.4f,
                                       0.36f, 0.33f, 0.3f, 0.2f,  0.1f, 0.05f};
    float efficiencyTableStep = 250;  // revolutions per band
    float shiftDelay = 0;             // seconds since scene load
    float Pitch = 0;
    float PitchDelay = 0;
    float shiftTime = 0;
    int currentGear = 0;
    bool NeutralGear = true;
    float motorRPM = 0;
    float wantedRPM = 0;
    float w_rotate = 0;  // degrees
    Ref<Rigidbody> myRigidbody;
    bool shifting = false;
    float Wheelie = 0;  // degrees
    Quat deltaRotation1{1, 0, 0, 0};
    Quat deltaRotation2{1, 0, 0, 0};
    float accelFwd = 0;
    float accelBack = 0;
    float steerAmount = 0;
    std::vector<WheelComponent> wheels;  // 0 front, 1 rear

    void describe(Fields& f) override;
    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    // Out of the world: back to the last place both wheels stood on, upright and at rest.
    void onFellOutOfWorld(Rigidbody& body) override;

    WheelComponent SetWheelComponent(Transform& wheel, Transform& axle, bool drive, float maxSteer,
                                     float pos_y);
    void ShiftUp();
    void ShiftDown();

    // The engine efficiency at `rpm`: its band, kept inside the table.
    float efficiencyAt(float rpm) const;
    // The gear ratio in use (0 when the table is empty).
    float gearRatio() const;
    // Whether wake-up found every part the riding model needs.
    bool isAssembled() const { return assembled_; }

private:
    void readInputs();
    void updateBrakeLights();
    void boost(float dt);
    void groundWheel(std::size_t i, float dt);
    // Both wheels touch ground right below them.
    bool standing() const;
    void wheelParticles(std::size_t i, WheelComponent& w, float sidewaysSlip, Collider* ground, float dt);
    void engineSound();

    bool assembled_ = false;
    // Where both wheels last touched ground (object position, metres; yaw, degrees).
    Vec3 lastGroundPosition_{0};
    float lastGroundYaw_ = 0;
};
