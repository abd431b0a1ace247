#pragma once

#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Meshes, materials and nodes of a glTF 2.0 file (.glb or .gltf), as plain arrays the renderer, the
// colliders and the navigation bake turn into their own forms. Generated content (the city) is written
// in the same format, so a model made in a modelling program can replace any of it.
struct GltfMaterial {
    std::string name;
    Color baseColor = Color::white();
    Color emissive = Color::black();  // may exceed 1: glTF's factor times the "emissiveStrength" extra
    bool nightEmissive = false;       // extra {"nightEmissive": true}: gives light only at night
};

// Triangles only; every array but positions and indices may be empty. A model read from a file always
// has its indices (a primitive stored without them gets 0..n-1).
struct GltfPrimitive {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
    // Skinning: per vertex, four joint slots (indices into the skin's joint list) and their weights.
    // Both empty for a rigid primitive.
    std::vector<std::array<std::uint16_t, 4>> joints;
    std::vector<Vec4> weights;
    int material = -1;  // index into GltfModel::materials, -1: none
};

struct GltfMesh {
    std::string name;
    std::vector<GltfPrimitive> primitives;

    // Appends every primitive's positions (through `transform`) and triangles to one list.
    void appendTriangles(std::vector<Vec3>& vertices, std::vector<std::uint32_t>& indices,
                         const Mat4& transform = Mat4(1.0f)) const;
};

struct GltfNode {
    std::string name;
    int mesh = -1;
    int skin = -1;  // index into GltfModel::skins for a skinned mesh node
    Vec3 translation{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    std::vector<int> children;
};

// A skeleton: the nodes that act as joints and, per joint, the matrix from the mesh's space to the
// joint's space in the bind pose.
struct GltfSkin {
    std::string name;
    std::vector<int> joints;  // node indices
    std::vector<Mat4> inverseBindMatrices;  // one per joint (identity when the file has none)
    int skeleton = -1;                      // the root joint's node, -1 when the file names none
};

// One animated property of one node: key times (seconds, rising) and values (translation and scale
// use xyz, rotation is a quaternion stored x, y, z, w as in the file).
struct GltfChannel {
    enum class Path { Translation, Rotation, Scale };
    enum class Interpolation { Linear, Step };  // cubic-spline files are read as linear on their keys
    int node = -1;
    Path path = Path::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;
    std::vector<Vec4> values;
};

struct GltfAnimation {
    std::string name;
    std::vector<GltfChannel> channels;
};

struct GltfModel {
    std::vector<GltfMaterial> materials;
    std::vector<GltfMesh> meshes;
    std::vector<GltfNode> nodes;
    std::vector<GltfSkin> skins;
    std::vector<GltfAnimation> animations;
    // The scene's root nodes; when empty, every node that is nobody's child is a root.
    std::vector<int> roots;

    const GltfMesh* findMesh(const std::string& name) const;

    // Reads a .glb or .gltf. On failure returns null and sets `error`; never throws. Buffers that a
    // .gltf names by file must lie in the model's own folder; embedded images are ignored.
    static std::shared_ptr<const GltfModel> load(const std::filesystem::path& file, std::string& error);
    // Reads binary glTF from memory (no outside files).
    static std::shared_ptr<const GltfModel> parse(const std::vector<unsigned char>& bytes,
                                                  std::string& error);
    // Writes binary glTF: the node tree as given (or, when `nodes` is empty, one node per mesh), skins
    // and animations; false and `error` on failure.
    bool writeGlb(const std::filesystem::path& file, std::string& error) const;
    // The same bytes in memory.
    bool toGlb(std::vector<unsigned char>& out, std::string& error) const;
};
