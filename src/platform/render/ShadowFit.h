#pragma once

#include "platform/core/Math.h"

// The sun's view for a shadow map: an orthographic box along the sun's direction around the part of
// a camera's view volume nearer than a shadow distance. The box keeps its size while the camera
// turns and moves in whole texels while it travels, so shadow edges stay put instead of shimmering.
struct ShadowFit {
    Mat4 view{1};
    Mat4 projection{1};
    float texelSize = 0;  // metres a shadow-map texel spans
    float radius = 0;     // metres: half the box's side

    Mat4 viewProjection() const { return projection * view; }

    // `casterReach`: metres beyond the fitted volume, towards the sun, from which things still cast
    // into it (tall buildings behind the camera).
    static ShadowFit around(const Mat4& cameraView, const Mat4& cameraProjection, const Vec3& sunDirection,
                            float distance, int resolution, float casterReach);
};
