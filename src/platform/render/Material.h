#pragma once

#include "platform/core/Fields.h"
#include "platform/core/Math.h"

#include <string>

// How a surface is shaded: a colour (times an optional texture), light it gives off itself, and
// whether the vertex colours multiply it: opaque (`vertexColor`, one mesh holding facades of many
// colours) or with their alpha blended (`vertexAlpha`, as the skid marks need). A `nightEmissive`
// material gives off its emissive light only as far as the scene's night lights are on; a `wettable`
// one (roads, pavements) turns dark and shiny as far as the scene's wetness says.
struct Material {
    Color color = Color::white();
    std::string texture;  // image file under the content folder ("textures/road.png"); empty: none
    Color emissive = Color::black();
    bool vertexAlpha = false;  // vertex colours multiply the colour and the surface is alpha blended
    bool vertexColor = false;  // vertex colours (without their alpha) multiply the colour
    bool nightEmissive = false;
    bool wettable = false;

    bool transparent() const { return vertexAlpha || color.a < 1.0f; }
    bool operator==(const Material&) const = default;
    void describe(Fields& f) {
        f("color", color)("texture", texture)("emissive", emissive)("vertexAlpha", vertexAlpha)(
            "vertexColor", vertexColor)("nightEmissive", nightEmissive)("wettable", wettable);
    }
};
