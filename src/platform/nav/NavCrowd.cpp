/*
 * Moves NavMeshAgent objects over the walking surface with a Detour crowd. Each step first syncs
 * with the navigation system's mesh, then feeds moved objects and speed limits to the crowd,
 * updates it, checks for arrival and writes positions and headings back. `attached_` lists the
 * agents registered here, while `slots_` maps Detour's agent index to the agent holding it. An
 * agent waits until there is a crowd to join, then becomes a member or is refused. A new mesh
 * means a new crowd, which members join again with their destinations asked for anew.
 */
#include "platform/nav/NavCrowd.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

// Detour can also be built with 64-bit references, which would not fit the unsigned ones used
// here.
static_assert(std::is_same_v<dtPolyRef, unsigned>, "NavCrowd hands polygon references on as unsigned");

namespace {

using Membership = NavMeshAgent::Membership;

constexpr int kRouteCorners = 1024;         // corners of a whole route
constexpr int kQueryNodes = 64;             // nearest-polygon and straight-path queries search no graph
constexpr float kMovedTolerance = 0.01f;    // metres an object may stray from where its agent put it
constexpr float kTurnSpeed = 0.1f;          // m/s below which an agent keeps its heading
constexpr float kMinApproachSpeed = 0.3f;   // m/s: braking never goes below, so the agent gets there
constexpr float kLargestCoordinate = 1e6f;  // metres; points beyond are refused, not searched

Vec3 toVec(const float* v) { return {v[0], v[1], v[2]}; }

float flatDistance(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

bool usable(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
           std::abs(p.x) < kLargestCoordinate && std::abs(p.y) < kLargestCoordinate &&
           std::abs(p.z) < kLargestCoordinate;
}

// Also true while the path is still being searched for, so callers that need a length test for
// that state themselves.
bool routeAsked(const dtCrowdAgent& a) {
    return a.targetState != DT_CROWDAGENT_TARGET_NONE && a.targetState != DT_CROWDAGENT_TARGET_FAILED;
}

// Metres needed to stop from full speed.
float brakingDistance(const NavMeshAgent& agent) {
    // v² / 2a: at 4 m/s and 8 m/s² an agent needs 16 / 16 = 1 metre. Without acceleration the
    // result is 0 instead of a division by zero.
    return agent.acceleration > 0 ? agent.speed * agent.speed / (2 * agent.acceleration) : 0.0f;
}

float stopWithin(const NavMeshAgent& agent) {
    // The tolerance is a lower limit, so an agent with a stopping distance of 0 can still count as
    // arrived.
    return std::max(agent.stoppingDistance, NavCrowd::kArrivalTolerance);
}

}  // namespace

NavCrowd::NavCrowd(NavigationSystem& navigation)
    : navigation_(navigation), crowd_(nullptr, dtFreeCrowd), query_(nullptr, dtFreeNavMeshQuery) {}

NavCrowd::~NavCrowd() {
    // The agents may outlive the crowd, and add() would call remove() through a stale pointer.
    for (NavMeshAgent* a : attached_) {
        a->crowd_ = nullptr;
        a->index_ = -1;
        a->membership_ = Membership::Out;
    }
}

void NavCrowd::physicsStep(float seconds) { step(seconds); }

void NavCrowd::sceneUnloading() {
    // Agents kept across the change wait for the next scene's surface; the others leave as the
    // scene is torn down.
    for (NavMeshAgent* a : attached_) {
        a->index_ = -1;
        // This covers refused agents as well, so they get another try on the next surface.
        a->membership_ = Membership::Waiting;
        a->pathPending_ = false;
        forgetRoute(*a);
    }
    slots_.fill(nullptr);
    // The crowd and the query hold raw pointers into the mesh, so they go before it.
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    // The filters lived in the crowd just freed, so the table of masks starts over with them.
    filterCount_ = 0;
    filterOverflowTold_ = false;
}

int NavCrowd::agentCount() const {
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](auto* a) { return a != nullptr; }));
}

void NavCrowd::fillSteering(dtCrowdAgentParams& params) {
    // Both ranges grow with the agent: at radius 0.5 it looks 6 metres around for neighbours and
    // 15 metres ahead for shortcuts.
    params.collisionQueryRange = params.radius * 12;
    params.pathOptimizationRange = params.radius * 30;
    params.separationWeight = 2;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                         DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    params.obstacleAvoidanceType = 0;
}

// The speed limit is passed in separately from `agent.speed`, so that step() can lower it for
// braking without changing the agent's setting.
void NavCrowd::fillParams(const NavMeshAgent& agent, float maxSpeed, dtCrowdAgentParams& params) {
    params = {};
    params.radius = std::max(agent.radius, 0.01f);
    params.height = std::max(agent.height, 0.01f);
    params.maxAcceleration = std::max(agent.acceleration, 0.0f);
    params.maxSpeed = std::max(maxSpeed, 0.0f);
    fillSteering(params);
    params.queryFilterType = static_cast<unsigned char>(filterFor(agent.areaMask));
    params.userData = const_cast<NavMeshAgent*>(&agent);
}

int NavCrowd::filterFor(NavAreaMask mask) {
    mask &= kAllNavAreas;
    // Agents with equal masks share a filter: masks 1, 3, 1 get filters 0, 1, 0. Entries are not
    // given back when agents leave, only when the crowd is replaced.
    for (int i = 0; i < filterCount_; ++i)
        if (filterMasks_[static_cast<std::size_t>(i)] == mask) return i;
    if (filterCount_ == static_cast<int>(filterMasks_.size())) {
        // The exchange returns the old flag, so the error is logged once per crowd. Later masks
        // that find no room also walk with filter 0, the first mask registered.
        if (std::exchange(filterOverflowTold_, true)) return 0;
        Log::error("navigation: more than {} area masks in one crowd; mask {:#x} walks with mask {:#x}",
                   filterMasks_.size(), mask, filterMasks_[0]);
        return 0;
    }
    dtQueryFilter* filter = crowd_->getEditableFilter(filterCount_);
    // Detour lets a polygon through if its flags share a bit with the include mask and none with
    // the exclude mask.
    filter->setIncludeFlags(static_cast<unsigned short>(mask));
    filter->setExcludeFlags(0);
    filterMasks_[static_cast<std::size_t>(filterCount_)] = mask;
    return filterCount_++;
}

bool NavCrowd::snap(const Vec3& point, float maxDistance, int filter, unsigned& ref, Vec3& snapped) const {
    // Written as a negated comparison so that a NaN distance is refused too.
    if (!query_ || !usable(point) || !(maxDistance > 0)) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef found = 0;
    float nearest[3];
    // Detour reports success with reference 0 when the box holds no polygon, so both the status
    // and the reference are tested.
    if (dtStatusFailed(
            query_->findNearestPoly(&point.x, extents, crowd_->getFilter(filter), &found, nearest)) ||
        !found)
        return false;
    if (glm::distance(point, toVec(nearest)) > maxDistance) return false;  // in the box, outside the sphere
    // The outputs are set only here, so a failed snap leaves them as they were.
    ref = found;
    snapped = toVec(nearest);
    return true;
}

// Null unless the agent holds a slot in the current crowd, so callers need just this one test
// before using Detour's data.
const dtCrowdAgent* NavCrowd::member(const NavMeshAgent& agent) const {
    if (agent.membership_ != Membership::Member || !crowd_ || agent.index_ < 0) return nullptr;
    return crowd_->getAgent(agent.index_);
}

void NavCrowd::add(NavMeshAgent& agent) {
    if (agent.crowd_ == this) return;
    if (agent.crowd_) agent.crowd_->remove(agent);
    agent.crowd_ = this;
    agent.membership_ = Membership::Waiting;
    attached_.push_back(&agent);
    // Joins at once if there is a crowd; otherwise the agent waits for a later sync.
    sync();
}

void NavCrowd::remove(NavMeshAgent& agent) {
    if (agent.crowd_ != this) return;
    // Must come before the membership is cleared, as leave() frees the slot only for a member.
    leave(agent);
    std::erase(attached_, &agent);
    agent.crowd_ = nullptr;
    agent.membership_ = Membership::Out;
}

// Frees the slot but leaves `membership_` alone, so the caller has to set it. A second call does
// nothing to the crowd, because the index is -1 by then.
void NavCrowd::leave(NavMeshAgent& agent) {
    if (agent.membership_ == Membership::Member && crowd_ && agent.index_ >= 0) {
        crowd_->removeAgent(agent.index_);
        slots_[static_cast<std::size_t>(agent.index_)] = nullptr;
    }
    agent.index_ = -1;
    agent.pathPending_ = false;
    forgetRoute(agent);
}

void NavCrowd::forgetRoute(NavMeshAgent& agent) {
    agent.remaining_ = 0;
    agent.remainingComplete_ = true;
    // -1 means the end of the corridor is not among the corners in sight; stepSpeed relies on
    // this.
    agent.endDistance_ = -1;
    agent.routeCorners_.clear();
    agent.routeAfter_.clear();
}

void NavCrowd::refuse(NavMeshAgent& agent, const char* why) {
    leave(agent);
    // sync() picks up only waiting agents, so a refused one is not tried and logged again at each
    // step. A successful warp or a scene change gets it back in.
    agent.membership_ = Membership::Refused;
    Log::error("NavMeshAgent on '{}': {}; it stays where it is", agent.gameObject().name(), why);
}

bool NavCrowd::join(NavMeshAgent& agent, const Vec3& position) {
    if (agentCount() >= kMaxAgents) {
        refuse(agent, fmt::format("the crowd is full ({} agents)", kMaxAgents).c_str());
        return false;
    }
    const int filter = filterFor(agent.areaMask);
    unsigned ref = 0;
    Vec3 at;
    if (!snap(position, kPlaceDistance, filter, ref, at)) {
        refuse(agent, "not on the walking surface");
        return false;
    }
    dtCrowdAgentParams params;
    fillParams(agent, agent.speed, params);
    const int index = crowd_->addAgent(&at.x, &params);
    if (index < 0 || index >= kMaxAgents) {
        refuse(agent, "the crowd has no room");
        return false;
    }
    // Detour can hand out an index for an agent it found no polygon for. Such an agent would hold
    // its slot without ever walking, so the slot is freed again.
    if (crowd_->getAgent(index)->state != DT_CROWDAGENT_STATE_WALKING) {
        crowd_->removeAgent(index);
        refuse(agent, "not on the walking surface");
        return false;
    }
    slots_[static_cast<std::size_t>(index)] = &agent;
    agent.index_ = index;
    agent.membership_ = Membership::Member;
    agent.pathPending_ = false;
    forgetRoute(agent);
    Transform& t = agent.transform();
    if (agent.updatePosition_) t.setPosition(at);
    // Read back from the transform after it was set, so that step() compares like with like when
    // it looks for outside moves.
    agent.written_ = t.position();
    return true;
}

void NavCrowd::rebuild() {
    slots_.fill(nullptr);
    for (NavMeshAgent* a : attached_) {
        // Refused agents stay refused on a new mesh; only members are queued to join again.
        if (a->membership_ != Membership::Member) continue;
        a->membership_ = Membership::Waiting;
        a->index_ = -1;
        a->pathPending_ = false;
        forgetRoute(*a);
    }
    // These must be freed while `mesh_` still keeps the old surface, which they point into.
    crowd_.reset();
    query_.reset();
    filterCount_ = 0;
    filterOverflowTold_ = false;
    mesh_ = navigation_.mesh();
    if (!mesh_) return;
    // Detour's crowd and query take a mutable mesh but only read it.
    dtNavMesh* mesh = const_cast<dtNavMesh*>(&mesh_->detour());
    crowd_.reset(dtAllocCrowd());
    query_.reset(dtAllocNavMeshQuery());
    if (!crowd_ || !query_ || !crowd_->init(kMaxAgents, kMaxAgentRadius, mesh) ||
        dtStatusFailed(query_->init(mesh, kQueryNodes))) {
        Log::error("navigation: cannot make the crowd on the walking surface; agents stay where they are");
        // `mesh_` stays set, so sync() sees no change and does not try again until a different
        // mesh arrives. A null crowd is what the other methods test for.
        crowd_.reset();
        query_.reset();
    }
}

void NavCrowd::sync() {
    // Destinations are collected before rebuild(), which clears the slots and the Detour agents
    // that say who has a route.
    std::vector<std::pair<NavMeshAgent*, Vec3>> routes;
    if (navigation_.mesh() != mesh_) {
        // The agents walk on to their destinations on the new surface.
        for (NavMeshAgent* a : slots_)
            if (a && routeAsked(*crowd_->getAgent(a->index_))) routes.emplace_back(a, a->destination_);
        rebuild();
    }
    if (!crowd_) return;
    for (std::size_t i = 0; i < attached_.size(); ++i) {
        NavMeshAgent& a = *attached_[i];
        if (a.membership_ == Membership::Waiting) join(a, a.transform().position());
    }
    // Asked for only after the joins, since setDestination needs a member. A destination too far
    // from the new surface is dropped, and that agent stands without a route.
    for (auto& [agent, destination] : routes)
        if (agent->membership_ == Membership::Member) setDestination(*agent, destination);
}

// True means the route was asked for, not found: the crowd searches in later updates, and
// `pathPending_` is set until then.
bool NavCrowd::setDestination(NavMeshAgent& agent, const Vec3& target) {
    const dtCrowdAgent* a = member(agent);
    if (!a || a->state != DT_CROWDAGENT_STATE_WALKING) return false;
    const int filter = filterFor(agent.areaMask);
    unsigned ref = 0;
    Vec3 at;
    if (!snap(target, kDestinationDistance, filter, ref, at)) return false;
    dtCrowdAgentParams params;
    // The mask or speed may have changed since joining. The crowd must search with the same filter
    // the target was snapped with.
    fillParams(agent, agent.speed, params);
    crowd_->updateAgentParameters(agent.index_, &params);
    if (!crowd_->requestMoveTarget(agent.index_, ref, &at.x)) return false;
    agent.destination_ = at;
    agent.pathPending_ = true;
    forgetRoute(agent);
    return true;
}

void NavCrowd::resetPath(NavMeshAgent& agent) {
    if (!member(agent)) return;
    crowd_->resetMoveTarget(agent.index_);
    dtCrowdAgent* a = crowd_->getEditableAgent(agent.index_);
    // The steering velocity is cleared but not the actual one, so the agent slows down by its own
    // acceleration.
    std::fill(std::begin(a->nvel), std::end(a->nvel), 0.0f);
    agent.pathPending_ = false;
    forgetRoute(agent);
}

bool NavCrowd::warp(NavMeshAgent& agent, const Vec3& position) {
    if (agent.membership_ == Membership::Out) return false;
    sync();
    if (!crowd_) return false;
    unsigned ref = 0;
    Vec3 at;
    // Checked before leaving, so a bad position returns false with the agent's place and route
    // intact. A successful warp drops the route.
    if (!snap(position, kPlaceDistance, filterFor(agent.areaMask), ref, at)) return false;
    leave(agent);
    return join(agent, at);
}

float NavCrowd::cornerLength(const dtCrowdAgent& a, bool& complete) {
    float length = 0;
    Vec3 previous = toVec(a.npos);
    for (int i = 0; i < a.ncorners; ++i) {
        const Vec3 corner = toVec(&a.cornerVerts[3 * i]);
        length += glm::distance(previous, corner);
        previous = corner;
    }
    // Detour lists only the next few corners and flags the one that ends the corridor. Without
    // that flag, the length covers just the part in sight.
    complete = a.ncorners == 0 || (a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END);
    return complete ? length + beyondCorridor(a) : length;
}

float NavCrowd::beyondCorridor(const dtCrowdAgent& a) {
    // While the crowd still refines a long route, the corridor ends short of the destination.
    return a.targetState == DT_CROWDAGENT_TARGET_VALID
               ? 0.0f
               : glm::distance(toVec(a.corridor.getTarget()), toVec(a.targetPos));
}

float NavCrowd::routeLength(NavMeshAgent& agent, const dtCrowdAgent& a) {
    bool complete = true;
    const float seen = cornerLength(a, complete);
    if (complete) return seen;
    // The rest of the route from the last corner in sight, measured once per route.
    const Vec3 last = toVec(&a.cornerVerts[3 * (a.ncorners - 1)]);
    // The cache holds only while the target state is the same, because the stretch beyond the
    // corridor depends on it. On a match within a millimetre, the stored rest is added to the part
    // in sight without a new search.
    if (agent.routeState_ == a.targetState)
        for (std::size_t k = 0; k < agent.routeCorners_.size(); ++k)
            if (glm::distance(agent.routeCorners_[k], last) < 1e-3f) return seen + agent.routeAfter_[k];

    const dtPathCorridor& corridor = a.corridor;
    corners_.resize(3 * static_cast<std::size_t>(kRouteCorners));
    int count = 0;
    const dtStatus status = query_->findStraightPath(
        corridor.getPos(), corridor.getTarget(), corridor.getPath(), corridor.getPathCount(), corners_.data(),
        nullptr, nullptr, &count, kRouteCorners);
    agent.routeCorners_.clear();
    agent.routeAfter_.clear();
    agent.routeState_ = a.targetState;
    // The cache is empty here, so the next call measures again; until then the part in sight is
    // the best known length.
    if (dtStatusFailed(status) || count < 2) return seen;
    // The first point is where the agent is.
    for (int i = 1; i < count; ++i)
        agent.routeCorners_.push_back(toVec(&corners_[3 * static_cast<std::size_t>(i)]));
    // A route of more corners than measured goes on straight to the corridor's end.
    const bool cut = dtStatusDetail(status, DT_BUFFER_TOO_SMALL);
    float after = beyondCorridor(a) +
                  (cut ? glm::distance(agent.routeCorners_.back(), toVec(corridor.getTarget())) : 0.0f);
    agent.routeAfter_.resize(agent.routeCorners_.size());
    // Runs backwards to sum the way from each corner to the destination. With corners A, B, C, 3
    // metres from A to B, 4 from B to C and nothing beyond, the stored values are 7, 4 and 0.
    for (std::size_t k = agent.routeCorners_.size(); k-- > 0;) {
        agent.routeAfter_[k] = after;
        if (k > 0) after += glm::distance(agent.routeCorners_[k - 1], agent.routeCorners_[k]);
    }
    return glm::distance(toVec(corridor.getPos()), agent.routeCorners_[0]) + agent.routeAfter_[0];
}

// Measures the whole route, where arriveOrBrake may have settled for the part in sight. The result
// is stored as complete, so stepSpeed can brake by it. Returns 0 without a route or while it is
// still being searched for.
float NavCrowd::remainingDistance(NavMeshAgent& agent) {
    const dtCrowdAgent* a = member(agent);
    if (!a || !routeAsked(*a) || a->targetState == DT_CROWDAGENT_TARGET_REQUESTING) return 0;
    agent.remaining_ = routeLength(agent, *a);
    agent.remainingComplete_ = true;
    return agent.remaining_;
}

void NavCrowd::arriveOrBrake(NavMeshAgent& agent) {
    dtCrowdAgent* a = crowd_->getEditableAgent(agent.index_);
    agent.pathPending_ = a->targetState == DT_CROWDAGENT_TARGET_REQUESTING;
    agent.endDistance_ = -1;
    if (!routeAsked(*a) || agent.pathPending_) {
        agent.remaining_ = 0;
        agent.remainingComplete_ = true;
        return;
    }
    bool complete = true;
    float length = cornerLength(*a, complete);
    // The crowd slows down on its own once the corridor's end is among the corners it steers by.
    if (complete) agent.endDistance_ = flatDistance(a->npos, a->corridor.getTarget());
    // The corners in sight suffice unless the end might be within stopping or braking reach.
    if (!complete && length <= stopWithin(agent) + (agent.autoBraking ? brakingDistance(agent) : 0.0f)) {
        // The part in sight is a lower bound, so the full length matters only when that part is
        // short. With 0.5 metres to stop and 1 to brake, 3 metres in sight skip this.
        length = routeLength(agent, *a);
        complete = true;
    }
    agent.remaining_ = length;
    agent.remainingComplete_ = complete;
    // Until the target state is valid, the corridor may end short of the destination, so reaching
    // its end is no arrival.
    if (a->targetState != DT_CROWDAGENT_TARGET_VALID || !complete || length > stopWithin(agent)) return;
    // There: no move target, so the desired velocity is zero from now on.
    crowd_->resetMoveTarget(agent.index_);
    std::fill(std::begin(a->nvel), std::end(a->nvel), 0.0f);
    // With braking on, the agent stops dead; otherwise it slows down by its acceleration past this
    // point.
    if (agent.autoBraking) std::fill(std::begin(a->vel), std::end(a->vel), 0.0f);
    agent.remaining_ = 0;
    agent.endDistance_ = -1;
}

float NavCrowd::stepSpeed(const NavMeshAgent& agent) const {
    // An agent slower than the floor keeps its own speed, which also keeps the lower limit of the
    // clamp below from passing the upper one.
    const float floor = std::min(agent.speed, kMinApproachSpeed);
    float wanted = agent.speed;
    const dtCrowdAgent* a = crowd_->getAgent(agent.index_);
    if (agent.autoBraking && agent.acceleration > 0 && a->targetState == DT_CROWDAGENT_TARGET_VALID &&
        agent.remainingComplete_) {
        const float room = std::max(agent.remaining_ - stopWithin(agent), 0.0f);
        // The speed from which the agent can still stop in the room left: at 8 m/s², 1 metre
        // allows 4 m/s and 0.25 metres allow 2.
        wanted = std::clamp(std::sqrt(2 * agent.acceleration * room), floor, agent.speed);
    }
    if (agent.endDistance_ < 0) return wanted;
    // The crowd scales the speed down over the last two radii to the end; make up for it so that
    // braking (or none) is the agent's own and the approach never crawls below the floor.
    const float scale = std::clamp(agent.endDistance_ / (2 * std::max(agent.radius, 0.01f)), 0.05f, 1.0f);
    // With radius 0.5 and 0.5 metres to go, the scale is 0.5: a wanted 1 m/s is passed as 2, which
    // the crowd halves again. The floor term may exceed `agent.speed`, since the crowd scales it
    // back down to the floor. The lower limit of 0.05 keeps the correction within 20 times.
    return std::max(std::min(wanted / scale, agent.speed), floor / scale);
}

void NavCrowd::writeObject(NavMeshAgent& agent, float seconds) {
    const dtCrowdAgent* a = crowd_->getAgent(agent.index_);
    Transform& t = agent.transform();
    if (agent.updatePosition_) {
        t.setPosition(toVec(a->npos));
        agent.written_ = t.position();
    }
    if (!agent.updateRotation_) return;
    // The second component is world z, so both angles below are measured from +z towards +x.
    const Vec2 heading{a->vel[0], a->vel[2]};
    if (glm::length(heading) < kTurnSpeed) return;
    const Vec3 forward = t.forward();
    const float facing = glm::degrees(std::atan2(forward.x, forward.z));
    const float wanted = glm::degrees(std::atan2(heading.x, heading.y));
    const float most = agent.angularSpeed * seconds;
    // The remainder takes the short way round: from 170 to -170 degrees it is 20, not -340. The
    // clamp then limits the turn: 120 degrees per second over 0.02 seconds allows 2.4.
    const float turn = std::clamp(std::remainder(wanted - facing, 360.0f), -most, most);
    if (turn != 0) t.setRotation(glm::angleAxis(glm::radians(turn), Vec3(0, 1, 0)) * t.rotation());
}

void NavCrowd::step(float seconds) {
    sync();
    // Also skips a step of zero, negative or NaN length.
    if (!crowd_ || !(seconds > 0)) return;

    // A copy, because warp() and refuse() change `slots_` during the loop. An agent that comes
    // back under another index would otherwise be visited twice.
    std::array<NavMeshAgent*, kMaxAgents> members = slots_;
    for (NavMeshAgent* agent : members) {
        if (!agent || agent->membership_ != Membership::Member) continue;
        if (agent->updatePosition_) {
            // Something else moved the object (placed by a spawner, teleported): the agent follows.
            const Vec3 now = agent->transform().position();
            if (glm::distance(now, agent->written_) > kMovedTolerance && !warp(*agent, now)) {
                refuse(*agent, "moved off the walking surface");
                continue;
            }
        }
        // Slowing down for the end of the route, from where the last step left it.
        dtCrowdAgentParams params;
        // Comes after a possible warp, which can change the index and clears the route that the
        // speed depends on.
        fillParams(*agent, stepSpeed(*agent), params);
        crowd_->updateAgentParameters(agent->index_, &params);
    }

    crowd_->update(seconds, nullptr);

    for (NavMeshAgent* agent : slots_) {
        if (!agent) continue;
        // Arrival is judged before the object is written, so an agent that has just been stopped
        // does not turn any more. The distances stored here set the speed limit of the next step.
        arriveOrBrake(*agent);
        writeObject(*agent, seconds);
    }
}
