#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Template;

// The traffic manager, one per gameplay scene: the car and pedestrian templates, the limits and
// live counts, and the player every traffic distance is measured from. R reloads the scene; the
// status overlay shows the counts and the frame rate.
class AIContoller : public Behaviour {
public:
    static inline Ref<AIContoller> manager;  // the instance, set when it wakes

    bool showStatus = true;  // draw the status overlay and measure the frame rate
    int maxVehicles = 8;
    int maxHumans = 8;
    Ref<Component> vehicleCamera;  // set by the level author; traffic does not use it
    Ref<Component> playerCamera;   // a camera rig; the object it sits on is the player
    std::vector<std::shared_ptr<const Template>> vehiclesPrefabs;
    std::vector<std::shared_ptr<const Template>> humansPrefabs;
    int currentVehicles = 0;
    int currentHumans = 0;
    Ref<GameObject> player;  // taken from playerCamera at wake-up
    int frameCount = 0;
    float dt = 0;
    float fps = 0;
    float updateRate = 10;  // frame-rate measurements per second

    // The manager's player, or null when there is no manager or it has no player.
    static GameObject* playerObject();

    // The status overlay's three labels: the car and pedestrian counts and the frame rate.
    std::array<std::string, 3> statusLines() const;

    void describe(Fields& f) override;
    void awake() override;
    void update() override;
    void onOverlay() override;
};
