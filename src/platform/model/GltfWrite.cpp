#include "platform/model/GltfModel.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

static_assert(sizeof(Color) == 4 * sizeof(float) && sizeof(Vec3) == 3 * sizeof(float));

namespace {

// Appends `count` elements of `comps` floats to the one buffer, with a view and an accessor.
int addFloats(tinygltf::Model& m, const float* data, std::size_t count, int comps, int type,
              bool withBounds) {
    std::vector<unsigned char>& buf = m.buffers[0].data;
    const std::size_t offset = buf.size();
    buf.resize(offset + count * comps * sizeof(float));
    if (count) std::memcpy(buf.data() + offset, data, count * comps * sizeof(float));

    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = count * comps * sizeof(float);
    view.target = TINYGLTF_TARGET_ARRAY_BUFFER;
    m.bufferViews.push_back(view);

    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.count = count;
    a.type = type;
    if (withBounds && count > 0) {  // glTF requires bounds on positions
        a.minValues.assign(comps, 1e30);
        a.maxValues.assign(comps, -1e30);
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < comps; ++c) {
                a.minValues[c] = std::min<double>(a.minValues[c], data[i * comps + c]);
                a.maxValues[c] = std::max<double>(a.maxValues[c], data[i * comps + c]);
            }
    }
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size()) - 1;
}

int addIndices(tinygltf::Model& m, const std::vector<std::uint32_t>& indices) {
    std::vector<unsigned char>& buf = m.buffers[0].data;
    const std::size_t offset = buf.size();
    buf.resize(offset + indices.size() * 4);
    if (!indices.empty()) std::memcpy(buf.data() + offset, indices.data(), indices.size() * 4);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = indices.size() * 4;
    view.target = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;
    m.bufferViews.push_back(view);
    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
    a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    a.count = indices.size();
    a.type = TINYGLTF_TYPE_SCALAR;
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size()) - 1;
}

tinygltf::Material toGltf(const GltfMaterial& src) {
    tinygltf::Material mat;
    mat.name = src.name;
    mat.pbrMetallicRoughness.baseColorFactor = {src.baseColor.r, src.baseColor.g, src.baseColor.b,
                                                src.baseColor.a};
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 0.8;
    if (src.baseColor.a < 1.0f) mat.alphaMode = "BLEND";
    // glTF keeps emissive factors within 0..1; a brighter light goes into a strength extra.
    const float strength = std::max({1.0f, src.emissive.r, src.emissive.g, src.emissive.b});
    mat.emissiveFactor = {src.emissive.r / strength, src.emissive.g / strength, src.emissive.b / strength};
    tinygltf::Value::Object extras;
    if (strength > 1.0f) extras["emissiveStrength"] = tinygltf::Value(static_cast<double>(strength));
    if (src.nightEmissive) extras["nightEmissive"] = tinygltf::Value(true);
    if (!extras.empty()) mat.extras = tinygltf::Value(extras);
    return mat;
}

bool build(const GltfModel& model, tinygltf::Model& m, std::string& error) {
    m.asset.version = "2.0";
    m.asset.generator = "vantrel";
    m.buffers.resize(1);
    for (const GltfMaterial& mat : model.materials) m.materials.push_back(toGltf(mat));
    tinygltf::Scene scene;
    for (const GltfMesh& mesh : model.meshes) {
        tinygltf::Mesh out;
        out.name = mesh.name;
        for (const GltfPrimitive& p : mesh.primitives) {
            const std::size_t n = p.positions.size();
            if ((!p.normals.empty() && p.normals.size() != n) || (!p.uv.empty() && p.uv.size() != n) ||
                (!p.colors.empty() && p.colors.size() != n) || p.indices.size() % 3 != 0) {
                error = "mesh \"" + mesh.name + "\": arrays of different lengths";
                return false;
            }
            for (std::uint32_t i : p.indices)
                if (i >= n) {
                    error = "mesh \"" + mesh.name + "\": index past the vertices";
                    return false;
                }
            if (p.material >= static_cast<int>(model.materials.size())) {
                error = "mesh \"" + mesh.name + "\": material out of range";
                return false;
            }
            tinygltf::Primitive prim;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            prim.material = p.material;
            prim.attributes["POSITION"] = addFloats(m, reinterpret_cast<const float*>(p.positions.data()), n,
                                                    3, TINYGLTF_TYPE_VEC3, true);
            if (!p.normals.empty())
                prim.attributes["NORMAL"] = addFloats(m, reinterpret_cast<const float*>(p.normals.data()), n,
                                                      3, TINYGLTF_TYPE_VEC3, false);
            if (!p.uv.empty())
                prim.attributes["TEXCOORD_0"] = addFloats(m, reinterpret_cast<const float*>(p.uv.data()), n,
                                                          2, TINYGLTF_TYPE_VEC2, false);
            if (!p.colors.empty())
                prim.attributes["COLOR_0"] = addFloats(m, reinterpret_cast<const float*>(p.colors.data()), n,
                                                       4, TINYGLTF_TYPE_VEC4, false);
            prim.indices = addIndices(m, p.indices);
            out.primitives.push_back(std::move(prim));
        }
        m.meshes.push_back(std::move(out));
        tinygltf::Node node;
        node.name = mesh.name;
        node.mesh = static_cast<int>(m.meshes.size()) - 1;
        m.nodes.push_back(std::move(node));
        scene.nodes.push_back(static_cast<int>(m.nodes.size()) - 1);
    }
    m.scenes.push_back(std::move(scene));
    m.defaultScene = 0;
    return true;
}

}  // namespace

bool GltfModel::toGlb(std::vector<unsigned char>& out, std::string& error) const {
    tinygltf::Model m;
    if (!build(*this, m, error)) return false;
    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&m, stream, false, true)) {
        error = "cannot encode the model";
        return false;
    }
    const std::string bytes = stream.str();
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool GltfModel::writeGlb(const std::filesystem::path& file, std::string& error) const {
    std::vector<unsigned char> bytes;
    if (!toGlb(bytes, error)) return false;
    // Written beside and renamed, so a reader never sees half a file.
    std::filesystem::path temp = file;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
