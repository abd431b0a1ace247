#pragma once

#include "level/AutopilotControls.h"
#include "level/AutopilotDriver.h"
#include "level/AutopilotPlan.h"
#include "level/AutopilotTraffic.h"
#include "level/AutopilotWorld.h"
#include "level/RoadRoute.h"
#include "platform/core/Ref.h"

#include <optional>
#include <string>
#include <vector>

class BikeCamera;
class BikeControl;
class GameController;
class GamePlayUIController;
class GameObject;
class Runtime;
class Transform;

// Plays one level as a player would, through the same on-screen operations: dismisses the objective
// panel, rides the roads to the charger or garage the objective needs and on to the parking spot,
// charges (closing the battery-full message) or waits out the repair, and stands in the spot until the
// result. Run it around the frames: beforeFrame decides this frame's input, afterFrame looks at what
// came of it.
class Autopilot {
public:
    // Gives up after this many real seconds of play (at the fixed headless frame, simulated seconds).
    static constexpr float kGiveUpSeconds = 420;

    Autopilot(Runtime& runtime, int level);
    ~Autopilot();

    void beforeFrame();
    void afterFrame();
    bool finished() const { return finished_; }
    // Its scene was replaced (Home or a reload tapped on the result panel before the result's delayed
    // stop): a result already shown stands and ends the attempt; without one it stays unfinished.
    void sceneLeft();
    // "LevelComplete L stars=S coins=+C time=T" or "LevelFail L reason=R".
    std::string resultLine() const;
    // 0 after a win, 1 otherwise.
    int exitCode() const { return won_ ? 0 : 1; }

private:
    enum class Phase { Loading, Objective, Ride, Charge, Repair, Park };
    struct Leg {
        GoalVolume goal;
        const char* what;
    };

    BikeControl* bike();
    BikeCamera* camera();
    void setUp();
    void handleObjective(float now);
    void ride(BikeCamera& camera, BikeControl& bike, float now);
    // Closes the messages that stop play (the battery-full message, a late objective panel); true
    // while one is up.
    bool dismissMessages(BikeCamera& camera);
    void atCharger(BikeCamera& camera, float now);
    void atGarage(BikeCamera& camera, float now);
    void inSpot(BikeCamera& camera, BikeControl& bike, float now);
    void plan(const BikeControl& bike);
    // Where the ride meets junction lights, for the traffic rules.
    std::vector<LightStop> lightStops(const RidePlan& ride) const;
    // Seconds the clock and the battery leave beyond the riding still to do.
    float spareSeconds() const;
    // Keeps to traffic: the speed the ride may take this frame.
    TrafficCall watchTraffic(const Transform& bike, float speed);
    // True when a car has stood in the way for long: time to back off and let it go.
    bool carStaysInTheWay(const TrafficCall& traffic, float speed, float sim);
    void stand(BikeCamera& camera, const BikeControl& bike);
    bool tapButtonBinding(const GameObject& panel, const std::string& handler);
    void nextLeg(float now);
    void checkResult();
    void finish(bool won, const std::string& detail);
    float battery() const;
    GamePlayUIController* gameplayScreen() const;
    GameController* resultsController() const;
    float simulatedSeconds() const;
    void enter(Phase phase, float now);

    Runtime& runtime_;
    int level_;
    Phase phase_ = Phase::Loading;
    float phaseSince_ = 0;     // real seconds at the phase's start
    float phaseSimSince_ = 0;  // simulated seconds at the phase's start
    float start_ = 0;          // real seconds at the start
    int framesSeen_ = 0;
    std::vector<Leg> legs_;
    std::size_t leg_ = 0;
    RoadGraph graph_;
    std::vector<Ref<GameObject>> roadObjects_;  // by road point
    LevelGoals goals_;
    PathFollower follower_;
    AutopilotTraffic traffic_;
    CarWatch carWatch_;
    bool planned_ = false;
    AutopilotControls controls_;
    Ref<BikeCamera> camera_;
    Ref<BikeControl> bike_;
    mutable Ref<GamePlayUIController> screen_;
    mutable Ref<GameController> results_;
    BikeGeometry geometry_;
    int coinsAtStart_ = 0;
    float rideStart_ = -1;     // simulated seconds when the objective was dismissed
    float slowSince_ = -1;     // simulated seconds since the bike stopped moving while it should
    float reverseUntil_ = -1;  // simulated seconds of backing out of a jam
    float recoverUntil_ = -1;  // simulated seconds of waiting after a reset
    float lastSteer_ = 0;
    const GameObject* heldBy_ = nullptr;  // the car holding the bike up (only compared)
    float heldSince_ = 0;
    bool tapped_ = false;
    bool skipped_ = false;
    bool inZone_ = false;
    bool reportedNoClose_ = false;
    float lastTapAt_ = -10;  // real seconds
    bool sawFull_ = false;
    float lastBattery_ = -1;
    float batteryRoseAt_ = -1;
    bool standingReported_ = false;
    float resultSeenAt_ = -1;  // real seconds when a result panel showed
    bool trace_ = false;
    bool finished_ = false;
    bool won_ = false;
    std::string line_;
};
