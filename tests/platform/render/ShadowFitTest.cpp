#include "platform/render/ShadowFit.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

constexpr float kDistance = 120;
constexpr int kResolution = 2048;
const Vec3 kSun = glm::normalize(Vec3(0.3f, -0.8f, 0.5f));

struct Eye {
    Vec3 position;
    Vec3 forward;
};

Mat4 viewOf(const Eye& e) { return glm::lookAt(e.position, e.position + e.forward, Vec3(0, 1, 0)); }
const Mat4 kLens = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 500.0f);

ShadowFit fit(const Eye& e) { return ShadowFit::around(viewOf(e), kLens, kSun, kDistance, kResolution, 100); }

// Where a world point lands on the map, in texels.
Vec2 texelOf(const ShadowFit& f, const Vec3& p) {
    const Vec4 c = f.viewProjection() * Vec4(p, 1);
    return (Vec2(c) / c.w * 0.5f + 0.5f) * static_cast<float>(kResolution);
}

}  // namespace

TEST(ShadowFit, HoldsTheViewOutToTheShadowDistanceWhereverTheCameraLooks) {
    const Eye eyes[] = {{{0, 2, 0}, {0, 0, 1}},
                        {{50, 1.5f, -20}, glm::normalize(Vec3(1, -0.2f, 0.3f))},
                        {{-300, 40, 300}, glm::normalize(Vec3(0.1f, -1, 0))},
                        {{10, 3, 10}, glm::normalize(Vec3(-1, 0.4f, -1))}};
    for (const Eye& e : eyes) {
        SCOPED_TRACE(testing::Message()
                     << "eye at " << e.position.x << ", " << e.position.y << ", " << e.position.z);
        const ShadowFit f = fit(e);
        const Mat4 toWorld = glm::inverse(kLens * viewOf(e));
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f}) {
                const Vec4 n = toWorld * Vec4(x, y, -1, 1), far = toWorld * Vec4(x, y, 1, 1);
                const Vec3 nearPoint = Vec3(n) / n.w, ray = glm::normalize(Vec3(far) / far.w - nearPoint);
                // The point of that corner ray at the shadow distance in front of the camera.
                const float along = (kDistance - 0.3f) / glm::dot(ray, e.forward);
                for (const Vec3& p : {nearPoint, nearPoint + ray * along}) {
                    const Vec4 c = f.viewProjection() * Vec4(p, 1);
                    EXPECT_LE(std::abs(c.x), 1.0f);
                    EXPECT_LE(std::abs(c.y), 1.0f);
                    EXPECT_LE(std::abs(c.z), 1.0f);
                }
            }
        // A caster 80 m up-sun of the camera still draws into the map.
        const Vec4 c = f.viewProjection() * Vec4(e.position - kSun * 80.0f, 1);
        EXPECT_GE(c.z, -1.0f);
    }
}

TEST(ShadowFit, TurningKeepsTheTexelSizeAndMovingKeepsTheTexelGrid) {
    const ShadowFit ahead = fit({{0, 2, 0}, {0, 0, 1}});
    const ShadowFit turned = fit({{0, 2, 0}, glm::normalize(Vec3(0.7f, -0.3f, -0.6f))});
    EXPECT_FLOAT_EQ(turned.texelSize, ahead.texelSize);
    EXPECT_GT(ahead.texelSize, 0);
    EXPECT_LT(ahead.texelSize, 0.2f);  // 120 m of view in 2048 texels

    // Riding on by a fraction of a texel at a time, a point on the ground stays on the same spot of
    // its texel: the map moves in whole texels.
    const Vec3 ground(13.37f, 0, 42.1f);
    const Vec2 first = texelOf(ahead, ground);
    for (float step : {0.013f, 0.05f, 0.31f, 1.7f, 23.9f}) {
        SCOPED_TRACE(testing::Message() << "moved " << step << " m");
        const Vec2 moved = texelOf(fit({{step, 2, step * 0.5f}, {0, 0, 1}}), ground);
        const Vec2 shift = moved - first;
        EXPECT_NEAR(shift.x, std::round(shift.x), 0.02f);
        EXPECT_NEAR(shift.y, std::round(shift.y), 0.02f);
    }
}
