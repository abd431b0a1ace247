// The autopilot's side of riding with traffic: the lights on its ride, the time it has to wait, and
// what the cars around it allow this frame.
#include "level/Autopilot.h"

#include "level/AutopilotTrafficLane.h"
#include "level/GamePlayUIController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "traffic/Node.h"

#include <cmath>

namespace {

constexpr float kTrafficReach = 50;        // metres around the bike that cars are looked at in
constexpr float kTownSpeed = 10;           // m/s the bike makes on average through town, for its budget
constexpr float kDetour = 1.35f;           // the roads' way between two goals, to the straight line
constexpr float kGoalStand = 6;            // seconds a charge or a repair takes
constexpr float kSpotStand = 2;            // seconds in the spot until the result
constexpr float kCarPatience = 6;          // simulated seconds behind a standing car before backing off
constexpr float kDrainPerSecond = 0.015f;  // of the battery bar while the clock runs

}  // namespace

std::vector<LightStop> Autopilot::lightStops(const RidePlan& ride) const {
    std::vector<LightStop> stops;
    const std::vector<float> along = distancesAlong(ride);
    auto object = [&](int point) -> Ref<GameObject> {
        const auto i = static_cast<std::size_t>(point);
        return i < roadObjects_.size() ? roadObjects_[i] : Ref<GameObject>();
    };
    for (const JunctionEntry& e : junctionEntries(ride, graph_)) {
        const Ref<GameObject> waypoint = object(e.waypoint), junction = object(e.junction);
        if (!waypoint || !waypoint->getComponent<Node>()) continue;
        const Ref<Node> node = Ref<Node>::of(waypoint->getComponent<Node>());
        stops.push_back({along[e.point], junction ? junction->name() : std::string("a junction"),
                         [node] { return node ? node->trafficMode : TrafficMode::Go; }});
    }
    return stops;
}

float Autopilot::spareSeconds() const {
    RideBudget budget;
    const GamePlayUIController* screen = gameplayScreen();
    if (screen && level_ >= 3) budget.clockLeft = screen->TimeLeft;
    if (const float fill = battery(); fill >= 0) budget.batteryLeft = fill / kDrainPerSecond;
    float metres = follower_.remaining(), standing = kSpotStand;
    Vec3 from = legs_[leg_].goal.centre;
    for (std::size_t k = leg_; k < legs_.size(); ++k) {
        const Leg& leg = legs_[k];
        if (k > leg_)
            metres += kDetour * glm::length(Vec2(leg.goal.centre.x - from.x, leg.goal.centre.z - from.z));
        from = leg.goal.centre;
        if (leg.goal.kind == GoalVolume::Kind::Spot) continue;
        if (budget.toRefill == RideBudget::kNone) budget.toRefill = metres / kTownSpeed;
        standing += kGoalStand;
    }
    budget.toEnd = metres / kTownSpeed + standing;
    return budget.spare();
}

TrafficCall Autopilot::watchTraffic(const Transform& t, float speed) {
    const std::vector<TrafficCar> cars = carWatch_.look(runtime_, t.position(), kTrafficReach);
    const TrafficCall call = traffic_.look(follower_, speed, cars, spareSeconds());
    follower_.setSpeedCap(call.speed);
    follower_.setSideShift(traffic_.sideShift());
    return call;
}

bool Autopilot::carStaysInTheWay(const TrafficCall& traffic, float speed, float sim) {
    // A car standing in the way that does not move on may be waiting for the bike to go; a light
    // that holds them both is another matter.
    if (traffic.kind != TrafficCall::Kind::Car || traffic.speed >= 0.5f || std::abs(speed) >= 0.4f ||
        traffic_.waitingAtLight()) {
        heldBy_ = nullptr;
        return false;
    }
    if (heldBy_ != traffic.car) heldBy_ = traffic.car, heldSince_ = sim;
    if (sim - heldSince_ <= kCarPatience) return false;
    Log::info("autopilot: the car ahead has not moved for {:.0f} s; backing off", sim - heldSince_);
    traffic_.keepWellBehind(heldBy_);
    heldBy_ = nullptr;
    return true;
}
