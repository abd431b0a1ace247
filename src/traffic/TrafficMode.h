#pragma once

#include "platform/core/Fields.h"

#include <cstdint>
#include <string>
#include <vector>

// Traffic state of a waypoint, switched by a junction's light cycle. There is no value 0.
enum class TrafficMode : std::int32_t { Go = 1, Wait = 2, Stop = 3 };

// Indexed by value; index 0 names no state.
inline const std::vector<std::string>& enumNames(TrafficMode) {
    static const std::vector<std::string> names = {"", "Go", "Wait", "Stop"};
    return names;
}

// Scene data writes the state by name ("Go", "Wait", "Stop") or as its number 1..3; anything else,
// 0 included, is a bad file rather than a state no light could show.
template <>
struct FieldCodec<TrafficMode> {
    static void read(const Json& j, TrafficMode& v, FieldContext& c) {
        if (j.is_string()) {
            const std::string& text = j.get_ref<const std::string&>();
            const auto& names = enumNames(TrafficMode{});
            for (std::size_t i = 1; i < names.size(); ++i) {
                if (names[i] == text) {
                    v = static_cast<TrafficMode>(i);
                    return;
                }
            }
            c.fail("unknown traffic mode \"" + text + "\" (Go, Wait or Stop)");
        }
        std::int32_t raw = 0;
        FieldCodec<std::int32_t>::read(j, raw, c);
        if (raw < 1 || raw > 3) c.fail("a traffic mode is 1 (Go), 2 (Wait) or 3 (Stop)");
        v = static_cast<TrafficMode>(raw);
    }
    static Json write(const TrafficMode& v, FieldContext&) {
        const auto i = static_cast<std::size_t>(v);
        const auto& names = enumNames(TrafficMode{});
        if (i >= 1 && i < names.size()) return names[i];
        return static_cast<std::int32_t>(v);
    }
};
