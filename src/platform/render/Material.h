#pragma once

#include "platform/core/Fields.h"
#include "platform/core/Math.h"

#include <string>

// How a surface is shaded: a colour (times an optional texture), light it gives off itself, and
// whether the vertex colours (with their alpha) multiply it, as the skid marks need.
struct Material {
    Color color = Color::white();
    std::string texture;  // image file under the content folder ("textures/road.png"); empty: none
    Color emissive = Color::black();
    bool vertexAlpha = false;  // vertex colours multiply the colour and the surface is alpha blended

    bool transparent() const { return vertexAlpha || color.a < 1.0f; }
    bool operator==(const Material&) const = default;
    void describe(Fields& f) {
        f("color", color)("texture", texture)("emissive", emissive)("vertexAlpha", vertexAlpha);
    }
};
