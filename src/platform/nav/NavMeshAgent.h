#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/nav/NavMeshTypes.h"

#include <vector>

class NavCrowd;

// Walks its object over the scene's walking surface. Every agent of the scene is one member of one
// crowd (NavCrowd), planned and stepped together once per physics step, so agents steer around each
// other. With `updatePosition` the agent writes its object's position each step; with
// `updateRotation` it also turns the object to face where it goes. An agent that is not on the
// surface when it joins logs one line naming its object and stays where it is (isOnNavMesh false;
// destinations are refused). An agent enabled before the scene has a surface joins at the first
// crowd step that has one. Moving the object by other means (with updatePosition on) moves the agent.
// Arrived (the route shorter than the stopping distance), the agent drops its move target, so its
// desired velocity is zero; with autoBraking it slows down by its acceleration to get there, without
// it walks on at full speed until then (and coasts to a halt).
//   {"type": "NavMeshAgent", "speed": 1.4, "radius": 0.3, "stoppingDistance": 0.5, "areaMask": 1}
class NavMeshAgent : public Component {
public:
    // How the agent stands with the crowd.
    enum class Membership {
        Out,      // not enabled, or no crowd in the runtime
        Waiting,  // enabled before there was a surface: joins at the next crowd step that has one
        Member,   // in the crowd, at a crowd slot
        Refused,  // off the surface or the crowd was full: stays where it is
    };

    ~NavMeshAgent() override;

    float speed = 3.5f;          // m/s
    float angularSpeed = 120;    // degrees per second
    float acceleration = 8;      // m/s²
    float stoppingDistance = 0;  // m: arrived within this
    float radius = 0.5f;         // m
    float height = 2;            // m
    bool autoBraking = true;     // slow down before the destination
    NavAreaMask areaMask = kAllNavAreas;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    // Asks for a route to the surface point nearest `target`; false (nothing asked) when the agent is
    // off the surface or no surface point is near `target`. The route is planned at the next crowd
    // step: until then pathPending() is true.
    bool setDestination(const Vec3& target);
    Vec3 destination() const { return destination_; }
    void resetPath();
    bool pathPending() const { return pathPending_; }
    // A route is planned and not yet walked to its end.
    bool hasPath() const;

    // The velocity the agent wants next (towards its route's next corner, avoiding neighbours), and
    // the one it has, m/s.
    Vec3 desiredVelocity() const;
    Vec3 velocity() const;
    // Along the route to the destination, metres; 0 without a route.
    float remainingDistance() const;
    // Where the agent is on the surface (its object follows when updatePosition is on).
    Vec3 nextPosition() const;
    bool isOnNavMesh() const;
    Membership membership() const { return membership_; }
    // Places the agent at the surface point nearest `position`, dropping its route.
    bool warp(const Vec3& position);

    bool updatePosition() const { return updatePosition_; }
    // Turned back on, the object is moved to where the agent has got to at the next step.
    void setUpdatePosition(bool on);
    bool updateRotation() const { return updateRotation_; }
    void setUpdateRotation(bool on) { updateRotation_ = on; }

private:
    friend class NavCrowd;
    NavCrowd* crowd_ = nullptr;
    int index_ = -1;  // the crowd's agent slot, -1 when not in the crowd
    Membership membership_ = Membership::Out;
    Vec3 destination_{0.0f};
    Vec3 written_{0.0f};             // where the agent last put its object (a move by anything else warps it)
    float remaining_ = 0;            // along the route, after the last step
    bool remainingComplete_ = true;  // false: remaining_ counts only the first corners
    float endDistance_ = -1;         // across the ground to the route's end when it is in sight, else -1
    // The whole route's corners as last measured, each with the length from it to the end; kept
    // while the crowd's corners in sight lead onto them.
    std::vector<Vec3> routeCorners_;
    std::vector<float> routeAfter_;
    unsigned char routeState_ = 0;  // the crowd's move-request state they were measured in
    bool pathPending_ = false;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
};
