#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsTypes.h"

#include <string>
#include <vector>

class BikeControl;
class Image;
class Rigidbody;
class SteeringWheel;
class Text;
class TiltSource;

// The riding camera: follows the bike from behind, pulls in at walls, widens with speed, offers the
// bike's fixed viewpoints, looks at the rider after a crash, drives the dashboard, and hosts the
// on-screen control operations and the steering-source copy.
class Scene;

// The bike being ridden: the one the scene's bike camera follows, else the scene's active bike.
BikeControl* riddenBike(const Scene& scene);

class BikeCamera : public Behaviour {
public:
    struct BikeUIClass {
        Ref<Image> tachometerNeedle;
        Ref<Image> barShiftGUI;
        Ref<Text> speedText;
        Ref<Text> GearText;
        void describe(Fields& f);
    };

    Ref<Transform> target;    // root of the followed bike
    Ref<Transform> BikerMan;  // the rider's body
    Ref<GameObject> Rain;
    float smooth = 0.3f;  // seconds
    float distance = 5.0f;
    float height = 1.0f;
    float Angle = 20.0f;  // degrees of downward pitch
    std::vector<Ref<Transform>> cameraSwitchView;
    BikeUIClass BikeUI;
    LayerMask lineOfSightMask = 0;
    Ref<SteeringWheel> _steeringWheel;
    float sensitivity = 2.0f;
    float yVelocity = 0;
    int Switch = 0;  // 0 follow; k >= 1 viewpoint k - 1
    int gearst = 0;
    float thisAngle = -150;  // degrees
    float restTime = 0;      // seconds
    Ref<Rigidbody> myRigidbody;
    Ref<BikeControl> bikeScript;
    int PLValue = 0;
    // Shapes the tilt reading (calibration, sensitivity, dead zone); the raw reading without it.
    Ref<TiltSource> tiltSource;

    void describe(Fields& f) override;
    void start() override;
    void update() override;
    void lateUpdate() override;

    void ShowBikeUI();
    void RestBike();
    void PoliceLightSwitch();
    void CameraSwitch();
    float AdjustLineOfSight(const Vec3& from, const Vec3& direction);
    void BikeAccelForward(float amount);
    void BikeAccelBack(float amount);
    void BikeSteer(float amount);
    void BikeHandBrake(bool HBrakeing);
    void BikeShift(bool Shifting);
    void wait() {}

private:
    void placeCamera(float dt);
    BikeControl* followed();
};
