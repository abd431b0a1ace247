#include "platform/nav/NavMeshAgent.h"

#include "platform/core/Fields.h"

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::describe(Fields& f) {
    f("speed", speed)("angularSpeed", angularSpeed)("acceleration", acceleration)(
        "stoppingDistance", stoppingDistance)("radius", radius)("height", height)("autoBraking", autoBraking)(
        "updatePosition", updatePosition_)("updateRotation", updateRotation_);
}
void NavMeshAgent::onEnable() {}
void NavMeshAgent::onDisable() {}
bool NavMeshAgent::setDestination(const Vec3&) { return false; }
void NavMeshAgent::resetPath() {}
bool NavMeshAgent::hasPath() const { return false; }
Vec3 NavMeshAgent::desiredVelocity() const { return Vec3(0.0f); }
Vec3 NavMeshAgent::velocity() const { return Vec3(0.0f); }
float NavMeshAgent::remainingDistance() const { return 0; }
Vec3 NavMeshAgent::nextPosition() const { return Vec3(0.0f); }
bool NavMeshAgent::isOnNavMesh() const { return false; }
bool NavMeshAgent::warp(const Vec3&) { return false; }
