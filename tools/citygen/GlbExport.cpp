/*
 * Converts mesh builders into one glTF model and saves it as a binary file. Each builder becomes a
 * mesh and each of its non-empty parts a primitive, whose material is found by the part's name. An
 * unknown material or a forbidden mix of glows returns false before the file is touched. The
 * shorter overload does the same with the city's own material table.
 */
#include "GlbExport.h"

#include "platform/model/GltfModel.h"

#include <map>
#include <utility>

namespace {

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Skips parts without indices just as the export loop does, so a mesh with one filled and one
// empty part counts as a single material and is not baked.
int partsOf(const MeshBuilder& m) {
    int n = 0;
    for (const auto& [name, part] : m.parts()) n += part.indices.empty() ? 0 : 1;
    return n;
}

// The first match wins; the pointer leads into the caller's vector and is valid only as long as
// that is.
const CityMaterial* lookUp(const std::vector<CityMaterial>& materials, const std::string& name) {
    for (const CityMaterial& m : materials)
        if (m.name == name) return &m;
    return nullptr;
}

}  // namespace

bool writeMeshFile(const std::filesystem::path& file, const std::vector<const MeshBuilder*>& meshes,
                   std::string& error) {
    return writeMeshFile(file, meshes, cityMaterials(), error);
}

bool writeMeshFile(const std::filesystem::path& file, const std::vector<const MeshBuilder*>& meshes,
                   const std::vector<CityMaterial>& materials, std::string& error) {
    GltfModel model;
    // A mesh of several materials carries their colours in its vertices and names white materials, so
    // that a renderer which draws the whole mesh with its first material still shows every colour. Such
    // a mesh must not mix materials that glow differently.
    std::map<std::pair<std::string, bool>, int> materialIndex;
    // Keyed by name and baked flag, because one look may be needed twice in a file: white for
    // baked meshes and in its own colour for the rest.
    auto materialOf = [&](const CityMaterial& look, bool baked) {
        const auto key = std::make_pair(look.name, baked);
        const auto it = materialIndex.find(key);
        if (it != materialIndex.end()) return it->second;
        GltfMaterial mat;
        mat.name = look.name;
        mat.baseColor = baked ? Color::white() : look.baseColor;
        mat.emissive = look.emissive;
        mat.nightEmissive = look.nightEmissive;
        model.materials.push_back(mat);
        return materialIndex[key] = static_cast<int>(model.materials.size() - 1);
    };
    for (const MeshBuilder* m : meshes) {
        const bool baked = partsOf(*m) > 1;
        const CityMaterial* first = nullptr;
        GltfMesh mesh;
        mesh.name = m->name();
        for (const auto& [name, part] : m->parts()) {
            if (part.indices.empty()) continue;
            const CityMaterial* look = lookUp(materials, name);
            if (!look) {
                error = "no material \"" + name + "\" for " + file.string();
                return false;
            }
            if (!first) first = look;
            // Comparing with the first part is enough: if each part equals it, they all equal one
            // another.
            if (look->emissive != first->emissive || look->nightEmissive != first->nightEmissive) {
                error = "mesh \"" + m->name() + "\" of " + file.string() + " mixes \"" + first->name +
                        "\" and \"" + name + "\", which glow differently";
                return false;
            }
            GltfPrimitive prim;
            prim.positions = part.positions;
            prim.normals = part.normals;
            if (m->withUv()) prim.uv = part.uv;
            bool tinted = false;
            // An unbaked mesh gets vertex colours only if at least one differs from white;
            // otherwise the material's base colour says it all.
            for (const Color& c : part.colors) tinted = tinted || c != Color::white();
            if (baked) {
                prim.colors.reserve(part.colors.size());
                // The material is white here, so the base colour moves into the vertices: base red
                // 0.5 with vertex red 0.8 gives 0.4.
                for (const Color& c : part.colors) prim.colors.push_back(times(look->baseColor, c));
            } else if (tinted) {
                prim.colors = part.colors;
            }
            prim.indices = part.indices;
            prim.material = materialOf(*look, baked);
            mesh.primitives.push_back(std::move(prim));
        }
        model.meshes.push_back(std::move(mesh));
    }
    // Reached only after each mesh has passed the checks above.
    return model.writeGlb(file, error);
}
