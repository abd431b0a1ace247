#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class MeshRenderer;

// On every spawned car and pedestrian: removes its object once it is farther than clearDistance from
// the player and no camera sees it, and gives its slot back to the manager's count.
class DestroyGameObject : public Behaviour {
public:
    float clearDistance = 150;  // metres from the player
    Ref<GameObject> myRoot;     // the object to destroy
    Ref<MeshRenderer> myBody;   // the renderer whose visibility is tested
    bool human = false;
    bool vehicle = false;

    void describe(Fields& f) override;
    void update() override;

private:
    bool seenDrawn_ = false;  // a frame was drawn since it started, so myBody's visibility is known
};
