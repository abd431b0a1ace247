#pragma once

#include "platform/core/Fields.h"
#include "platform/core/Math.h"

#include <string>
#include <vector>

// A procedural sky: a gradient from the ground through the horizon to the zenith, a sun disc, and
// stars at night. It also sets how its sun (or moon) lights the scene and how the fog looks against
// it, as tints of the scene's own sun and fog, so that changing the sky changes the whole look. Scene
// data names a kind and may change any colour of it.
struct SkyMaterial {
    enum class Kind { Day, Night };
    Kind kind = Kind::Day;
    Color zenith{0.24f, 0.48f, 0.86f, 1};
    Color horizon{0.72f, 0.84f, 0.96f, 1};
    Color ground{0.36f, 0.34f, 0.32f, 1};
    Color sunColor{1.0f, 0.95f, 0.8f, 1};
    float sunSize = 0.03f;           // radians of the disc's radius
    float stars = 0;                 // 0..1 density
    Color sunTint = Color::white();  // multiplies the scene's sun light (colour times intensity)
    Color fogTint = Color::white();  // multiplies the scene's fog colour

    static SkyMaterial day() { return {}; }
    static SkyMaterial night() {
        SkyMaterial s;
        s.kind = Kind::Night;
        s.zenith = {0.01f, 0.02f, 0.06f, 1};
        s.horizon = {0.07f, 0.09f, 0.16f, 1};
        s.ground = {0.03f, 0.03f, 0.04f, 1};
        s.sunColor = {0.8f, 0.85f, 1.0f, 1};  // the moon
        s.sunSize = 0.02f;
        s.stars = 0.6f;
        // Moonlight: a fraction of the sun, cooler; the fog fades into the dark horizon.
        s.sunTint = {0.08f, 0.095f, 0.14f, 1};
        s.fogTint = {0.1f, 0.12f, 0.19f, 1};
        return s;
    }
    bool operator==(const SkyMaterial&) const = default;
    void describe(Fields& f) {
        f("kind", kind)("zenith", zenith)("horizon", horizon)("ground", ground)("sunColor", sunColor)(
            "sunSize", sunSize)("stars", stars)("sunTint", sunTint)("fogTint", fogTint);
    }
};

inline const std::vector<std::string>& enumNames(SkyMaterial::Kind) {
    static const std::vector<std::string> names{"Day", "Night"};
    return names;
}

// A sky in data starts from its kind's look, so {"kind": "Night"} alone gives the night sky.
template <>
struct FieldCodec<SkyMaterial> {
    static void read(const Json& j, SkyMaterial& v, FieldContext& c) {
        if (!j.is_object()) c.fail("expected an object, got " + fields_detail::kindOf(j));
        SkyMaterial::Kind kind = SkyMaterial::Kind::Day;
        if (auto it = j.find("kind"); it != j.end()) {
            c.fieldPath.push_back("kind");
            FieldCodec<SkyMaterial::Kind>::read(*it, kind, c);
            c.fieldPath.pop_back();
        }
        v = kind == SkyMaterial::Kind::Night ? SkyMaterial::night() : SkyMaterial::day();
        fields_detail::readDescribed(j, v, c);
    }
    static Json write(const SkyMaterial& v, FieldContext& c) { return fields_detail::writeDescribed(v, c); }
};
