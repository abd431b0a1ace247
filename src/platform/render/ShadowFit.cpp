#include "platform/render/ShadowFit.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

ShadowFit ShadowFit::around(const Mat4& cameraView, const Mat4& cameraProjection, const Vec3& sunDirection,
                            float distance, int resolution, float casterReach) {
    // The corners of the view volume, cut off at `distance` in front of the camera.
    const Mat4 toWorld = glm::inverse(cameraProjection * cameraView);
    auto unproject = [&toWorld](float x, float y, float z) {
        const Vec4 p = toWorld * Vec4(x, y, z, 1);
        return Vec3(p) / p.w;
    };
    auto depth = [&cameraView](const Vec3& p) { return -(cameraView * Vec4(p, 1)).z; };
    Vec3 nearCorner[4], farCorner[4];
    int i = 0;
    for (float y : {-1.0f, 1.0f})
        for (float x : {-1.0f, 1.0f}) {
            const Vec3 n = unproject(x, y, -1), f = unproject(x, y, 1);
            const float dn = depth(n), df = depth(f);
            const float t =
                df > dn ? std::clamp((std::min(distance, df) - dn) / (df - dn), 0.0f, 1.0f) : 1.0f;
            nearCorner[i] = n;
            farCorner[i] = n + (f - n) * t;
            ++i;
        }
    // The smallest sphere about the volume's axis holding every corner. It depends only on the
    // camera's lens, never on where it looks, so the box does not breathe as the camera turns.
    Vec3 nearMid(0), farMid(0);
    for (int k = 0; k < 4; ++k) {
        nearMid += nearCorner[k] * 0.25f;
        farMid += farCorner[k] * 0.25f;
    }
    float a = 0, b = 0;
    for (int k = 0; k < 4; ++k) {
        a = std::max(a, glm::length(nearCorner[k] - nearMid));
        b = std::max(b, glm::length(farCorner[k] - farMid));
    }
    const float d = glm::length(farMid - nearMid);
    const float along = d > 1e-6f ? std::clamp((d * d + b * b - a * a) / (2 * d), 0.0f, d) : 0.0f;
    const Vec3 centre = d > 1e-6f ? nearMid + (farMid - nearMid) * (along / d) : nearMid;
    float radius = 0;
    for (int k = 0; k < 4; ++k)
        radius = std::max({radius, glm::length(nearCorner[k] - centre), glm::length(farCorner[k] - centre)});
    // Rounded up to a sixteenth of a metre so rounding noise cannot change the texel size.
    radius = std::max(std::ceil(radius * 16) / 16, 0.0625f);

    ShadowFit fit;
    const Vec3 forward = glm::normalize(sunDirection);
    const Vec3 up = std::abs(forward.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Turned only, never moved with the camera: light space is fixed in the world, so snapping the
    // box to texels keeps every texel over the same patch of ground.
    fit.view = glm::lookAt(Vec3(0, 0, 0), forward, up);
    fit.radius = radius;
    fit.texelSize = 2 * radius / static_cast<float>(std::max(resolution, 1));
    const Vec3 c = Vec3(fit.view * Vec4(centre, 1));
    const float cx = std::round(c.x / fit.texelSize) * fit.texelSize;
    const float cy = std::round(c.y / fit.texelSize) * fit.texelSize;
    const float alongSun = -c.z;
    fit.projection = glm::ortho(cx - radius, cx + radius, cy - radius, cy + radius,
                                alongSun - radius - std::max(casterReach, 0.0f), alongSun + radius);
    return fit;
}
