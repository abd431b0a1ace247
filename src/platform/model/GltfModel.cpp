#include "platform/model/GltfModel.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace {

// Embedded images are not used (materials name their textures in scene data); skipping them keeps
// outside bytes away from the image decoder.
bool ignoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                 void*) {
    return true;
}

// File access for .gltf buffers: only files inside the model's own folder.
struct Folder {
    fs::path root;
};

bool insideFolder(const std::string& path, void* user) {
    const Folder& folder = *static_cast<Folder*>(user);
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return false;
    const auto rel = target.lexically_relative(folder.root);
    return !rel.empty() && *rel.begin() != "..";
}

bool fileExists(const std::string& path, void* user) {
    return insideFolder(path, user) && fs::is_regular_file(path);
}

std::string expandPath(const std::string& path, void*) { return path; }

bool readFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    if (!insideFolder(path, user)) {
        if (err) *err += "refused to read \"" + path + "\" outside the model's folder\n";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (err) *err += "cannot read \"" + path + "\"\n";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed while loading\n";
    return false;
}

std::string firstLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    return text;
}

// Reads accessor `index` as `count` elements of `comps` floats each, converting normalised integers.
// Returns false on any reference or size that does not fit the buffers.
bool readFloats(const tinygltf::Model& m, int index, int comps, std::vector<float>& out, std::string& error,
                const char* what) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
        error = std::string(what) + ": accessor out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[index];
    const int have = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (have != comps && !(comps == 4 && have == 3)) {
        error = std::string(what) + ": wrong element type";
        return false;
    }
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) {
        error = std::string(what) + ": buffer view out of range";
        return false;
    }
    const tinygltf::BufferView& view = m.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) {
        error = std::string(what) + ": buffer out of range";
        return false;
    }
    const std::vector<unsigned char>& data = m.buffers[view.buffer].data;
    const int compSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (compSize <= 0 || (compSize != 4 && !a.normalized) ||
        (compSize == 4 && a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)) {
        error = std::string(what) + ": unsupported component type";
        return false;
    }
    const std::size_t elem = static_cast<std::size_t>(compSize) * have;
    const std::size_t stride = view.byteStride ? view.byteStride : elem;
    const std::size_t start = view.byteOffset + a.byteOffset;
    if (stride < elem || a.count > (std::numeric_limits<std::uint32_t>::max)() ||
        (a.count > 0 &&
         (start > data.size() || a.byteOffset + (a.count - 1) * stride + elem > view.byteLength ||
          view.byteOffset + view.byteLength > data.size()))) {
        error = std::string(what) + ": data past the end of its buffer";
        return false;
    }
    out.assign(a.count * comps, 1.0f);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + start + i * stride;
        for (int c = 0; c < have; ++c) {
            float v = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    std::memcpy(&v, p + c * 4, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = p[c] / 255.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t s;
                    std::memcpy(&s, p + c * 2, 2);
                    v = s / 65535.0f;
                    break;
                }
                default:
                    error = std::string(what) + ": unsupported component type";
                    return false;
            }
            if (!std::isfinite(v)) {
                error = std::string(what) + ": a value that is not a number";
                return false;
            }
            out[i * comps + c] = v;
        }
    }
    return true;
}

bool readIndices(const tinygltf::Model& m, int index, std::size_t vertexCount,
                 std::vector<std::uint32_t>& out, std::string& error) {
    if (index < 0) {  // not indexed: the vertices in order
        if (vertexCount % 3) {
            error = "indices: vertex count is not a multiple of 3";
            return false;
        }
        out.resize(vertexCount);
        for (std::size_t i = 0; i < vertexCount; ++i) out[i] = static_cast<std::uint32_t>(i);
        return true;
    }
    if (index >= static_cast<int>(m.accessors.size())) {
        error = "indices: accessor out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[index];
    if (a.type != TINYGLTF_TYPE_SCALAR || a.bufferView < 0 ||
        a.bufferView >= static_cast<int>(m.bufferViews.size())) {
        error = "indices: not a list of numbers";
        return false;
    }
    const tinygltf::BufferView& view = m.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) {
        error = "indices: buffer out of range";
        return false;
    }
    const std::vector<unsigned char>& data = m.buffers[view.buffer].data;
    int size = 0;
    switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            size = 1;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            size = 2;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            size = 4;
            break;
        default:
            error = "indices: unsupported component type";
            return false;
    }
    const std::size_t stride = view.byteStride ? view.byteStride : static_cast<std::size_t>(size);
    const std::size_t start = view.byteOffset + a.byteOffset;
    if (a.count % 3 || stride < static_cast<std::size_t>(size) ||
        (a.count > 0 && (a.byteOffset + (a.count - 1) * stride + size > view.byteLength ||
                         view.byteOffset + view.byteLength > data.size()))) {
        error = "indices: count not a multiple of 3 or data past the end of its buffer";
        return false;
    }
    out.resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + start + i * stride;
        std::uint32_t v = 0;
        if (size == 1)
            v = p[0];
        else if (size == 2) {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            v = s;
        } else
            std::memcpy(&v, p, 4);
        if (v >= vertexCount) {
            error = "indices: index " + std::to_string(v) + " past the " + std::to_string(vertexCount) +
                    " vertices";
            return false;
        }
        out[i] = v;
    }
    return true;
}

bool convertPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, GltfPrimitive& out,
                      std::string& error) {
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
        error = "only triangle lists are supported";
        return false;
    }
    auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    std::vector<float> f;
    if (attr("POSITION") < 0) {
        error = "a primitive without positions";
        return false;
    }
    if (!readFloats(m, attr("POSITION"), 3, f, error, "POSITION")) return false;
    const std::size_t n = f.size() / 3;
    out.positions.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.positions[i] = Vec3(f[i * 3], f[i * 3 + 1], f[i * 3 + 2]);
    if (attr("NORMAL") >= 0) {
        if (!readFloats(m, attr("NORMAL"), 3, f, error, "NORMAL")) return false;
        if (f.size() / 3 != n) return error = "NORMAL: count differs from POSITION", false;
        out.normals.resize(n);
        for (std::size_t i = 0; i < n; ++i) out.normals[i] = Vec3(f[i * 3], f[i * 3 + 1], f[i * 3 + 2]);
    }
    if (attr("TEXCOORD_0") >= 0) {
        if (!readFloats(m, attr("TEXCOORD_0"), 2, f, error, "TEXCOORD_0")) return false;
        if (f.size() / 2 != n) return error = "TEXCOORD_0: count differs from POSITION", false;
        out.uv.resize(n);
        for (std::size_t i = 0; i < n; ++i) out.uv[i] = Vec2(f[i * 2], f[i * 2 + 1]);
    }
    if (attr("COLOR_0") >= 0) {
        if (!readFloats(m, attr("COLOR_0"), 4, f, error, "COLOR_0")) return false;
        if (f.size() / 4 != n) return error = "COLOR_0: count differs from POSITION", false;
        out.colors.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out.colors[i] = Color{f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3]};
    }
    if (!readIndices(m, p.indices, n, out.indices, error)) return false;
    if (p.material >= static_cast<int>(m.materials.size())) {
        error = "material out of range";
        return false;
    }
    out.material = p.material;
    return true;
}

Color colorOf(const std::vector<double>& v, float fallbackAlpha) {
    Color c{1, 1, 1, fallbackAlpha};
    if (v.size() >= 3)
        c = Color{float(v[0]), float(v[1]), float(v[2]), v.size() >= 4 ? float(v[3]) : fallbackAlpha};
    return c;
}

std::shared_ptr<const GltfModel> convert(const tinygltf::Model& m, std::string& error) {
    auto model = std::make_shared<GltfModel>();
    for (const tinygltf::Material& src : m.materials) {
        GltfMaterial mat;
        mat.name = src.name;
        mat.baseColor = colorOf(src.pbrMetallicRoughness.baseColorFactor, 1.0f);
        mat.emissive = colorOf(src.emissiveFactor, 1.0f);
        mat.emissive.a = 1.0f;
        if (src.extras.IsObject()) {
            if (src.extras.Has("nightEmissive") && src.extras.Get("nightEmissive").IsBool())
                mat.nightEmissive = src.extras.Get("nightEmissive").Get<bool>();
            if (src.extras.Has("emissiveStrength") && src.extras.Get("emissiveStrength").IsNumber()) {
                const float s = static_cast<float>(src.extras.Get("emissiveStrength").GetNumberAsDouble());
                if (std::isfinite(s) && s >= 0) {
                    mat.emissive.r *= s;
                    mat.emissive.g *= s;
                    mat.emissive.b *= s;
                }
            }
        }
        model->materials.push_back(std::move(mat));
    }
    for (const tinygltf::Mesh& src : m.meshes) {
        GltfMesh mesh;
        mesh.name = src.name;
        for (const tinygltf::Primitive& p : src.primitives) {
            GltfPrimitive prim;
            if (!convertPrimitive(m, p, prim, error)) {
                error = "mesh \"" + src.name + "\": " + error;
                return nullptr;
            }
            mesh.primitives.push_back(std::move(prim));
        }
        model->meshes.push_back(std::move(mesh));
    }
    const int nodeCount = static_cast<int>(m.nodes.size());
    for (const tinygltf::Node& src : m.nodes) {
        GltfNode node;
        node.name = src.name;
        node.mesh = src.mesh >= 0 && src.mesh < static_cast<int>(m.meshes.size()) ? src.mesh : -1;
        if (src.translation.size() == 3)
            node.translation =
                Vec3(float(src.translation[0]), float(src.translation[1]), float(src.translation[2]));
        if (src.rotation.size() == 4)  // glTF stores x, y, z, w
            node.rotation = Quat(float(src.rotation[3]), float(src.rotation[0]), float(src.rotation[1]),
                                 float(src.rotation[2]));
        if (src.scale.size() == 3)
            node.scale = Vec3(float(src.scale[0]), float(src.scale[1]), float(src.scale[2]));
        for (int c : src.children)
            if (c >= 0 && c < nodeCount) node.children.push_back(c);
        model->nodes.push_back(std::move(node));
    }
    return model;
}

void prepare(tinygltf::TinyGLTF& loader, Folder& folder) {
    loader.SetImageLoader(&ignoreImage, nullptr);
    loader.SetFsCallbacks(tinygltf::FsCallbacks{&fileExists, &expandPath, &readFile, &refuseWrite, &folder});
}

}  // namespace

void GltfMesh::appendTriangles(std::vector<Vec3>& vertices, std::vector<std::uint32_t>& indices,
                               const Mat4& transform) const {
    for (const GltfPrimitive& p : primitives) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const Vec3& v : p.positions) vertices.push_back(Vec3(transform * Vec4(v, 1.0f)));
        for (std::uint32_t i : p.indices) indices.push_back(base + i);
    }
}

const GltfMesh* GltfModel::findMesh(const std::string& name) const {
    for (const GltfMesh& mesh : meshes)
        if (mesh.name == name) return &mesh;
    return nullptr;
}

std::shared_ptr<const GltfModel> GltfModel::parse(const std::vector<unsigned char>& bytes,
                                                  std::string& error) {
    if (bytes.size() > (std::numeric_limits<unsigned int>::max)()) {
        error = "file too large";
        return nullptr;
    }
    // No folder: a buffer named by file is refused.
    Folder folder{fs::path("/nonexistent-model-folder")};
    tinygltf::TinyGLTF loader;
    prepare(loader, folder);
    tinygltf::Model m;
    std::string err, warn;
    try {
        if (!loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(),
                                         static_cast<unsigned int>(bytes.size()), "")) {
            error = firstLine(err.empty() ? "not a binary glTF file" : err);
            return nullptr;
        }
        return convert(m, error);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

std::shared_ptr<const GltfModel> GltfModel::load(const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > (std::numeric_limits<unsigned int>::max)()) {
        error = "file too large";
        return nullptr;
    }
    std::error_code ec;
    Folder folder{fs::weakly_canonical(file, ec).parent_path()};
    tinygltf::TinyGLTF loader;
    prepare(loader, folder);
    tinygltf::Model m;
    std::string err, warn;
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    try {
        const bool ok =
            binary
                ? loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(),
                                              static_cast<unsigned int>(bytes.size()), folder.root.string())
                : loader.LoadASCIIFromString(&m, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()), folder.root.string());
        if (!ok) {
            error = firstLine(err.empty() ? "not a glTF file" : err);
            return nullptr;
        }
        return convert(m, error);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}
