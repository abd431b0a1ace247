#pragma once

#include "platform/core/Fields.h"
#include "platform/render/Material.h"

// A renderer's "material" field that notes whether the data gave one, so a model's own material is
// kept unless the scene sets another.
struct GivenMaterial {
    Material& value;
    bool& given;
};

template <>
struct FieldCodec<GivenMaterial> {
    static void read(const Json& j, GivenMaterial& v, FieldContext& c) {
        FieldCodec<Material>::read(j, v.value, c);
        v.given = true;
    }
    static Json write(const GivenMaterial& v, FieldContext& c) {
        return FieldCodec<Material>::write(v.value, c);
    }
};
