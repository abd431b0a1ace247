#pragma once

#include "level/AutopilotDriver.h"
#include "level/AutopilotTrafficCars.h"
#include "traffic/TrafficMode.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

// A junction entry on the ride, where a light that is not Go holds the bike.
struct LightStop {
    float at = 0;          // metres along the path of the entry waypoint
    std::string junction;  // its name, for the log
    std::function<TrafficMode()> light;
};

// What the level leaves the rider for waiting: seconds of clock and of battery beyond the riding still
// to do.
struct RideBudget {
    static constexpr float kNone = std::numeric_limits<float>::infinity();
    float clockLeft = kNone;    // on the level's countdown; none when it does not run down
    float batteryLeft = kNone;  // of battery at its drain
    float toRefill = kNone;     // riding to the next charger or garage, where the battery fills again
    float toEnd = 0;            // riding and standing still to do in all
    float spare() const;
};

// What traffic allows the bike this frame.
struct TrafficCall {
    enum class Kind { Free, Car, Crossing, Light };
    Kind kind = Kind::Free;
    float speed = std::numeric_limits<float>::infinity();  // m/s the bike may ride at
    const GameObject* car = nullptr;                       // the car it comes from (not to be followed)
};

// A stretch of the ride along one road between two junctions (metres along the path), where the bike
// may pass a car: on a two-way road over to the waypoint line, on a one-way road on either side.
struct RoadStretch {
    float from = 0, to = 0;
    bool twoWay = false;
};

// Rides with traffic along a planned path: keeps behind a car in the bike's lane (and passes one that
// stands or crawls there when the way beside it is clear), gives way to a car about to cross its way,
// and waits at a junction entry whose light is not Go while the level's clock and battery leave the
// time (otherwise, or when the light changes too close to stop, it rides on and says so).
class AutopilotTraffic {
public:
    float braking = 4.5f;      // m/s² the bike slows down with for traffic
    float hardBraking = 7.0f;  // m/s² past which a stop is out of reach and the bike rides on
    float bikeFront = 1.1f;    // metres from the bike's origin to its front, and to its back
    float bikeBack = 1.1f;
    float clearance = 1.1f;    // metres from the path to a car's side that the bike needs
    float standoff = 2.0f;     // metres kept to a car ahead at a stop...
    float followGap = 0.8f;    // ...and seconds more per m/s it rides at
    float lookAhead = 45;      // metres of the path watched
    float horizon = 3;         // seconds a moving car is followed ahead
    float setOff = 2.5f;       // m/s the bike is taken to move at from a stop, for crossing cars
    float lightReserve = 8;    // seconds of spare the bike keeps before it waits at a light
    float laneOffset = 3.25f;  // metres the ride keeps right of a two-way road's line
    float slowCar = 6;         // m/s below which a car ahead is passed
    float passRoom = 2.6f;     // metres from a passed car's middle to the bike, sideways
    float oneWayHalf = 3.6f;   // metres either side of a one-way road's line the bike may ride

    // A car that stood in the bike's way for long is kept `waryStandoff` metres off from then on: it
    // may be waiting to back up, and it cannot while the bike stands in its rear ray's reach.
    float waryStandoff = 7.5f;
    void keepWellBehind(const GameObject* car);

    // A new ride: its junction entries and its stretches of road, in riding order.
    void setRide(std::vector<LightStop> stops, std::vector<RoadStretch> roads);
    // Metres right of the path (negative: left) the bike should ride at now, to pass a car.
    float sideShift() const { return shift_; }
    // The last look found a light ahead that the bike stops for.
    bool waitingAtLight() const { return atLight_; }
    // The bike `speed` m/s along `path`, the cars around it, and what the level leaves to wait.
    TrafficCall look(const PathFollower& path, float speed, const std::vector<TrafficCar>& cars,
                     float spareSeconds);

    int lightsWaited() const { return waited_; }  // entries the bike stood still at
    int lightsRidden() const { return ridden_; }  // entries passed while not Go
    int carsYielded() const { return yielded_; }
    int carsPassed() const { return passed_; }
    int carsTouched() const { return touched_; }  // cars whose body came over the bike's place

private:
    struct Light {
        LightStop stop;
        bool passed = false;
        bool waiting = false;  // the bike is stopping for it
        bool held = false;     // it has stood still for it
        bool through = false;  // decided to ride on while it is not Go
    };
    struct Sample {
        float s;
        Vec2 p;
    };
    using Samples = std::vector<Sample>;
    // Points of the path ahead of the bike, `shift` metres to the right of it.
    Samples sample(const PathFollower& path, float shift, float from, float to) const;
    TrafficCall ahead(const TrafficCar& car, const Samples& way, float s0, const PathFollower& path) const;
    TrafficCall crossing(const TrafficCar& car, const Samples& way, float s0, const PathFollower& path,
                         float speed) const;
    TrafficCall worst(const std::vector<TrafficCar>& cars, const Samples& way, float s0,
                      const PathFollower& path, float speed, const GameObject* except) const;
    TrafficCall lights(float s0, float speed, float spareSeconds);
    // Starts, keeps or ends a pass of the car that holds the bike back.
    void pass(const TrafficCall& call, const std::vector<TrafficCar>& cars, const PathFollower& path,
              float speed);
    const RoadStretch* stretchAt(float s) const;
    void report(const TrafficCall& call, const std::vector<TrafficCar>& cars);
    // Counts the cars that come over the bike's place (a touch, or a crash).
    void touch(const std::vector<TrafficCar>& cars, const Samples& way);

    std::vector<Light> lights_;
    std::vector<RoadStretch> roads_;
    const GameObject* passing_ = nullptr;  // the car being passed (only compared)
    float shift_ = 0;
    bool atLight_ = false;
    bool held_ = false;  // the last call held the bike for a car
    std::vector<const GameObject*> touching_;
    std::vector<const GameObject*> wary_;  // cars kept waryStandoff off (only compared)
    int waited_ = 0, ridden_ = 0, yielded_ = 0, passed_ = 0, touched_ = 0;
};
