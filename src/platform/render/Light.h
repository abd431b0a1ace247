#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"

// A local light (brake lights, head lights, lamps) that lights surfaces within `range` of it. A spot
// shines along its object's +z axis.
class Light : public Component {
public:
    enum class Type { Point, Spot };
    Type type = Type::Point;
    Color color = Color::white();
    float intensity = 1;   // multiplies the colour; 0 gives no light
    float range = 10;      // metres
    float spotAngle = 60;  // full cone, degrees

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
};

inline const std::vector<std::string>& enumNames(Light::Type) {
    static const std::vector<std::string> names{"Point", "Spot"};
    return names;
}
