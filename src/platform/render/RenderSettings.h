#pragma once

#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/render/SkyMaterial.h"

// The scene-wide look: ambient light, one directional sun, fog and the sky. Read from a scene's
// "render" section; game code changes the sky and ambient colour during play.
struct RenderSettings {
    struct Sun {
        Vec3 rotation{50, -30, 0};  // Euler degrees; the light travels along the rotated +z axis
        Color color{1.0f, 0.96f, 0.88f, 1};
        float intensity = 1.0f;
        Vec3 direction() const { return math::fromEuler(rotation) * Vec3(0, 0, 1); }
        void describe(Fields& f) { f("rotation", rotation)("color", color)("intensity", intensity); }
    };
    struct Fog {
        bool enabled = false;
        Color color{0.7f, 0.8f, 0.9f, 1};
        float start = 50;  // metres from the camera
        float end = 300;
        void describe(Fields& f) { f("enabled", enabled)("color", color)("start", start)("end", end); }
    };

    // The sun's shadows, drawn into one depth map fitted around what the biggest view sees out to
    // `distance`; they fade out towards that distance.
    struct Shadows {
        bool enabled = false;
        float distance = 120;   // metres from the camera
        int resolution = 2048;  // texels along each side of the map
        float strength = 1;     // 0: no darkening, 1: the sun's light is fully blocked
        void describe(Fields& f) {
            f("enabled", enabled)("distance", distance, Limit::range(1, 2000))(
                "resolution", resolution, Limit::range(256, 8192))("strength", strength, Limit::range(0, 1));
        }
    };

    Color ambient{0.35f, 0.38f, 0.45f, 1};
    Sun sun;
    Fog fog;
    SkyMaterial sky;
    Shadows shadows;
    // How brightly materials marked `nightEmissive` (lit windows, lamp heads) glow: 0 by day, 1 at
    // night. Game code sets it when it switches the scene to night.
    float nightLights = 0;
    // How wet the surfaces of materials marked `wettable` are (rain): 0 dry, 1 soaked: darker, with
    // the sky and the lights shining in them.
    float wetness = 0;

    // The light a frame is drawn with: the sun and fog as the sky tints them.
    struct Light {
        Color sun;  // colour times intensity
        Color fog;
    };
    Light light() const {
        return {{sun.color.r * sun.intensity * sky.sunTint.r, sun.color.g * sun.intensity * sky.sunTint.g,
                 sun.color.b * sun.intensity * sky.sunTint.b, 1},
                {fog.color.r * sky.fogTint.r, fog.color.g * sky.fogTint.g, fog.color.b * sky.fogTint.b, 1}};
    }

    void describe(Fields& f) {
        f("ambient", ambient)("sun", sun)("fog", fog)("sky", sky)("shadows", shadows)(
            "nightLights", nightLights, Limit::range(0, 1))("wetness", wetness, Limit::range(0, 1));
    }
};
