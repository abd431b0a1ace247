// Feeds one input to the glTF reader as a binary model and, when the bytes read, checks that every
// index names a vertex, every array matches the positions and every skin and clip names nodes that
// exist; then builds a skinned model from it, which must succeed or refuse, never crash.
#include "platform/anim/Skeleton.h"
#include "platform/model/GltfModel.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::vector<unsigned char> bytes(data, data + size);
    auto model = GltfModel::parse(bytes, error);
    if (!model) return 0;
    for (const GltfMesh& mesh : model->meshes)
        for (const GltfPrimitive& p : mesh.primitives) {
            const std::size_t n = p.positions.size();
            for (std::uint32_t i : p.indices)
                if (i >= n) std::abort();
            if ((!p.normals.empty() && p.normals.size() != n) ||
                (!p.colors.empty() && p.colors.size() != n) || (!p.uv.empty() && p.uv.size() != n) ||
                p.indices.size() % 3)
                std::abort();
            if (p.material >= static_cast<int>(model->materials.size())) std::abort();
            if ((!p.joints.empty() && p.joints.size() != n) || p.weights.size() != p.joints.size())
                std::abort();
        }
    const auto nodes = static_cast<int>(model->nodes.size());
    for (const GltfSkin& skin : model->skins) {
        if (skin.inverseBindMatrices.size() != skin.joints.size() || skin.skeleton >= nodes) std::abort();
        for (int j : skin.joints)
            if (j < 0 || j >= nodes) std::abort();
    }
    for (const GltfNode& node : model->nodes)
        if (node.skin >= static_cast<int>(model->skins.size())) std::abort();
    for (const GltfAnimation& a : model->animations)
        for (const GltfChannel& c : a.channels)
            if (c.node < 0 || c.node >= nodes || c.times.empty() || c.values.size() != c.times.size())
                std::abort();
    for (int root : model->roots)
        if (root < 0 || root >= nodes) std::abort();
    auto skinned = SkinnedModel::build(*model, error);
    if (skinned && (skinned->joints.size() != skinned->mesh->vertices().size() ||
                    skinned->skeleton.parents.size() != skinned->skeleton.names.size()))
        std::abort();
    return 0;
}
