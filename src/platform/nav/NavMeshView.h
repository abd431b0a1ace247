#pragma once

#include "platform/core/Behaviour.h"

// The developer overlay's view of the walking surface (F3, then F4): the edges of its triangles near
// the camera, walkways in cyan and crossings in white.
class NavMeshView : public Behaviour {
public:
    static constexpr float kViewDistance = 120.0f;  // metres from the camera; farther is left out

    void onOverlay() override;
};
