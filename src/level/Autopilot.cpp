/*
 * Rides a level's bike without a player, from the objective panel to a one-line result. Two calls
 * bracket a frame: beforeFrame() steps a phase machine (Loading, Objective, Ride, then Charge,
 * Repair or Park), and afterFrame() looks for the result panels. setUp() turns the level's needs
 * into an ordered list of legs; ride() plans a path whenever planned_ is false, and the standing
 * phases either move to the next leg or return to Ride. Waits tied to the riding use simulated
 * time, while the overall limits use real time. After finish() has run, beforeFrame() does nothing
 * more.
 */
#include "level/Autopilot.h"

#include "level/ButtonTap.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "level/AutopilotPlan.h"
#include "level/AutopilotTrafficLane.h"
#include "level/ButtonTap.h"
#include "level/GameController.h"
#include "level/GamePlayUIController.h"
#include "level/LevelTable.h"
#include "level/ScriptedInputRunner.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "state/Constant.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kObjectiveWait = 15;  // real seconds to wait for the objective panel
constexpr float kStuckAfter = 2.0f;   // simulated seconds without headway while riding
constexpr float kReverseFor = 1.6f;   // simulated seconds of backing out
constexpr float kRecoverFor = 2.0f;   // simulated seconds after putting a fallen bike back up
constexpr float kOffPath = 9;         // metres off the path that make the ride plan again
// atCharger() adds 3 to this before it gives up, so the wait is 10 seconds in all.
constexpr float kChargeStall = 7;     // simulated seconds without the battery rising at a charger
constexpr float kRepairWait = 14;     // simulated seconds a garage's repair takes at most
constexpr float kNoResultWait = 10;   // simulated seconds standing in the spot with no result
constexpr float kAfterResult = 1.5f;  // real seconds to let the result finish (its delayed stop)
constexpr float kNoBikeWait = 10;     // real seconds a scene may take to show its bike
constexpr int kTapFinger = 870;
constexpr float kTapInterval = 0.5f;  // real seconds between two taps
constexpr const char* kCoinsKey = "CoinsController";
// Used when carStaysInTheWay() reports a car that does not clear; getting unstuck uses the shorter
// kReverseFor.
constexpr float kBackOffFor = 2.5f;  // simulated seconds of backing off from it

// An empty reference counts as not shown, and so does an active panel under an inactive parent.
bool shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

}  // namespace

Autopilot::Autopilot(Runtime& runtime, int level) : runtime_(runtime), level_(level), controls_(runtime) {
    // Real time, so the give-up and no-bike limits keep counting while the game is paused.
    start_ = runtime_.clock().unscaledTime();
    // A line about the ride four times a second, for tuning the rider.
    trace_ = std::getenv("VANTREL_AUTOPILOT_TRACE") != nullptr;
}

Autopilot::~Autopilot() = default;

BikeCamera* Autopilot::camera() {
    if (!camera_) camera_ = Ref<BikeCamera>::of(runtime_.scene().findObjectOfType<BikeCamera>());
    return camera_.get();
}

// The bike the camera follows wins over any other in the scene, and is checked on each call so
// that a change of target is picked up. The scene search is only the fallback for when no bike is
// held yet.
BikeControl* Autopilot::bike() {
    BikeCamera* cam = camera();
    if (cam && cam->target) {
        BikeControl* ridden = cam->target->gameObject().getComponent<BikeControl>();
        if (ridden && ridden != bike_.get()) bike_ = Ref<BikeControl>::of(ridden);
    }
    if (!bike_) bike_ = Ref<BikeControl>::of(runtime_.scene().findObjectOfType<BikeControl>());
    return bike_.get();
}

// Looked up once: a scan of the whole scene every frame costs more than the riding.
GamePlayUIController* Autopilot::gameplayScreen() const {
    if (!screen_)
        screen_ =
            Ref<GamePlayUIController>::of(runtime_.scene().findObjectOfType<GamePlayUIController>(true));
    return screen_.get();
}

GameController* Autopilot::resultsController() const {
    if (!results_)
        results_ = Ref<GameController>::of(runtime_.scene().findObjectOfType<GameController>(true));
    return results_.get();
}

// Returns the bar's fill, or -1 when there is no bar. Callers rely on that: -1 is never taken for
// full (0.999 and up), and checkResult() tells it apart from an empty battery at 0.
float Autopilot::battery() const {
    const GamePlayUIController* screen = gameplayScreen();
    const Image* bar = screen ? screen->healthh.get() : nullptr;
    return bar ? bar->fillAmount : -1.0f;
}

float Autopilot::simulatedSeconds() const { return runtime_.clock().time(); }

// Stamps the phase's start on both clocks, since the objective wait is in real seconds and the
// repair and parking waits are in simulated ones. Clearing tapped_ here lets the Objective phase
// tell whether its own panel was tapped.
void Autopilot::enter(Phase phase, float now) {
    phase_ = phase;
    phaseSince_ = now;
    phaseSimSince_ = simulatedSeconds();
    tapped_ = false;
}

void Autopilot::setUp() {
    std::vector<std::string> problems;
    graph_ = sceneRoadGraph(runtime_.scene(), problems);
    roadObjects_ = sceneRoadObjects(runtime_.scene(), graph_);
    if (!problems.empty())
        Log::info("autopilot: the road network has {} broken links, first: {}", problems.size(),
                  problems.front());
    goals_ = findLevelGoals(runtime_.scene());
    std::string error;
    const std::optional<LevelTable> table = LevelTable::load(runtime_.assets(), error);
    const LevelSetup* setup = table ? table->find(level_) : nullptr;
    if (!setup)
        Log::info("autopilot: no level table entry for level {} ({}); riding to the spot", level_, error);
    // Legs are ridden in the order they are pushed: charger, garage, then the spot. A level
    // needing only a charger gets two legs, charger and parking spot. A stop that is needed but
    // not found is logged and left out, and so is every extra stop when the table has no entry.
    if (setup && setup->needsCharger()) {
        if (goals_.charger)
            legs_.push_back({*goals_.charger, "charger"});
        else
            Log::info("autopilot: level {} needs a charger but none is shown", level_);
    }
    if (setup && setup->needsGarage()) {
        if (goals_.garage)
            legs_.push_back({*goals_.garage, "garage"});
        else
            Log::info("autopilot: level {} needs a garage but none is shown", level_);
    }
    if (goals_.spot) legs_.push_back({*goals_.spot, "parking spot"});
    // The balance before the ride; checkResult() subtracts it to report only what this level
    // earned.
    coinsAtStart_ = runtime_.prefs().getInt(kCoinsKey, 0);

    if (BikeControl* b = bike();
        b && b->wheels.size() >= 2 && b->wheels[0].collider && b->wheels[1].collider) {
        // Both values have a floor, 0.5 for the wheel base and 5 for the steering limit, so odd
        // wheel data cannot hand the path follower a zero. Without two wheel colliders the
        // geometry keeps its defaults.
        geometry_.wheelBase = std::max(0.5f, glm::length(b->wheels[0].collider->transform().position() -
                                                         b->wheels[1].collider->transform().position()));
        geometry_.maxSteer = std::max(5.0f, b->wheels[0].maxSteer);
    }
    Log::info("autopilot: level {}: {} legs, {} no-touch volumes, {} road points", level_, legs_.size(),
              goals_.zones.size(), graph_.size());
}

bool Autopilot::tapButtonBinding(const GameObject& panel, const std::string& handler) {
    // A tap needs a moment to land (the panel hides on the release); do not hammer the button.
    const float now = runtime_.clock().unscaledTime();
    // Returns true here although nothing is tapped: a tap was just made, and the caller should
    // wait for it. False means only that no button bound to the handler could be tapped.
    if (now - lastTapAt_ < kTapInterval) return true;
    const Button* tapped =
        tapBoundButton(runtime_, panel.getComponentsInChildren<Button>(), handler, kTapFinger);
    if (!tapped) return false;
    lastTapAt_ = now;
    Log::info("autopilot: tapped \"{}\" ({})", tapped->gameObject().name(), handler);
    return true;
}

void Autopilot::handleObjective(float now) {
    const GamePlayUIController* screen = gameplayScreen();
    const GameObject* panel = nullptr;
    if (screen && level_ >= 0 && level_ < static_cast<int>(screen->Objectives.size()))
        panel = screen->Objectives[static_cast<std::size_t>(level_)].get();
    // The fallback finds the panel by name, for example "objective4" for level 4.
    if (!panel) panel = runtime_.scene().find("objective" + std::to_string(level_));
    if (!skipped_ && !(panel && panel->activeInHierarchy())) {
        // The intro's skip button, as an impatient player taps it: the objective comes at once.
        for (Button* b : runtime_.scene().findObjectsOfType<Button>()) {
            // The skip button is recognised by what it calls, GameController's Close, and not by
            // its object name. Other buttons bound to a Close handler on a different component are
            // ignored.
            const bool skips = std::any_of(b->onClick.begin(), b->onClick.end(), [](const HandlerBinding& h) {
                return h.handlerName() == "Close" && h.componentType() == "GameController";
            });
            if (skips && tapButtonBinding(b->gameObject(), "Close")) {
                skipped_ = true;
                return;
            }
        }
    }
    if (panel && panel->activeInHierarchy()) {
        // One tap per frame at most; the panel hides itself when the tap lands.
        if (!tapButtonBinding(*panel, "ObjectiveCancel") && !tapped_)
            Log::info("autopilot: the objective panel has no button for ObjectiveCancel");
        tapped_ = true;
        return;
    }
    // Reached only while the panel is not showing. If it was tapped, it has closed and the ride
    // starts; if it never came, the ride starts after 15 real seconds. rideStart_ is set here so
    // that the reported time leaves out the intro.
    if (tapped_ || now - phaseSince_ > kObjectiveWait) {
        if (!tapped_) Log::info("autopilot: no objective panel showed; riding");
        rideStart_ = simulatedSeconds();
        enter(Phase::Ride, now);
    }
}

void Autopilot::plan(const BikeControl& b) {
    const Leg& leg = legs_[leg_];
    std::string why;
    const Transform& t = b.transform();
    // Plans from where the bike stands and the way it faces, so the same call serves a new leg, a
    // recovery and a bike that strayed.
    std::optional<RidePlan> ride = planRide(graph_, goals_.zones, t.position(), t.forward(), leg.goal, why);
    if (ride) {
        keepRight(*ride, graph_, traffic_.laneOffset);
    } else {
        // No road there: ride straight to the goal.
        Log::info("autopilot: {} to the {}; riding straight at it", why, leg.what);
        const GoalApproach in = approachOf(leg.goal, t.position());
        // Points and roads must stay the same length, one road entry for each point; -1 marks a
        // point that lies on no road. The approach points come before the stop so the bike enters
        // the volume from the chosen side.
        ride = RidePlan{{t.position()}, {-1}};
        for (const Vec3& p : in.entry) ride->points.push_back(p), ride->roads.push_back(-1);
        ride->points.push_back(in.stop), ride->roads.push_back(-1);
    }
    // The follower and the traffic watcher are given the same plan together; updating one alone
    // would leave lights and road stretches that belong to another path.
    follower_.setPath(ride->points);
    traffic_.setRide(lightStops(*ride), roadStretches(*ride, graph_));
    planned_ = true;
    // Restarts the stuck timer, so a slow spell on the old path does not count against the new
    // one.
    slowSince_ = -1;
    Log::info("autopilot: planned {:.0f} m to the {}", follower_.remaining(), leg.what);
}

void Autopilot::stand(BikeCamera& cam, const BikeControl& b) {
    RideCommand hold;
    // Brake down to a crawl, then let go: the back button at a standstill would engage reverse.
    const Vec3 v = b.myRigidbody ? b.myRigidbody->velocity() : Vec3(0);
    // Only forward speed counts: at 2 m/s the brake is held, while at 0.5 or when rolling
    // backwards it is released.
    hold.brake = glm::dot(v, b.transform().forward()) > 0.6f;
    controls_.apply(cam, hold);
}

// ride() ends the run once leg_ passes the last leg, so this needs no check of its own.
void Autopilot::nextLeg(float now) {
    ++leg_;
    planned_ = false;
    enter(Phase::Ride, now);
}

void Autopilot::ride(BikeCamera& cam, BikeControl& b, float now) {
    if (leg_ >= legs_.size()) {
        finish(false, "other");
        return;
    }
    const float sim = simulatedSeconds();
    const Transform& t = b.transform();
    // A fallen bike: the riding HUD's reset puts it back up.
    if (b.crash || t.up().y < 0.5f) {
        // An up.y below 0.5 means a lean of more than 60 degrees. The reset is sent once and then
        // given 2 simulated seconds; if the bike is still down after that, it is sent again.
        // Upright sooner, the bike still waits out the rest with the controls released.
        if (recoverUntil_ < sim) {
            Log::info("autopilot: the bike is down; resetting it");
            controls_.release(cam);
            cam.RestBike();
            recoverUntil_ = sim + kRecoverFor;
            planned_ = false;
        }
        return;
    }
    if (sim < recoverUntil_) {
        controls_.release(cam);
        return;
    }
    if (sim < reverseUntil_) {
        RideCommand back;
        back.brake = true;
        // Steers opposite to the last riding command while reversing. lastSteer_ is not updated
        // during the manoeuvre, so the direction holds until it ends.
        back.steer = -lastSteer_;
        controls_.apply(cam, back);
        controls_.shift(b, false, true);
        return;
    }
    if (reverseUntil_ > 0) {
        // Backed out: let the back button go for a moment so the gearbox takes first again.
        reverseUntil_ = -1;
        controls_.apply(cam, RideCommand{});
        planned_ = false;
        return;
    }
    if (!planned_) plan(b);

    const Leg& leg = legs_[leg_];
    const Vec3 v = b.myRigidbody ? b.myRigidbody->velocity() : Vec3(0);
    const float speed = glm::dot(v, t.forward());
    // Arrival uses a margin of -0.4, while inSpot() tests for rolling out with 0.3, so a bike at
    // the edge does not flip between the two phases.
    const bool inside = leg.goal.contains(t.position(), -0.4f);
    if (inside && std::abs(speed) < 0.4f) {
        controls_.apply(cam, RideCommand{});
        Log::info("autopilot: stopped in the {} after {:.1f} s, battery {:.2f}", leg.what, sim - rideStart_,
                  battery());
        enter(leg.goal.kind == GoalVolume::Kind::Charger  ? Phase::Charge
              : leg.goal.kind == GoalVolume::Kind::Garage ? Phase::Repair
                                                          : Phase::Park,
              now);
        // These start the battery watch afresh for this stop; values left from an earlier stop
        // would otherwise end the charge or repair at once.
        lastBattery_ = battery();
        batteryRoseAt_ = sim;
        sawFull_ = false;
        return;
    }

    // Only a report: the ride goes on, and the level itself decides whether the touch is a
    // failure. After the first entry inZone_ stops further checks.
    if (!inZone_)
        for (const GoalVolume& z : goals_.zones)
            if (z.contains(t.position())) {
                inZone_ = true;
                Log::info("autopilot: the bike entered the no-touch volume \"{}\"",
                          z.object ? z.object->name() : "");
            }

    const TrafficCall traffic = watchTraffic(t, speed);
    RideCommand c = follower_.update(t.position(), t.forward(), speed, geometry_);
    // Every 15th frame gives the four lines a second at 60 frames a second.
    if (trace_ && runtime_.clock().frameCount() % 15 == 0)
        Log::info(
            "trace t={:.1f} p=({:.1f},{:.1f}) v={:.1f} plan={:.1f} rem={:.0f} off={:.1f} steer={:.2f} thr={} "
            "brk={} gear={} up={:.2f} steerAmount={:.2f} battery={:.3f} clock={} traffic={}:{:.1f} "
            "spare={:.0f}",
            sim - rideStart_, t.position().x, t.position().z, speed, follower_.plannedSpeed(),
            follower_.remaining(), follower_.offPath(), c.steer, c.throttle, c.brake, b.currentGear, t.up().y,
            b.steerAmount, battery(), Constant::time, static_cast<int>(traffic.kind),
            std::min(traffic.speed, 99.0f), spareSeconds());
    // Inside the volume the follower keeps the steering but loses the pedals: the bike brakes
    // above 0.6 and coasts below it until the arrival test above sees less than 0.4.
    if (inside) c.throttle = false, c.brake = speed > 0.6f;
    lastSteer_ = c.steer;
    controls_.apply(cam, c);
    controls_.shift(b, c.throttle, false);

    // No headway while the throttle is open (a kerb, a wall, a car): back out and plan again.
    const bool shouldMove = follower_.plannedSpeed() > 0.5f;
    if (shouldMove && std::abs(speed) < 0.4f) {
        if (slowSince_ < 0) slowSince_ = sim;
        // If headway stops at 100.0 s, the first frame past 102.0 starts the reverse, which lasts
        // until about 103.6. The branches near the top of this method then run it and force a new
        // plan.
        if (sim - slowSince_ > kStuckAfter) {
            Log::info("autopilot: stuck {:.0f} m before the {}; backing out", follower_.remaining(),
                      leg.what);
            reverseUntil_ = sim + kReverseFor;
            slowSince_ = -1;
        }
    } else {
        slowSince_ = -1;
    }
    if (carStaysInTheWay(traffic, speed, sim)) reverseUntil_ = sim + kBackOffFor;
    // Dropping planned_ is enough: the next call that reaches the planning step makes a path from
    // the bike's new position.
    if (follower_.offPath() > kOffPath) {
        Log::info("autopilot: {:.0f} m off the way; planning again", follower_.offPath());
        planned_ = false;
    } else if (follower_.remaining() < 0.3f && std::abs(speed) < 0.3f && !inside) {
        // At the end of the path but not in the volume: plan the last metres again.
        planned_ = false;
    }
}

// Returns true when a message took the frame, and the phase is then not stepped. beforeFrame() has
// already made sure of a bike, which the dereference below depends on.
bool Autopilot::dismissMessages(BikeCamera& cam) {
    const GamePlayUIController* screen = gameplayScreen();
    if (!screen) return false;
    // The battery-full message stops the clock until it is closed, wherever the bike is by then.
    if (shown(screen->ChargingFullPopup)) {
        if (!tapButtonBinding(*screen->ChargingFullPopup, "TimePopupCross1") && !reportedNoClose_) {
            reportedNoClose_ = true;
            Log::info("autopilot: the battery-full message has no button for TimePopupCross1");
        }
        // Tells atCharger() that charging is done, even if the bar was never read as full.
        sawFull_ = true;
        stand(cam, *bike());
        return true;
    }
    // An objective panel that came late (a slow start in a window) pauses the ride the same way.
    const GameObject* panel = level_ >= 0 && level_ < static_cast<int>(screen->Objectives.size())
                                  ? screen->Objectives[static_cast<std::size_t>(level_)].get()
                                  : nullptr;
    if (panel && panel->activeInHierarchy()) {
        tapButtonBinding(*panel, "ObjectiveCancel");
        controls_.release(cam);
        return true;
    }
    return false;
}

void Autopilot::atCharger(BikeCamera& cam, float now) {
    const float sim = simulatedSeconds();
    const float fill = battery();
    // Compares with the previous frame, so a rise of 0.0001 or less in one frame does not count as
    // charging.
    if (fill > lastBattery_ + 1e-4f) batteryRoseAt_ = sim;
    lastBattery_ = fill;
    // A full bar must also have stopped rising for a second, which leaves time for the
    // battery-full message to appear and be closed first.
    if (sawFull_ || (fill >= 0.999f && sim - batteryRoseAt_ > 1.0f)) {
        Log::info("autopilot: charged");
        nextLeg(now);
        return;
    }
    if (sim - batteryRoseAt_ > kChargeStall + 3) {
        Log::info("autopilot: the charger does not charge; riding on");
        nextLeg(now);
    }
    (void)cam;
}

void Autopilot::atGarage(BikeCamera& cam, float now) {
    (void)cam;
    const float sim = simulatedSeconds();
    // In this phase batteryRoseAt_ holds the moment the bar was first seen full, and the half
    // second below is counted from it.
    if (battery() >= 0.999f && !sawFull_) sawFull_ = true, batteryRoseAt_ = sim;
    // The repair fills the bar, then fades out and lets the clock run again.
    if (sawFull_ && Constant::time && sim - batteryRoseAt_ > 0.5f) {
        Log::info("autopilot: repaired");
        nextLeg(now);
        return;
    }
    // Counted from arrival, so a repair that never starts cannot hold the ride longer than 14
    // simulated seconds.
    if (sim - phaseSimSince_ > kRepairWait) {
        Log::info("autopilot: no repair came; riding on");
        nextLeg(now);
    }
}

void Autopilot::inSpot(BikeCamera& cam, BikeControl& b, float now) {
    (void)now;
    // Braking is repeated each frame while the level decides, because the bike may still be
    // rolling.
    stand(cam, b);
    if (!standingReported_) {
        standingReported_ = true;
        Log::info("autopilot: standing in the parking spot");
    }
    if (!legs_[leg_].goal.contains(b.transform().position(), 0.3f)) {
        // Rolled out: ride in again.
        planned_ = false;
        // Entering Ride and later Park again restarts the no-result wait, so it measures one
        // unbroken stand in the spot.
        enter(Phase::Ride, now);
        return;
    }
    if (simulatedSeconds() - phaseSimSince_ > kNoResultWait) finish(false, "other");
}

void Autopilot::checkResult() {
    const GameController* results = resultsController();
    // The first panel seen settles the result; later frames do not overwrite it.
    if (!results || resultSeenAt_ >= 0) return;
    const bool success = shown(results->SuccessPanel);
    const bool failure = shown(results->FailPanel);
    if (!success && !failure) return;
    resultSeenAt_ = runtime_.clock().unscaledTime();
    // If both panels are up at once, the level counts as failed.
    won_ = success && !failure;
    const float ridden = rideStart_ >= 0 ? simulatedSeconds() - rideStart_ : simulatedSeconds();
    if (won_) {
        // Coins are the difference from the start: 1200 at set-up and 1300 now gives "coins=+100".
        line_ =
            fmt::format("LevelComplete {} stars={} coins=+{} time={:.1f}", level_, Constant::getStars(level_),
                        runtime_.prefs().getInt(kCoinsKey, 0) - coinsAtStart_, ridden);
        return;
    }
    const GamePlayUIController* screen = gameplayScreen();
    const char* reason = "other";
    // The first matching cause wins. From level 3 on, a spent timer comes before an empty battery;
    // the no-touch reason is left for when neither applies and the success flag is off.
    if (level_ >= 3 && screen && screen->TimeLeft <= 0)
        reason = "time";
    else if (const float fill = battery(); fill >= 0 && fill <= 0)
        reason = "battery";
    else if (!Constant::SuccessandFail)
        reason = "notouch";
    line_ = fmt::format("LevelFail {} reason={}", level_, reason);
}

void Autopilot::finish(bool won, const std::string& detail) {
    if (finished_) return;
    // A line written by checkResult() has the fuller detail and is kept; the arguments supply one
    // only when the run ends without a result panel.
    if (line_.empty())
        line_ = won ? fmt::format("LevelComplete {}", level_)
                    : fmt::format("LevelFail {} reason={}", level_, detail);
    won_ = won;
    finished_ = true;
    Log::info(
        "autopilot: traffic: waited at {} lights, rode through {} not green, held for cars {} times, passed "
        "{} "
        "cars, touched {} cars",
        traffic_.lightsWaited(), traffic_.lightsRidden(), traffic_.carsYielded(), traffic_.carsPassed(),
        traffic_.carsTouched());
    if (BikeCamera* cam = camera()) controls_.release(*cam);
}

void Autopilot::sceneLeft() {
    // The scene's objects are gone: nothing of it is touched here.
    if (!finished_ && resultSeenAt_ >= 0) finished_ = true;
}

void Autopilot::beforeFrame() {
    if (finished_) return;
    const float now = runtime_.clock().unscaledTime();
    // Checked before the time limit, so a result already seen cannot turn into a timeout. A time
    // scale of 0 ends the wait early; otherwise it lasts 1.5 real seconds.
    if (resultSeenAt_ >= 0) {
        // The result's delayed stop (its analytics report, the freeze) comes half a second later.
        if (runtime_.clock().timeScale() == 0 || now - resultSeenAt_ > kAfterResult) finish(won_, "");
        if (BikeCamera* cam = camera()) controls_.release(*cam);
        return;
    }
    if (now - start_ > kGiveUpSeconds) {
        Log::info("autopilot: giving up after {:.0f} s", now - start_);
        finish(false, "timeout");
        return;
    }
    BikeCamera* cam = camera();
    BikeControl* b = bike();
    if (!cam || !b) {
        // Measured from the start of the run, not from when the bike went missing: a bike lost
        // after the first 10 seconds ends the run at once.
        if (now - start_ > kNoBikeWait) {
            Log::info("autopilot: scene \"{}\" has no bike to ride", runtime_.scene().name());
            finish(false, "other");
        }
        return;
    }
    // Loading and Objective are handled before dismissMessages(), which would otherwise tap the
    // objective panel itself and keep handleObjective() from seeing it close.
    switch (phase_) {
        case Phase::Loading:
            // The level's objects show once the scene's start-ups have run.
            if (framesSeen_ < 1) return;
            setUp();
            if (legs_.empty()) {
                Log::info("autopilot: level {} shows no parking spot", level_);
                finish(false, "other");
                return;
            }
            enter(Phase::Objective, now);
            return;
        case Phase::Objective:
            controls_.release(*cam);
            handleObjective(now);
            return;
        default:
            break;
    }
    if (dismissMessages(*cam)) return;
    switch (phase_) {
        case Phase::Ride:
            ride(*cam, *b, now);
            return;
        case Phase::Charge:
            stand(*cam, *b);
            atCharger(*cam, now);
            return;
        case Phase::Repair:
            stand(*cam, *b);
            atGarage(*cam, now);
            return;
        case Phase::Park:
            inSpot(*cam, *b, now);
            return;
        default:
            return;
    }
}

void Autopilot::afterFrame() {
    // The first count is what lets beforeFrame() leave Loading. Results are looked for after the
    // frame, when its updates may have opened a panel.
    ++framesSeen_;
    if (!finished_) checkResult();
}

// Without a recorded line, which includes a run still going, the answer is a timeout failure, so
// the caller gets a well-formed line whenever it asks.
std::string Autopilot::resultLine() const {
    if (!line_.empty()) return line_;
    return fmt::format("LevelFail {} reason=timeout", level_);
}
