#include "platform/render/Light.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LightFalloff, FullAtTheLampInverseSquareBeyondAndSmoothlyNothingAtRange) {
    EXPECT_FLOAT_EQ(Light::falloff(0, 3), 1);
    // Half a fifth of the range away (the fade has barely begun there).
    EXPECT_NEAR(Light::falloff(20, 100), 0.5, 0.005);
    // Beyond that, doubling the distance takes away more than two thirds of the light.
    EXPECT_GT(Light::falloff(40, 100) / Light::falloff(80, 100), 3);

    struct Case {
        float distance, range;
    };
    const Case dark[] = {{2.5f, 2.5f}, {3, 2.5f}, {1, 0}, {1, -1}};
    for (const Case& c : dark) {
        SCOPED_TRACE(testing::Message() << c.distance << " m, range " << c.range);
        EXPECT_EQ(Light::falloff(c.distance, c.range), 0);
    }
    // No step at the range: just inside it the light is already next to nothing.
    EXPECT_LT(Light::falloff(2.45f, 2.5f), 0.001f);
    float last = Light::falloff(0, 3);
    for (float d = 0.05f; d < 3; d += 0.05f) {
        const float v = Light::falloff(d, 3);
        EXPECT_LT(v, last) << d << " m";
        last = v;
    }
}
