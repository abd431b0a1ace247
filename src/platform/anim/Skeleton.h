#pragma once

#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct GltfModel;
class Mesh;

// One joint's local pose (relative to its parent joint).
struct JointPose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
};

// A pose of every joint of a skeleton, in the skeleton's joint order.
using Pose = std::vector<JointPose>;

// The joints of a skin: names (the bone objects carry them), parents (-1 for a root; a parent always
// comes before its children), the rest pose and the inverse bind matrices.
struct Skeleton {
    std::vector<std::string> names;
    std::vector<int> parents;
    Pose rest;
    std::vector<Mat4> inverseBind;

    int size() const { return static_cast<int>(names.size()); }
    // -1 when no joint has that name.
    int find(const std::string& name) const;
};

// A clip sampled per joint: key times and values for position, rotation and scale. A joint the clip
// does not animate keeps the pose it is blended over (the rest pose when sampled alone).
struct SkeletalClip {
    struct Track {
        int joint = -1;
        std::vector<float> positionTimes, rotationTimes, scaleTimes;
        std::vector<Vec3> positions;
        std::vector<Quat> rotations;
        std::vector<Vec3> scales;
        bool step = false;  // hold each key until the next instead of interpolating
    };
    std::string name;
    float duration = 0;  // seconds, the last key time
    std::vector<Track> tracks;

    // Writes the clip at `time` (seconds, already wrapped or clamped by the caller) into `pose`, which
    // must hold one entry per joint; joints without a track are left as they are.
    void sample(float time, Pose& pose) const;
};

// A skinned character model read from a glTF file: the skinned mesh (positions in the mesh's bind
// space with four joint indices and weights per vertex), its skeleton and its clips by name.
struct SkinnedModel {
    std::shared_ptr<const Mesh> mesh;
    // Per vertex, matching mesh->vertices(): joint indices into `skeleton` and their weights (sum 1).
    std::vector<std::array<std::uint16_t, 4>> joints;
    std::vector<Vec4> weights;
    Color baseColor = Color::white();
    bool vertexColor = false;
    Skeleton skeleton;
    // Per joint: how far from the joint the farthest vertex it moves lies (in the joint's own space),
    // so a box around the posed joints padded by these holds the posed mesh.
    std::vector<float> jointRadius;
    std::vector<SkeletalClip> clips;

    const SkeletalClip* findClip(const std::string& name) const;

    // The first skinned mesh node of the model with its skin and every animation of the file.
    // Null with `error` when the model has no skin, or a skin, mesh or clip is unusable.
    static std::shared_ptr<const SkinnedModel> build(const GltfModel& model, std::string& error);
    // Reads and builds a file once per run and shares it (like ModelMesh::load); null with `error`
    // naming the file when it cannot be had.
    static std::shared_ptr<const SkinnedModel> load(const std::filesystem::path& file, std::string& error);
};
