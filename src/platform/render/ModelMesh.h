#pragma once

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <filesystem>
#include <memory>
#include <string>

struct GltfMesh;
struct GltfModel;

// A glTF mesh as one drawable mesh: its primitives merged (positions, normals — made smooth where the
// file has none —, texture coordinates, vertex colours) with the first primitive's material.
struct ModelMesh {
    std::shared_ptr<const Mesh> mesh;
    Material material;  // vertexColor set when the mesh carries vertex colours

    static ModelMesh build(const GltfModel& model, const GltfMesh& mesh);
    struct Loaded {
        std::shared_ptr<const ModelMesh> mesh;  // null when it cannot be had
        std::string error;                      // why not
        bool fileRead = false;                  // false: the file is the problem, true: the mesh name
    };
    // The named mesh of a model file (`meshName` empty: its first mesh), built once per file and mesh
    // and shared by every caller for the rest of the run, so a scene reload reads and uploads nothing
    // again.
    static Loaded load(const std::filesystem::path& file, const std::string& meshName);
};
