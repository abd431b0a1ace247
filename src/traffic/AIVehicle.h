#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsTypes.h"
#include "traffic/VehicleTypes.h"

#include <string>
#include <vector>

class AudioSource;
class Node;

// The driver of one traffic car. Every physics step it looks ahead with six rays, follows the road
// network's waypoints, picks a junction exit at random, stops for lights that are not green on its
// own path end, queues behind cars stopped at a light, brakes near the player and, when something
// blocks it at close range, honks, waits and backs away. The car body on the same object turns its
// three outputs (AIAccel, AISteer, AIBrake) into wheel forces and reports the speed back.
class AIVehicle : public Behaviour {
public:
    static constexpr int kRays = 6;
    static constexpr float kSpeedFactor = 2.7f;  // vehicleSpeed is m/s times this

    VehicleStatus vehicleStatus = VehicleStatus::Player;
    float forwardSpeed = 1;       // cruise value: AIAccel = speed value / 50 when free
    float steerSpeed = 1;         // the steering output moves by smooth-step weight steerSpeed / 3 a step
    float nextNodeDistance = 10;  // metres from the ray origin at which a waypoint counts as reached
    float rayCastLentgh = 1;
    float rayCastBackLentgh = 1;
    float rayCastAngle = 1;
    bool drawGozmos = true;
    Ref<GameObject> raycastPoint;  // origin and frame of the rays: the car's front
    LayerMask layerMask = 0;
    bool trafficStop = false;  // this step the car stops for a light; read by the cars behind
    bool AIActive = true;
    Ref<GameObject> currentNode;  // waypoint or junction last reached
    Ref<GameObject> lastNode;     // waypoint left last; a junction never sends the car back into it
    Ref<GameObject> nextNode;     // waypoint or junction the car heads for
    WayMove wayMove = WayMove::Center;
    std::string myStatue;  // nodeState of the exit the car entered its path by
    float AIAccel = 0;     // throttle; negative reverses
    float AISteer = 0;     // about -1..1, left negative
    bool AIBrake = false;
    bool oneWay = false;
    float widthDistance = 0;  // metres of the aim point to the right of the waypoint line
    float minWidthDistance = 0;
    float maxWidthDistance = 0;                       // width of the last offset draw
    float vehicleSpeed = 0;                           // written by the car body: m/s times 2.7
    Ref<AudioSource> horn;                            // handed over by the car body
    bool automaticGear = false, neutralGear = false;  // mirrors of the body's gearbox (Player only)
    int currentGear = 0;
    float motorRPM = 0, powerShift = 0;
    float waitingTime = 0;   // seconds left to honk and wait before backing up
    float raycastSteer = 0;  // degrees of correction from the side rays
    float currentFwdSpeed = 0;
    float stopTimer = 0;    // rises to 3 while blocked; at 3 the car reverses
    float targetAngle = 0;  // degrees towards the aim point, -65..65
    int randomWays = 0;     // last exit number drawn
    bool wayActive = false;
    bool waysActive = false;  // an exit is chosen for the junction reached
    bool RearGear = false;    // the blocked manoeuvre runs
    Ref<GameObject> player;
    Ref<Node> nodeComponenet;  // Node of currentNode
    float hittingTimer = 0;    // clear-road clock while backing up

    void describe(Fields& f) override;
    void start() override;
    void fixedUpdate() override;
    // With drawGozmos, the six rays in the developer overlay's world view.
    void onOverlay() override;

    // Waypoint progression.
    void AIControl();
    // Draws a new sideways offset for `node` when the width in use changes.
    void widthDistanceRefrash(Node* node);
    // Chooses an exit of the junction the car reached; `node` is the junction itself.
    Ref<GameObject> RandomWay(const Ref<GameObject>& node, int maxWays);

private:
    // Starts the honk-wait-reverse manoeuvre; a wait already running is left alone.
    void startBlocked(float waitLo, float waitHi);
    // Logs a data error about `about` unless this car has already named it.
    bool firstReport(GameObject* about);

    std::vector<Ref<GameObject>> reported_;  // junctions and exits this car has logged an error about
};
