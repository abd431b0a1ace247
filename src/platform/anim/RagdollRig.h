#pragma once

#include "platform/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

// A ragdoll rig file ("*.rig.json"): per bone a body (mass, shape) and the joint to the body of the
// nearest rigged bone above it.
//   {"layer": "Ragdoll", "bones": [{"bone": "Hips", "mass": 12, "shape": "box", "size": [..],
//     "center": [..]}, {"bone": "Spine", "parent": "Hips", "mass": 10, "shape": "capsule",
//     "radius": .., "height": .., "direction": "y", "center": [..],
//     "joint": {"axis": [..], "swingAxis": [..], "lowTwist": -20, "highTwist": 20, "swing1": 10,
//               "swing2": 10}}, ..]}
struct RagdollRig {
    enum class Shape { Box, Capsule, Sphere };
    struct Joint {
        Vec3 axis{1, 0, 0};
        Vec3 swingAxis{0, 1, 0};
        float lowTwist = -20, highTwist = 70, swing1 = 40, swing2 = 40;  // degrees
    };
    struct Bone {
        std::string bone;
        std::string parent;  // empty for the root body
        float mass = 1;      // kg
        Shape shape = Shape::Box;
        Vec3 size{0.2f};  // box, metres
        float radius = 0.1f, height = 0.4f;
        int direction = 1;  // capsule axis: 0 x, 1 y, 2 z
        Vec3 center{0.0f};
        Joint joint;
    };
    std::string layer;  // empty: the bones keep their layer
    std::vector<Bone> bones;

    // Reads a rig; on a fault returns nothing and says what is wrong in `error`.
    static std::optional<RagdollRig> parse(const nlohmann::json& doc, std::string& error);
};
