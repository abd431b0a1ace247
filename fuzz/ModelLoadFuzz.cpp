// Feeds one input to the glTF reader as a binary model and, when the bytes read, checks that every
// index names a vertex and every array matches the positions.
#include "platform/model/GltfModel.h"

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
        }
    return 0;
}
