#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"

// A local light (brake lights, head lights, lamps). It has its full intensity at the lamp, half of it a
// fifth of `range` away, falls off with the square of the distance beyond that and is faded smoothly
// to nothing at `range`: a lamp's range is how far it reaches, so a brake light's is about a metre. A
// spot shines along its object's +z axis.
class Light : public Component {
public:
    enum class Type { Point, Spot };
    Type type = Type::Point;
    Color color = Color::white();
    float intensity = 1;   // multiplies the colour at the lamp; 0 gives no light
    float range = 10;      // metres; nothing is lit beyond it
    float spotAngle = 60;  // full cone, degrees
    // A street lamp: shines only as much as the scene's night lights are on (none by day).
    bool nightOnly = false;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    // Share of `intensity` that reaches `distance` metres (1 at the lamp, 0 from `range` on). The lit
    // shader does the same.
    static float falloff(float distance, float range);
};

inline const std::vector<std::string>& enumNames(Light::Type) {
    static const std::vector<std::string> names{"Point", "Spot"};
    return names;
}
