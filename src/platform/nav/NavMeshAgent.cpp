/*
 * Forwards the agent's requests to the crowd and answers queries from the Detour agent the crowd
 * keeps for it. Nothing here assigns crowd_; it may be null, and so may the result of member(), so
 * the queries fall back to zero, false or the object's own position.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavCrowd.h"

#include <DetourCrowd.h>

namespace {

// True from the request until it is dropped or fails, so a route still being planned counts.
bool routeAsked(const dtCrowdAgent& a) {
    return a.targetState != DT_CROWDAGENT_TARGET_NONE && a.targetState != DT_CROWDAGENT_TARGET_FAILED;
}

Vec3 toVec(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace

NavMeshAgent::~NavMeshAgent() {
    // The crowd holds plain pointers to its agents, so this one has to be taken out before its
    // memory goes.
    if (crowd_) crowd_->remove(*this);
}

void NavMeshAgent::describe(Fields& f) {
    f("speed", speed, Limit::nonNegative())("angularSpeed", angularSpeed, Limit::nonNegative())(
        "acceleration", acceleration, Limit::nonNegative())(
        "stoppingDistance", stoppingDistance, Limit::nonNegative())("radius", radius, Limit::positive())(
        "height", height, Limit::positive())("autoBraking", autoBraking)("areaMask", areaMask)(
        "updatePosition", updatePosition_)("updateRotation", updateRotation_);
}

void NavMeshAgent::onEnable() {
    if (NavCrowd* crowd = runtime().system<NavCrowd>()) crowd->add(*this);
}

void NavMeshAgent::onDisable() {
    if (crowd_) crowd_->remove(*this);
}

bool NavMeshAgent::setDestination(const Vec3& target) {
    return crowd_ && crowd_->setDestination(*this, target);
}

void NavMeshAgent::resetPath() {
    if (crowd_) crowd_->resetPath(*this);
}

bool NavMeshAgent::hasPath() const {
    const dtCrowdAgent* a = crowd_ ? crowd_->member(*this) : nullptr;
    // The waiting states after REQUESTING count as a path, because by then Detour has given the
    // agent a first corridor towards the target.
    return a && routeAsked(*a) && a->targetState != DT_CROWDAGENT_TARGET_REQUESTING;
}

Vec3 NavMeshAgent::desiredVelocity() const {
    const dtCrowdAgent* a = crowd_ ? crowd_->member(*this) : nullptr;
    return a && routeAsked(*a) ? toVec(a->nvel) : Vec3(0.0f);
}

Vec3 NavMeshAgent::velocity() const {
    // Needs no route, unlike desiredVelocity: an agent coasting to a halt still reports its speed.
    const dtCrowdAgent* a = crowd_ ? crowd_->member(*this) : nullptr;
    return a ? toVec(a->vel) : Vec3(0.0f);
}

float NavMeshAgent::remainingDistance() const {
    // hasPath is true only with crowd_ set, which the unchecked call below relies on.
    if (!hasPath()) return 0;
    if (remainingComplete_) return remaining_;
    // Only the first corners were measured at the step; measure the whole route once, on demand.
    return crowd_->remainingDistance(const_cast<NavMeshAgent&>(*this));
}

Vec3 NavMeshAgent::nextPosition() const {
    const dtCrowdAgent* a = crowd_ ? crowd_->member(*this) : nullptr;
    if (a) return toVec(a->npos);
    return transform().position();
}

bool NavMeshAgent::isOnNavMesh() const {
    const dtCrowdAgent* a = crowd_ ? crowd_->member(*this) : nullptr;
    // A member may also be in Detour's invalid or off-mesh connection state, and neither counts.
    return a && a->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavMeshAgent::warp(const Vec3& position) { return crowd_ && crowd_->warp(*this, position); }

void NavMeshAgent::setUpdatePosition(bool on) {
    // Wherever the object was left meanwhile is not a move to follow.
    if (on && !updatePosition_ && crowd_) written_ = transform().position();
    updatePosition_ = on;
}
