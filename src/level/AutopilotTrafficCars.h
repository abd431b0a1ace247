#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class GameObject;
class Runtime;

// A traffic car (or a pedestrian, which the bike treats the same way but never rides on past) as
// the autopilot sees it: the footprint of its body on the ground and how it moves.
struct TrafficCar {
    const GameObject* object = nullptr;  // for telling cars apart; the recycler may take it any frame
    std::string name;
    Vec3 centre{0};  // world middle of the footprint
    Quat rotation{1, 0, 0, 0};
    Vec2 half{1.0f, 2.3f};   // metres across (its x) and along (its z)
    Vec3 velocity{0};        // m/s
    bool lightStop = false;  // the car stops for a light this step
    bool person = false;     // a pedestrian: the bike stops for it rather than ride on through

    // The footprint grown by `margin` metres on every side covers the ground point (x, z); `later`
    // seconds on, when the car keeps its velocity.
    bool covers(const Vec2& p, float margin, float later = 0) const;
};

// The traffic cars within `radius` metres of `at`, as the physics scene holds them: bodies on the
// Vehicle layer whose object (or an ancestor) is tagged "Vehicle" and carries an AIVehicle.
std::vector<TrafficCar> carsAround(Runtime& runtime, const Vec3& at, float radius);

// The walking pedestrians within `radius` metres of `at`: bodies on the Human layer whose object is
// tagged "Human" and still has its AICharacterControl (a knocked-down one can be passed through).
std::vector<TrafficCar> pedestriansAround(Runtime& runtime, const Vec3& at, float radius);

// The cars and pedestrians around the bike every frame without a physics query every frame: the
// query (against the whole city's geometry) runs every few calls, and in between the ones it found
// are read where they are now. They come into the radius tens of metres away, so a few frames late
// is soon enough.
class CarWatch {
public:
    static constexpr int kQueryEvery = 8;  // calls
    std::vector<TrafficCar> look(Runtime& runtime, const Vec3& at, float radius);

private:
    std::vector<Ref<GameObject>> cars_;
    int calls_ = 0;
};
