/*
 * Turns glTF bytes, binary or JSON, into a read-only GltfModel of plain arrays, with tinygltf
 * doing the parsing. Loading runs in two stages: the entry points fill a tinygltf model through
 * file callbacks confined to one folder, then a conversion pass copies materials, meshes and
 * nodes, checks the node tree, and only then reads skins, animations and scene roots, which refer
 * back to those. Accessor data goes through bounds-checked readers, and a failed check ends the
 * load with a null model and a message in the caller's error string. Items keep their file order,
 * so the file's index numbers stay valid in the result.
 */
#include "platform/model/GltfModel.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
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
    // True tells tinygltf that the image was handled; false would make the whole load fail.
    return true;
}

// File access for .gltf buffers: only files inside the model's own folder.
struct Folder {
    // Must be in canonical form, since insideFolder compares it with canonical targets part by
    // part.
    fs::path root;
};

bool insideFolder(const std::string& path, void* user) {
    const Folder& folder = *static_cast<Folder*>(user);
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return false;
    const auto rel = target.lexically_relative(folder.root);
    // An empty result means that no relative path exists, for instance between two Windows drives,
    // and counts as outside.
    return !rel.empty() && *rel.begin() != "..";
}

// A file outside the folder is reported as missing, just like one that is not there.
bool fileExists(const std::string& path, void* user) {
    return insideFolder(path, user) && fs::is_regular_file(path);
}

// Hands the path back unchanged, so "~" or a variable name in it is taken literally.
std::string expandPath(const std::string& path, void*) { return path; }

// Repeats the folder check itself, so it does not depend on fileExists having been called first.
// Messages are appended to `err`, which may be null.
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

// Fills the write slot of the callback set; loading has no reason to write, so each request fails.
bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed while loading\n";
    return false;
}

// Cuts a message of several lines down to one. Trailing line ends go first, then everything from
// the next line end on: "a\nb\n" becomes "a".
std::string firstLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    return text;
}

// Where an accessor's elements lie in its buffer, after checking every reference and size against
// the buffers.
struct Elements {
    // Points into the tinygltf model's own buffer, so it is valid only while that model lives
    // unchanged.
    const unsigned char* start = nullptr;
    // Bytes from the start of one element to the start of the next; larger than the element when
    // attributes are interleaved.
    std::size_t stride = 0;
    std::size_t count = 0;
    int components = 0;  // per element
    int componentType = 0;
    // Kept besides the component count because the count alone is ambiguous: VEC4 and MAT2 both
    // have four.
    int type = 0;
};

// Follows the chain accessor, buffer view, buffer, checking each index before it is used. `out` is
// written only on success; on failure `error` starts with `what`, the name of the data being read.
bool locate(const tinygltf::Model& m, int index, Elements& out, std::string& error, const char* what) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
        error = std::string(what) + ": accessor out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    // tinygltf answers an unknown type with a negative number, which the next test catches.
    const int have = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (have <= 0) {
        error = std::string(what) + ": wrong element type";
        return false;
    }
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) {
        error = std::string(what) + ": buffer view out of range";
        return false;
    }
    const tinygltf::BufferView& view = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) {
        error = std::string(what) + ": buffer out of range";
        return false;
    }
    const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(view.buffer)].data;
    const int compSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (compSize <= 0) {
        error = std::string(what) + ": unsupported component type";
        return false;
    }
    const std::size_t elem = static_cast<std::size_t>(compSize) * static_cast<std::size_t>(have);
    // A stride of zero means tightly packed, so the element's own size is used.
    const std::size_t stride = view.byteStride ? view.byteStride : elem;
    const std::size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at
    // stride 16 need 2 * 16 + 12 = 44 bytes. The tests are ordered so that each subtraction comes
    // after the check that keeps it from wrapping below zero. An empty accessor skips the range
    // tests because count - 1 would wrap, and the cap on the count keeps vertex numbers within 32
    // bits.
    if (stride < elem || a.count > (std::numeric_limits<std::uint32_t>::max)() ||
        (a.count > 0 && (start > data.size() || a.byteOffset > view.byteLength ||
                         (a.count - 1) * stride + elem > view.byteLength - a.byteOffset ||
                         view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset))) {
        error = std::string(what) + ": data past the end of its buffer";
        return false;
    }
    out = {data.data() + start, stride, a.count, have, a.componentType, a.type};
    return true;
}

// Reads accessor `index` as elements of `comps` floats each, converting normalised integers.
// Returns false on any reference or size that does not fit the buffers.
bool readFloats(const tinygltf::Model& m, int index, int comps, std::vector<float>& out, std::string& error,
                const char* what) {
    Elements e;
    if (!locate(m, index, e, error, what)) return false;
    const int have = e.components;
    // The one mismatch allowed is three components where four are wanted, as with RGB vertex
    // colours.
    if (have != comps && !(comps == 4 && have == 3)) {
        error = std::string(what) + ": wrong element type";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    // Plain integers are refused here; only those marked as normalised have a defined meaning as
    // fractions.
    if (e.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !a.normalized) {
        error = std::string(what) + ": unsupported component type";
        return false;
    }
    // Filling with 1 supplies the fourth component when the file has three, so an RGB colour
    // becomes opaque. assign also clears what an earlier read left in `out`, which lets callers
    // reuse one vector.
    out.assign(e.count * static_cast<std::size_t>(comps), 1.0f);
    for (std::size_t i = 0; i < e.count; ++i) {
        const unsigned char* p = e.start + i * e.stride;
        for (int c = 0; c < have; ++c) {
            float v = 0;
            switch (e.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // Copied byte by byte because an element may start at an address that is not
                    // aligned for a float.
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
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    // Signed integers have one more value below zero than above: -128 / 127 is
                    // about -1.008, so the result is clamped to -1.
                    v = std::max(static_cast<signed char>(p[c]) / 127.0f, -1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    std::int16_t s;
                    std::memcpy(&s, p + c * 2, 2);
                    v = std::max(s / 32767.0f, -1.0f);
                    break;
                }
                // Normalised 32-bit integers end up here, since none of the cases above converts
                // them.
                default:
                    error = std::string(what) + ": unsupported component type";
                    return false;
            }
            // Infinity is refused as well as NaN, so the arrays built from this reader hold finite
            // numbers only.
            if (!std::isfinite(v)) {
                error = std::string(what) + ": a value that is not a number";
                return false;
            }
            out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] = v;
        }
    }
    return true;
}

// Four joint slots per vertex, stored as unsigned bytes or shorts.
bool readJoints(const tinygltf::Model& m, int index, std::vector<std::array<std::uint16_t, 4>>& out,
                std::string& error) {
    // Joint numbers are not compared with a skin here, because which skin applies depends on the
    // node that uses the mesh; convertSkins does that later.
    Elements e;
    if (!locate(m, index, e, error, "JOINTS_0")) return false;
    // The comma form sets the message and then returns false; the same idiom is used further down.
    if (e.type != TINYGLTF_TYPE_VEC4) return error = "JOINTS_0: wrong element type", false;
    if (e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
        return error = "JOINTS_0: unsupported component type", false;
    out.resize(e.count);
    for (std::size_t i = 0; i < e.count; ++i) {
        const unsigned char* p = e.start + i * e.stride;
        for (std::size_t c = 0; c < 4; ++c) {
            if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
                // Bytes are widened, so later code deals with one slot type whatever the file
                // used.
                out[i][c] = p[c];
            } else {
                std::uint16_t s;
                std::memcpy(&s, p + c * 2, 2);
                out[i][c] = s;
            }
        }
    }
    return true;
}

// Whether accessor `index` exists and holds elements of `type`; `error` says which is wrong.
bool hasType(const tinygltf::Model& m, int index, int type, std::string& error, const std::string& what) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size()))
        return error = what + ": accessor out of range", false;
    // readFloats looks only at the number of components, so it would take a MAT2 for a VEC4 and
    // pad a VEC3 with a 1. Callers that cannot accept this ask here first.
    if (m.accessors[static_cast<std::size_t>(index)].type != type)
        return error = what + ": wrong element type", false;
    return true;
}

// Produces a triangle list in which each index is below `vertexCount`, so users of the model can
// look up positions without checking again. `index` is the accessor number, negative when the
// primitive has none.
bool readIndices(const tinygltf::Model& m, int index, std::size_t vertexCount,
                 std::vector<std::uint32_t>& out, std::string& error) {
    if (index < 0) {  // not indexed: the vertices in order
        // Each three vertices in a row form a triangle: 6 vertices give the indices 0 to 5, two
        // triangles, while 7 would leave one over.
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
    // An index is a single number, so a vector type is refused even if its component type would
    // fit.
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
    // Bytes per index. Signed and float types fall to the default case, as glTF allows only these
    // three unsigned types for indices.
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
    // As in locate, the last index needs only its own bytes and an empty list skips the range
    // tests. The count must also divide by three, since the list is read as whole triangles.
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
        // Valid indices run from 0 to vertexCount - 1, so with 24 vertices the index 24 is already
        // refused.
        if (v >= vertexCount) {
            error = "indices: index " + std::to_string(v) + " past the " + std::to_string(vertexCount) +
                    " vertices";
            return false;
        }
        out[i] = v;
    }
    return true;
}

// The number of positions sets the vertex count `n`, and each other attribute present must have
// the same count, so one index works for all the arrays. On failure `out` may be half filled;
// convert drops it.
bool convertPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, GltfPrimitive& out,
                      std::string& error) {
    // glTF takes a missing mode as triangles, so -1, standing for a mode that was not set, is
    // accepted too.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
        error = "only triangle lists are supported";
        return false;
    }
    // Looks up an attribute's accessor number, with -1 for an attribute the primitive lacks.
    auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    // Scratch space shared by the attribute reads below; readFloats replaces its contents each
    // time, so each block must copy its data out before the next read.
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
        // Asking for four components also accepts RGB colours, whose alpha then becomes 1.
        if (!readFloats(m, attr("COLOR_0"), 4, f, error, "COLOR_0")) return false;
        if (f.size() / 4 != n) return error = "COLOR_0: count differs from POSITION", false;
        out.colors.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out.colors[i] = Color{f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3]};
    }
    // Either both are present or neither is; one without the other cannot be skinned.
    if ((attr("JOINTS_0") >= 0) != (attr("WEIGHTS_0") >= 0))
        return error = "JOINTS_0 and WEIGHTS_0 come together", false;
    if (attr("JOINTS_0") >= 0) {
        if (!readJoints(m, attr("JOINTS_0"), out.joints, error)) return false;
        if (out.joints.size() != n) return error = "JOINTS_0: count differs from POSITION", false;
        // Without this check a VEC3 of weights would pass readFloats and get a fourth weight of 1,
        // pulling each vertex fully towards its fourth joint.
        if (!hasType(m, attr("WEIGHTS_0"), TINYGLTF_TYPE_VEC4, error, "WEIGHTS_0")) return false;
        if (!readFloats(m, attr("WEIGHTS_0"), 4, f, error, "WEIGHTS_0")) return false;
        if (f.size() / 4 != n) return error = "WEIGHTS_0: count differs from POSITION", false;
        out.weights.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out.weights[i] = Vec4(f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3]);
    }
    // Comes after the positions because the indices are checked against `n`.
    if (!readIndices(m, p.indices, n, out.indices, error)) return false;
    // Only the upper end is tested, since a negative number means that the primitive has no
    // material.
    if (p.material >= static_cast<int>(m.materials.size())) {
        error = "material out of range";
        return false;
    }
    out.material = p.material;
    return true;
}

// Many channels or skins may name one long accessor; bounds on what is read keep a small hostile
// file from asking for gigabytes. Far above any character's needs.
constexpr std::size_t kMaxAnimationKeys = std::size_t{1} << 22;
constexpr std::size_t kMaxSkinJoints = std::size_t{1} << 16;

// Every node has at most one parent and no node is its own ancestor, so walks up and down the tree
// end.
bool checkTree(const GltfModel& model, std::string& error) {
    // Children are used as array indices below without a range check; convert has already dropped
    // those out of range.
    const std::size_t n = model.nodes.size();
    std::vector<int> parent(n, -1);
    for (std::size_t i = 0; i < n; ++i)
        for (int c : model.nodes[i].children) {
            // Also catches a node that lists itself, and one child listed twice by the same
            // parent.
            if (c == static_cast<int>(i) || parent[static_cast<std::size_t>(c)] >= 0) {
                error =
                    "node \"" + model.nodes[static_cast<std::size_t>(c)].name + "\" has more than one parent";
                return false;
            }
            parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
        }
    // With one parent each, a loop is a chain upwards longer than the node count.
    std::vector<char> done(n, 0);
    // Each walk goes from a node up to its root and stops early at a node known to reach one. In a
    // loop of three nodes (n = 3) no walk finds a root, and the fourth step exceeds the count and
    // ends it.
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t steps = 0;
        for (int k = static_cast<int>(i); k >= 0 && !done[static_cast<std::size_t>(k)];
             k = parent[static_cast<std::size_t>(k)]) {
            if (++steps > n) {
                error = "the node tree has a loop";
                return false;
            }
        }
        // The nodes on this path are marked only once the walk has ended, so a mark means that the
        // way up ends. Later walks stop there, which keeps the total work in proportion to the
        // node count.
        for (int k = static_cast<int>(i); k >= 0 && !done[static_cast<std::size_t>(k)];
             k = parent[static_cast<std::size_t>(k)])
            done[static_cast<std::size_t>(k)] = 1;
    }
    return true;
}

// First reads each skin, then checks the vertices of the skinned meshes against them. It needs the
// model's nodes and meshes to be filled in already.
bool convertSkins(const tinygltf::Model& m, GltfModel& model, std::string& error) {
    const int nodeCount = static_cast<int>(m.nodes.size());
    std::size_t jointsRead = 0;
    for (const tinygltf::Skin& src : m.skins) {
        jointsRead += src.joints.size();
        // The sum covers all skins together and is tested before this skin's joints and matrices
        // are copied.
        if (jointsRead > kMaxSkinJoints) return error = "more skin joints than a model may have", false;
        GltfSkin skin;
        skin.name = src.name;
        const std::string shown = "skin \"" + src.name + "\": ";
        if (src.joints.empty()) return error = shown + "no joints", false;
        // One flag per node of the file, to find a node that appears twice in this skin's joint
        // list.
        std::vector<char> used(static_cast<std::size_t>(nodeCount), 0);
        for (int j : src.joints) {
            if (j < 0 || j >= nodeCount) return error = shown + "joint node out of range", false;
            if (used[static_cast<std::size_t>(j)])
                return error = shown + "a node listed twice as a joint", false;
            used[static_cast<std::size_t>(j)] = 1;
            skin.joints.push_back(j);
        }
        if (src.skeleton < -1 || src.skeleton >= nodeCount)
            return error = shown + "skeleton node out of range", false;
        skin.skeleton = src.skeleton;
        // A negative accessor number means the file gives no matrices; each joint then gets the
        // identity.
        if (src.inverseBindMatrices >= 0) {
            std::vector<float> f;
            if (!hasType(m, src.inverseBindMatrices, TINYGLTF_TYPE_MAT4, error,
                         shown + "inverse bind matrices"))
                return false;
            // The reader's message names only the data, so the skin's name is put in front of it
            // here.
            if (!readFloats(m, src.inverseBindMatrices, 16, f, error, "inverse bind matrices"))
                return error = shown + error, false;
            // Spare matrices beyond the joint count are accepted and ignored.
            if (f.size() / 16 < skin.joints.size())
                return error = shown + "fewer inverse bind matrices than joints", false;
            for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                Mat4 mat;
                // Each matrix takes 16 floats, so that of joint 2 starts at f[32].
                std::memcpy(&mat[0][0], &f[j * 16], sizeof(float) * 16);  // column major, as glm
                skin.inverseBindMatrices.push_back(mat);
            }
        } else {
            skin.inverseBindMatrices.assign(skin.joints.size(), Mat4(1.0f));
        }
        model.skins.push_back(std::move(skin));
    }
    // A vertex bound to a joint the skin lacks would read past the joint matrices; a slot without
    // weight moves nothing, and some exporters leave any number there.
    for (const GltfNode& node : model.nodes) {
        // The check goes by node and not by mesh, because two nodes may use one mesh with
        // different skins, and the joints must fit each of them.
        if (node.skin < 0 || node.mesh < 0) continue;
        // Both lookups are in range: convert checked the node's skin and mesh numbers, and the
        // loop above added one skin for each in the file.
        const std::size_t joints = model.skins[static_cast<std::size_t>(node.skin)].joints.size();
        for (const GltfPrimitive& p : model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
            for (std::size_t v = 0; v < p.joints.size(); ++v)
                for (int c = 0; c < 4; ++c)
                    if (const std::uint16_t j = p.joints[v][static_cast<std::size_t>(c)];
                        j >= joints && p.weights[v][c] > 0) {
                        error = "mesh \"" + model.meshes[static_cast<std::size_t>(node.mesh)].name +
                                "\": joint " + std::to_string(j) + " past the " + std::to_string(joints) +
                                " joints of its skin";
                        return false;
                    }
    }
    return true;
}

// Makes one channel for each animated translation, rotation or scale, with exactly one value per
// key time. Other channels are skipped, while a broken reference in a kept channel fails the whole
// load.
bool convertAnimations(const tinygltf::Model& m, GltfModel& model, std::string& error) {
    const int nodeCount = static_cast<int>(m.nodes.size());
    // Summed over all animations of the file, not per channel, and a key time shared by several
    // channels counts each time.
    std::size_t keysRead = 0;
    for (const tinygltf::Animation& src : m.animations) {
        GltfAnimation anim;
        anim.name = src.name;
        const std::string shown = "animation \"" + src.name + "\": ";
        for (const tinygltf::AnimationChannel& c : src.channels) {
            GltfChannel channel;
            // Floats per value: 3 for translation and scale, 4 for a rotation quaternion.
            int size = 0;
            if (c.target_path == "translation")
                channel.path = GltfChannel::Path::Translation, size = 3;
            else if (c.target_path == "rotation")
                channel.path = GltfChannel::Path::Rotation, size = 4;
            else if (c.target_path == "scale")
                channel.path = GltfChannel::Path::Scale, size = 3;
            else
                continue;                     // morph weights and extension targets do not move joints
            if (c.target_node < 0) continue;  // targets named by an extension
            if (c.target_node >= nodeCount) return error = shown + "channel node out of range", false;
            if (c.sampler < 0 || c.sampler >= static_cast<int>(src.samplers.size()))
                return error = shown + "channel sampler out of range", false;
            const tinygltf::AnimationSampler& sampler = src.samplers[static_cast<std::size_t>(c.sampler)];
            // Stored values per key time. Cubic splines store three, so 10 keys come with 30
            // values.
            std::size_t perKey = 1;
            // glTF's default is linear, so a sampler that names no interpolation gets it.
            if (sampler.interpolation.empty() || sampler.interpolation == "LINEAR")
                channel.interpolation = GltfChannel::Interpolation::Linear;
            else if (sampler.interpolation == "STEP")
                channel.interpolation = GltfChannel::Interpolation::Step;
            else if (sampler.interpolation == "CUBICSPLINE")
                perKey = 3;  // in-tangent, value, out-tangent: the value is kept
            else
                return error = shown + "unknown interpolation \"" + sampler.interpolation + "\"", false;
            channel.node = c.target_node;
            if (!hasType(m, sampler.input, TINYGLTF_TYPE_SCALAR, error, shown + "key times")) return false;
            if (!readFloats(m, sampler.input, 1, channel.times, error, "key times"))
                return error = shown + error, false;
            // With at least one key certain, later code can take the first key without asking.
            if (channel.times.empty()) return error = shown + "a sampler without keys", false;
            // Tested before the values are read, and cubic keys count three times: 1000 key times
            // add 3000.
            keysRead += channel.times.size() * perKey;
            if (keysRead > kMaxAnimationKeys)
                return error = shown + "more animation keys than a model may have", false;
            // The first key may lie later than 0, and two keys may share the same time; only a
            // step backwards or a negative time is refused.
            for (std::size_t k = 0; k < channel.times.size(); ++k)
                if (channel.times[k] < 0 || (k > 0 && channel.times[k] < channel.times[k - 1]))
                    return error = shown + "key times must rise from 0", false;
            std::vector<float> f;
            // Tells VEC4 from MAT2, which also has four components, and keeps a VEC3 from being
            // padded into a rotation.
            if (!hasType(m, sampler.output, size == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, error,
                         shown + "key values"))
                return false;
            if (!readFloats(m, sampler.output, size, f, error, "key values"))
                return error = shown + error, false;
            const std::size_t keys = channel.times.size();
            // The exact match keeps the indexing below within `f`.
            if (f.size() / static_cast<std::size_t>(size) != keys * perKey)
                return error = shown + "key values do not match the key times", false;
            channel.values.resize(keys);
            for (std::size_t k = 0; k < keys; ++k) {
                // perKey / 2 picks the middle of each cubic triple and is 0 otherwise. For key 2
                // of a cubic translation that is element 2 * 3 + 1 = 7, starting at float 21.
                const float* v = &f[(k * perKey + perKey / 2) * static_cast<std::size_t>(size)];
                channel.values[k] = Vec4(v[0], v[1], v[2], size == 4 ? v[3] : 0.0f);
            }
            anim.channels.push_back(std::move(channel));
        }
        // Added even if all its channels were skipped, so animation numbers match the file.
        model.animations.push_back(std::move(anim));
    }
    return true;
}

// A list of fewer than three numbers counts as absent and gives white; the fourth number, if there
// is one, replaces `fallbackAlpha`.
Color colorOf(const std::vector<double>& v, float fallbackAlpha) {
    Color c{1, 1, 1, fallbackAlpha};
    if (v.size() >= 3)
        c = Color{float(v[0]), float(v[1]), float(v[2]), v.size() >= 4 ? float(v[3]) : fallbackAlpha};
    return c;
}

// Fills the model in the order its checks depend on and returns null on the first failure, so a
// half-built model does not reach the caller.
std::shared_ptr<const GltfModel> convert(const tinygltf::Model& m, std::string& error) {
    auto model = std::make_shared<GltfModel>();
    for (const tinygltf::Material& src : m.materials) {
        GltfMaterial mat;
        mat.name = src.name;
        mat.baseColor = colorOf(src.pbrMetallicRoughness.baseColorFactor, 1.0f);
        mat.emissive = colorOf(src.emissiveFactor, 1.0f);
        // Set again because a fourth number in the list would otherwise have become the alpha.
        mat.emissive.a = 1.0f;
        // Extras are free-form data, so each value is used only if it has the expected type;
        // otherwise the default stays.
        if (src.extras.IsObject()) {
            if (src.extras.Has("nightEmissive") && src.extras.Get("nightEmissive").IsBool())
                mat.nightEmissive = src.extras.Get("nightEmissive").Get<bool>();
            if (src.extras.Has("emissiveStrength") && src.extras.Get("emissiveStrength").IsNumber()) {
                const float s = static_cast<float>(src.extras.Get("emissiveStrength").GetNumberAsDouble());
                // A negative or infinite strength is ignored and leaves the plain factor. A valid
                // one scales the colour but not the alpha: 0.5 with strength 4 gives 2.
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
                // Puts the mesh's name before the message from the primitive, which does not know
                // it.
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
        // A mesh number out of range turns the node into one without a mesh, whereas a skin number
        // too large fails the load just below.
        node.mesh = src.mesh >= 0 && src.mesh < static_cast<int>(m.meshes.size()) ? src.mesh : -1;
        if (src.skin >= static_cast<int>(m.skins.size())) {
            error = "node \"" + src.name + "\": skin out of range";
            return nullptr;
        }
        // A skin has no effect on a node without a mesh, so it is dropped there; otherwise any
        // negative number becomes -1.
        node.skin = node.mesh >= 0 ? std::max(src.skin, -1) : -1;
        // These lists are empty when the file leaves the property out; the node then keeps its
        // default of no movement, no rotation and scale 1.
        if (src.translation.size() == 3)
            node.translation =
                Vec3(float(src.translation[0]), float(src.translation[1]), float(src.translation[2]));
        if (src.rotation.size() == 4)  // glTF stores x, y, z, w
            node.rotation = Quat(float(src.rotation[3]), float(src.rotation[0]), float(src.rotation[1]),
                                 float(src.rotation[2]));
        if (src.scale.size() == 3)
            node.scale = Vec3(float(src.scale[0]), float(src.scale[1]), float(src.scale[2]));
        // checkTree uses the children as array indices, so this filter has to run before it.
        for (int c : src.children)
            if (c >= 0 && c < nodeCount) node.children.push_back(c);
        model->nodes.push_back(std::move(node));
    }
    // The order matters: the tree check needs all nodes, and the skin check needs nodes and
    // meshes. The first failure stops the rest and leaves its message in `error`.
    if (!checkTree(*model, error) || !convertSkins(m, *model, error) || !convertAnimations(m, *model, error))
        return nullptr;
    // Only one scene is used: the file's default if its number is valid, otherwise the first.
    // Without scenes `roots` stays empty.
    if (!m.scenes.empty()) {
        const std::size_t scene = m.defaultScene >= 0 && m.defaultScene < static_cast<int>(m.scenes.size())
                                      ? static_cast<std::size_t>(m.defaultScene)
                                      : 0;
        for (int root : m.scenes[scene].nodes) {
            if (root < 0 || root >= nodeCount) {
                error = "scene: root node out of range";
                return nullptr;
            }
            model->roots.push_back(root);
        }
    }
    return model;
}

// Has to run before any load call. The loader keeps a pointer to `folder`, which must therefore
// outlive the loading; both callers hold the two as locals.
void prepare(tinygltf::TinyGLTF& loader, Folder& folder) {
    loader.SetImageLoader(&ignoreImage, nullptr);
    loader.SetFsCallbacks(tinygltf::FsCallbacks{&fileExists, &expandPath, &readFile, &refuseWrite, &folder});
}

}  // namespace

// Adds to what the lists already hold, so several meshes can be gathered into one by repeated
// calls. Normals, colours and materials are left out.
void GltfMesh::appendTriangles(std::vector<Vec3>& vertices, std::vector<std::uint32_t>& indices,
                               const Mat4& transform) const {
    for (const GltfPrimitive& p : primitives) {
        // Taken before this primitive's vertices are added, since its indices count from 0. If 4
        // vertices are already in the list, its index 2 becomes 6.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // The 1 as the fourth component makes the matrix's translation apply to the position.
        for (const Vec3& v : p.positions) vertices.push_back(Vec3(transform * Vec4(v, 1.0f)));
        for (std::uint32_t i : p.indices) indices.push_back(base + i);
    }
}

// With duplicate names the first mesh wins; null means none matches. The pointer leads into this
// model's mesh list and lasts no longer than that.
const GltfMesh* GltfModel::findMesh(const std::string& name) const {
    for (const GltfMesh& mesh : meshes)
        if (mesh.name == name) return &mesh;
    return nullptr;
}

std::shared_ptr<const GltfModel> GltfModel::parse(const std::vector<unsigned char>& bytes,
                                                  std::string& error) {
    // tinygltf takes the length as an unsigned int, so a larger size would be cut short by the
    // cast below.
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
    // Standard exceptions from parsing or converting, such as running out of memory, are turned
    // into an error message here.
    try {
        if (!loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(),
                                         static_cast<unsigned int>(bytes.size()), "")) {
            // A fallback text is used when tinygltf fails without giving a reason, so `error` is
            // not left without an explanation.
            error = firstLine(err.empty() ? "not a binary glTF file" : err);
            return nullptr;
        }
        return convert(m, error);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

// Reads the whole file into memory and picks the parser by content, not by file extension.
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
    // The file's path is resolved before its parent is taken, so for a linked model the folder is
    // that of the real file, in the same form insideFolder gives its targets.
    Folder folder{fs::weakly_canonical(file, ec).parent_path()};
    tinygltf::TinyGLTF loader;
    prepare(loader, folder);
    tinygltf::Model m;
    std::string err, warn;
    // Binary glTF starts with these four bytes. The size is tested first so that the comparison
    // does not read past a shorter file.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    try {
        // Both parsers get the model's folder as base, from which buffers named by relative paths
        // are looked up.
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
