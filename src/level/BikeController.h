#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

// Puts the chosen bike on the level's spawn point and points the bike camera at it; the five bikes
// wait inactive in the scene.
class BikeController : public Behaviour {
public:
    std::vector<Ref<GameObject>> bikes;             // one per bike index 0..4
    std::vector<Ref<GameObject>> Pelvis;            // the rider's pelvis of each bike, same index
    Ref<Transform> MyCamera;                        // not used
    std::vector<Ref<Transform>> PlayerSpawnPoints;  // the bike's start pose per level index

    void describe(Fields& f) override;
    // Before any start-up reads the bike index: one the player cannot ride becomes the first bike.
    void awake() override;
    void start() override;
};
