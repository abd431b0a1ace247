#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class Node;

// Shows a waypoint's traffic state with three lamps; dark while the player is farther than 200 m
// from that waypoint.
class TrafficLight : public Behaviour {
public:
    static constexpr float kLampDistance = 200.0f;  // metres from the player

    Ref<GameObject> currentNode;  // the waypoint whose state it shows
    Ref<GameObject> redLight, yellowLight, greenLight;
    Ref<Node> nodeComponent;  // the Node of currentNode, found at start

    void describe(Fields& f) override;
    void start() override;
    void update() override;

private:
    static void show(const Ref<GameObject>& lamp, bool shown);
};
