#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

// The traffic manager, one per gameplay scene. For now it only holds the player every traffic
// distance is measured from.
class AIContoller : public Behaviour {
public:
    static inline Ref<AIContoller> manager;  // the instance, set when it wakes

    Ref<Component> playerCamera;  // a camera rig; the object it sits on is the player
    Ref<GameObject> player;       // taken from playerCamera at wake-up

    // The manager's player, or null when there is no manager or it has no player.
    static GameObject* playerObject();

    void describe(Fields& f) override;
    void awake() override;
};
