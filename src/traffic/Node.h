#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "traffic/TrafficMode.h"

#include <string>

// A waypoint of the road network. The links, names and flags are written by the authoring pass
// (vantrel-author link-paths) and stored with the scene; `nodeState` and `mode` are derived at start.
class Node : public Behaviour {
public:
    Ref<GameObject> previousNode;  // previous waypoint, or the junction before the path's first one
    Ref<GameObject> nextNode;      // next waypoint, or the junction after the path's last one
    float widthDistance = 5.0f;    // metres: half-width of the band cars choose their offset in
    Color nodeColor{0, 1, 0, 1};   // the developer view's colour; the authoring pass copies the path's
    TrafficMode trafficMode = TrafficMode::Go;
    std::string nodeState;        // "NextPoint" or "PreviousPoint", derived at wake-up
    std::string mode = "OneWay";  // "TwoWay", "OnWay", or "OneWay" for a path that starts at no exit
    std::string parentPath;       // name of the path object, for error lines
    bool firistNode = false;
    bool lastNode = false;     // only on a path of more than one waypoint
    bool trafficNode = false;  // a junction's light cycle governs this waypoint

    void describe(Fields& f) override;
    void awake() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    void makeOwnColliderTrigger();
};
