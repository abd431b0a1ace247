#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace road_names {

// The number a waypoint's name holds ("1", "27"), or nothing when the name is not a plain decimal
// whole number (letters, signs, spaces, empty, too large).
std::optional<int> waypointNumber(std::string_view name);

}  // namespace road_names
