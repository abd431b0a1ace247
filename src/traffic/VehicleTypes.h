#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Who drives a car; only AI cars drive themselves.
enum class VehicleStatus : std::int32_t { EmptyOff = 0, EmptyOn = 1, AI = 2, Player = 3 };

// Direction along the current path: Right drives along nextNode, Left along previousNode.
enum class WayMove : std::int32_t { Center = 1, Right = 2, Left = 3 };

inline const std::vector<std::string>& enumNames(VehicleStatus) {
    static const std::vector<std::string> names = {"EmptyOff", "EmptyOn", "AI", "Player"};
    return names;
}

// Indexed by value; index 0 names no direction.
inline const std::vector<std::string>& enumNames(WayMove) {
    static const std::vector<std::string> names = {"", "Center", "Right", "Left"};
    return names;
}
