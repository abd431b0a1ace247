/*
 * Fills a mesh collider's triangle lists from code, inline scene data, a glTF mesh or an OBJ file.
 * Inline data and glTF meshes are taken in describe; the OBJ file waits until awake and is read
 * only if there are no vertices by then. Both loaders gather into local lists and pass them to
 * setMesh only on success, so a failed load leaves the lists as they were.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/model/GltfModel.h"
#include "platform/model/ModelCache.h"

#include <fstream>
#include <sstream>

namespace {

// Reads the positions and faces of a Wavefront OBJ file; polygons are fanned into triangles.
bool readObj(const std::filesystem::path& file, std::vector<Vec3>& vertices,
             std::vector<std::uint32_t>& triangles, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot open";
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "v") {
            Vec3 p;
            if (!(s >> p.x >> p.y >> p.z)) {
                error = "bad vertex on line " + std::to_string(lineNo);
                return false;
            }
            vertices.push_back(p);
        } else if (kind == "f") {
            std::vector<std::uint32_t> face;
            std::string item;
            while (s >> item) {
                // strtol stops at the first character that is not part of a number, so of an item
                // like 7/2/5 only the position index 7 is taken.
                const long index = std::strtol(item.c_str(), nullptr, 10);
                // Indices count from 1, negative ones back from the newest vertex: with 8 vertices
                // read, 3 becomes 2 and -1 becomes 7. Index 0 is refused, which also catches an
                // item with no leading number.
                const long resolved = index < 0 ? static_cast<long>(vertices.size()) + index : index - 1;
                if (index == 0 || resolved < 0 || resolved >= static_cast<long>(vertices.size())) {
                    error = "bad face index on line " + std::to_string(lineNo);
                    return false;
                }
                face.push_back(static_cast<std::uint32_t>(resolved));
            }
            // A face resolved to 0 1 2 3 gives the triangles 0 1 2 and 0 2 3; a face with fewer
            // than three corners gives none.
            for (std::size_t i = 2; i < face.size(); ++i)
                triangles.insert(triangles.end(), {face[0], face[i - 1], face[i]});
        }
    }
    return true;
}

}  // namespace

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    shapeChanged();
}

void MeshCollider::describe(Fields& f) {
    Collider::describe(f);
    const std::string oldModel = model_, oldModelMesh = modelMesh_;
    f("mesh", mesh_)("model", model_)("modelMesh", modelMesh_)("vertices", vertices_)("triangles",
                                                                                      triangles_);
    if (f.mode() != Fields::Mode::Read || model_.empty()) return;
    // Reading the same model and mesh names again keeps the triangles already there instead of
    // fetching the model again.
    if (model_ == oldModel && modelMesh_ == oldModelMesh && !vertices_.empty()) return;
    FieldContext& c = f.context();
    std::string error;
    const auto model = loadModelCached(c.runtime().assets().root() / model_, error);
    const GltfMesh* mesh = nullptr;
    if (model) {
        mesh = modelMesh_.empty() ? (model->meshes.empty() ? nullptr : &model->meshes.front())
                                  : model->findMesh(modelMesh_);
        if (!mesh)
            error =
                modelMesh_.empty() ? "the file holds no mesh" : "the file has no mesh \"" + modelMesh_ + "\"";
    }
    if (!mesh) {
        Log::error("{}: field '{}': cannot collide with \"{}\": {}", c.location(),
                   model ? "modelMesh" : "model", model_, error);
        return;
    }
    std::vector<Vec3> v;
    std::vector<std::uint32_t> t;
    mesh->appendTriangles(v, t);
    setMesh(std::move(v), std::move(t));
}

void MeshCollider::awake() {
    if (mesh_.empty() || !vertices_.empty()) return;
    const auto file = runtime().assets().root() / mesh_;
    std::string error;
    std::vector<Vec3> v;
    std::vector<std::uint32_t> t;
    if (!readObj(file, v, t, error)) {
        Log::error("{}: MeshCollider mesh \"{}\": {}", gameObject().name(), mesh_, error);
        return;
    }
    setMesh(std::move(v), std::move(t));
}
