#pragma once

#include "level/LevelPlayScene.h"
#include "platform/core/Math.h"
#include "platform/nav/NavMeshTypes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class AICharacterControl;
class NavMeshAgent;
class ThirdPersonCharacter;

// Pedestrian scenes: a walking surface baked from quads, the ground under it, the results
// controller, and pedestrians built like the game's (without the model, which these tests do not
// need). Layers as in the city: "Player" 8, "Human" 13.
namespace people_test {

using nlohmann::json;

// A flat square of side `size` metres centred on (0, y, 0), one area.
NavSource flatSquare(float size, float y = 0, std::uint8_t area = 1);

// A walker: kinematic body, capsule, agent at walking speed, controller and motor (footsteps from
// the game's sounds), sound source. `motorFields` are added to the motor's.
json pedestrian(const std::string& id, const Vec3& at, json motorFields = json::object());
// A static box whose top is at `y`, `size` metres square.
json ground(float size, float y = 0);
// A free body (no gravity) of about a bike's size, moving at `velocity`, tagged `tag`.
json rider(const std::string& id, const Vec3& at, const Vec3& velocity, const std::string& tag = "Player");

class PeopleWorld {
public:
    // Bakes the surface first, so that agents find it when they join.
    explicit PeopleWorld(const NavSource& surface, float frameTime = 0.02f);
    void load(std::vector<json> objects);  // the results controller is added

    AICharacterControl* controller(const std::string& id) const;
    ThirdPersonCharacter& motor(const std::string& id) const;
    NavMeshAgent* agent(const std::string& id) const;
    Vec3 position(const std::string& id) const;
    int failLines() const;

    level_test::LevelPlay play;
    LogCapture log;
};

}  // namespace people_test
