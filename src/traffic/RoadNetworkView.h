#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "traffic/TrafficMode.h"

class Scene;
class WorldCanvas;

// The developer overlay's view of the road network (F3, then F4): paths as lines in their colour,
// waypoints in theirs with their width, light-governed waypoints ringed in their traffic colour,
// junctions with their exits, and the level's trigger volumes (layer "Volume"). One per scene is
// enough; it draws the whole scene.
class RoadNetworkView : public Behaviour {
public:
    static constexpr float kViewDistance = 400.0f;  // metres from the camera; farther is left out

    static Color trafficColor(TrafficMode mode);
    // Draws the scene's network and volumes into the canvas.
    static void draw(const Scene& scene, WorldCanvas& canvas);

    void onOverlay() override;
};
