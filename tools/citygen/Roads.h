#pragma once

#include "MeshBuilder.h"

#include <string>

// The roads of one quarter of the city (0 west / south, 1 east / north of the middle avenues).
struct RoadDistrict {
    std::string key;                       // "roads_sw" ...
    std::string name;                      // "Roads-SW" ...
    MeshBuilder road{"Road"};              // asphalt of segments and junction boxes (the collider)
    MeshBuilder markings{"LaneMarkings"};  // centre, lane and edge lines
    MeshBuilder stopLines{"StopLines"};
    MeshBuilder crossings{"Crossings"};  // zebra stripes
};

// Builds the district; adds its zebra crossings' areas (at road level) to `walkCrossings`.
RoadDistrict buildRoadDistrict(int qx, int qz, MeshBuilder& walkCrossings);
