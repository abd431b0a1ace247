#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class GameObject;

// The splash scene: shows its picture, then moves on to the main menu.
class splashs : public Behaviour {
public:
    static constexpr float kSeconds = 3.0f;  // how long the splash stays up

    Ref<GameObject> splash;  // the splash picture

    void describe(Fields& f) override;
    void start() override;

    // Loads "MainMenu" (one scene at a time).
    void wait();
};
