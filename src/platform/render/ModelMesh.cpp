/*
 * Turns a mesh of a glTF file into a single drawable mesh with one material, and keeps the result
 * for later callers. load() gets the parsed file, picks the mesh by name or takes the first, and
 * calls build() only if that file and mesh have no entry yet. Failures come back as an error text
 * and make no entry in the table.
 */
#include "platform/render/ModelMesh.h"

#include "platform/model/GltfModel.h"
#include "platform/model/ModelCache.h"

#include <map>
#include <mutex>

ModelMesh ModelMesh::build(const GltfModel& model, const GltfMesh& source) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    std::vector<std::uint32_t> triangles;
    bool anyUv = false, anyColor = false;
    // Looked up over all primitives first: the merged arrays must be empty or match the vertex
    // count, so one primitive with colours obliges the others to supply some too.
    for (const GltfPrimitive& p : source.primitives) {
        anyUv = anyUv || !p.uv.empty();
        anyColor = anyColor || !p.colors.empty();
    }
    for (const GltfPrimitive& p : source.primitives) {
        // Each primitive's indices start at 0, so they are shifted by the vertices already merged.
        // After a first primitive of 4 vertices, index 0 of the second becomes 4.
        const auto base = static_cast<std::uint32_t>(positions.size());
        const std::size_t count = p.positions.size();
        const std::vector<std::uint32_t>& indices = p.indices;
        std::vector<Vec3> own = p.normals;
        // Covers missing normals and a count that doesn't match. They are computed from this
        // primitive alone, so shading isn't smoothed across the border to another.
        if (own.size() != count) {
            Mesh part;
            part.setVertices(p.positions);
            part.setTriangles(indices);
            part.recalculateNormals();
            own = part.normals();
        }
        positions.insert(positions.end(), p.positions.begin(), p.positions.end());
        normals.insert(normals.end(), own.begin(), own.end());
        if (anyUv) {
            if (p.uv.size() == count)
                uv.insert(uv.end(), p.uv.begin(), p.uv.end());
            else
                uv.insert(uv.end(), count, Vec2(0, 0));
        }
        if (anyColor) {
            if (p.colors.size() == count)
                colors.insert(colors.end(), p.colors.begin(), p.colors.end());
            else
                colors.insert(colors.end(), count, Color::white());
        }
        for (std::uint32_t i : indices) triangles.push_back(base + i);
    }
    auto mesh = std::make_shared<Mesh>(source.name);
    mesh->setVertices(std::move(positions));
    mesh->setNormals(std::move(normals));
    mesh->setUv(std::move(uv));
    mesh->setColors(std::move(colors));
    mesh->setTriangles(std::move(triangles));

    ModelMesh out;
    out.mesh = std::move(mesh);
    // With no primitives, or an index outside the model's list, the default material stays.
    const int m = source.primitives.empty() ? -1 : source.primitives.front().material;
    if (m >= 0 && static_cast<std::size_t>(m) < model.materials.size()) {
        const GltfMaterial& g = model.materials[static_cast<std::size_t>(m)];
        out.material.color = g.baseColor;
        out.material.emissive = g.emissive;
        out.material.nightEmissive = g.nightEmissive;
    }
    // Colours stored in the mesh have no effect on the material unless this flag is set.
    out.material.vertexColor = anyColor;
    return out;
}

ModelMesh::Loaded ModelMesh::load(const std::filesystem::path& file, const std::string& meshName) {
    static std::mutex mutex;
    // By file and mesh index, so naming a mesh and leaving the name out for the first one share.
    static std::map<std::pair<std::string, std::size_t>, std::shared_ptr<const ModelMesh>> built;
    std::error_code ec;
    // One spelling per file: "models/../car.glb" and "car.glb" in the same folder get the same
    // key.
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec).lexically_normal();
    Loaded out;
    const std::shared_ptr<const GltfModel> model = loadModelCached(absolute, out.error);
    if (!model) return out;
    // Set only once the model is there, so an error after this point concerns the mesh name or the
    // file's lack of meshes.
    out.fileRead = true;
    const GltfMesh* mesh = nullptr;
    if (meshName.empty())
        mesh = model->meshes.empty() ? nullptr : &model->meshes.front();
    else
        mesh = model->findMesh(meshName);
    if (!mesh) {
        out.error = meshName.empty() ? "the file holds no mesh" : "the file has no mesh \"" + meshName + "\"";
        return out;
    }
    // The subtraction gives the mesh's index, and so needs `mesh` to point into this model's own
    // array.
    const auto key = std::make_pair(absolute.string(), static_cast<std::size_t>(mesh - model->meshes.data()));
    // Held during build() as well, so two threads asking for the same mesh can't both build it.
    // The reading of the file above happens outside this lock.
    const std::lock_guard lock(mutex);
    std::shared_ptr<const ModelMesh>& entry = built[key];
    if (!entry) entry = std::make_shared<const ModelMesh>(build(*model, *mesh));
    out.mesh = entry;
    return out;
}
