/*
 * Collects the walkable triangles of a glTF model into a NavSource. Meshes are first picked by
 * name and given an area, then the node trees are walked with accumulated transforms, and each
 * node showing a picked mesh appends a placed copy. Picked meshes that the walk never met are
 * appended untransformed at the end. The source is added to, not cleared.
 */
#include "platform/nav/NavSourceGltf.h"

#include "platform/model/GltfModel.h"

#include <glm/gtc/matrix_transform.hpp>

#include <fmt/format.h>

namespace {

struct AreaMesh {
    int mesh = -1;
    std::uint8_t area = 0;
};

// Keeps one area per triangle: resize leaves earlier entries alone and fills just the new ones. If
// 10 triangles grow to 14, the last four get this area. This needs areas to match indices on
// entry.
void append(const GltfMesh& mesh, const Mat4& world, std::uint8_t area, NavSource& out) {
    mesh.appendTriangles(out.vertices, out.indices, world);
    out.areas.resize(out.indices.size() / 3, area);
}

// Read right to left: scale, then rotate, then translate, the order glTF defines for a node.
Mat4 localMatrix(const GltfNode& n) {
    return glm::translate(Mat4(1.0f), n.translation) * glm::mat4_cast(n.rotation) *
           glm::scale(Mat4(1.0f), n.scale);
}

}  // namespace

bool navSourceFromGltf(const GltfModel& model, NavSource& source, std::string& error) {
    std::vector<AreaMesh> wanted;
    const std::pair<const char*, std::uint8_t> names[] = {{kWalkMeshName, 1}, {kCrossingsMeshName, 2}};
    // Names need not be unique; every mesh bearing one of the two is taken.
    for (const auto& [name, area] : names)
        for (std::size_t m = 0; m < model.meshes.size(); ++m)
            if (model.meshes[m].name == name) wanted.push_back({static_cast<int>(m), area});
    if (wanted.empty()) {
        error = fmt::format("no mesh \"{}\" or \"{}\" in the model", kWalkMeshName, kCrossingsMeshName);
        return false;
    }
    // Returns 0 for a mesh that was not picked, which the walk below treats as "skip".
    const auto areaOf = [&](int mesh) -> std::uint8_t {
        for (const AreaMesh& w : wanted)
            if (w.mesh == mesh) return w.area;
        return 0;
    };

    // Walk the node trees from their roots; each node once, so a looped hierarchy cannot hang us.
    const std::size_t count = model.nodes.size();
    std::vector<bool> isChild(count, false), visited(count, false), meshShown(model.meshes.size(), false);
    // A root is a node that no other lists as a child. Nodes in a closed loop with no way in from
    // outside therefore have no root and are not visited.
    for (const GltfNode& n : model.nodes)
        for (int c : n.children)
            if (c >= 0 && static_cast<std::size_t>(c) < count) isChild[static_cast<std::size_t>(c)] = true;
    std::vector<std::pair<int, Mat4>> stack;
    for (std::size_t i = 0; i < count; ++i)
        if (!isChild[i]) stack.emplace_back(static_cast<int>(i), Mat4(1.0f));
    while (!stack.empty()) {
        const auto [index, parent] = stack.back();
        stack.pop_back();
        const auto i = static_cast<std::size_t>(index);
        // A node listed under two parents is placed once, by whichever entry is popped first.
        if (visited[i]) continue;
        visited[i] = true;
        const GltfNode& node = model.nodes[i];
        const Mat4 world = parent * localMatrix(node);
        if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < model.meshes.size()) {
            // Marks the mesh as placed, so the fallback below does not add it again. Two nodes
            // sharing a mesh still give two copies, each with its own transform.
            meshShown[static_cast<std::size_t>(node.mesh)] = true;
            if (const std::uint8_t area = areaOf(node.mesh))
                append(model.meshes[static_cast<std::size_t>(node.mesh)], world, area, source);
        }
        for (int c : node.children)
            if (c >= 0 && static_cast<std::size_t>(c) < count) stack.emplace_back(c, world);
    }
    for (const AreaMesh& w : wanted)
        if (!meshShown[static_cast<std::size_t>(w.mesh)])
            append(model.meshes[static_cast<std::size_t>(w.mesh)], Mat4(1.0f), w.area, source);
    if (source.indices.empty()) {
        error = "the walking meshes have no triangles";
        return false;
    }
    return true;
}
