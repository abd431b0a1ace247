/*
 * Turns a waypoint's name into its number, accepting digits alone.
 */
#include "traffic/RoadNames.h"

#include <charconv>

namespace road_names {

std::optional<int> waypointNumber(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // from_chars would read "-5" as a number, so signs are turned away first.
    for (char c : name)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return value;
}

}  // namespace road_names
