#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Node;

// A path of the road network: its children, in child order, are its waypoints "1".."N".
class VehiclePath : public Behaviour {
public:
    Color pathColor{1.0f, 0.5f, 0.0f, 1.0f};
    Ref<Node> nodeComponent;    // scratch value of the authoring pass
    Ref<GameObject> firstNode;  // the first child, found at start

    void describe(Fields& f) override;
    // The path takes the road kind of the junction exit it starts at (set by the junctions' wake-up).
    void start() override;
};
