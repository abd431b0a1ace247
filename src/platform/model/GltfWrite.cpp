/*
 * Turns an in-memory GltfModel into binary glTF, as bytes or as a file on disk. writeGlb calls
 * toGlb, which has build fill a tinygltf::Model and then lets tinygltf encode it. The helpers
 * append vertex, index, joint, matrix and key data to one shared buffer and return accessor
 * indices, which the meshes, skins and animations store. Input is checked while it is converted,
 * so a failure leaves a half-filled model that is dropped, with the reason in `error`. Array order
 * is kept throughout, so the indices in the source model stay valid in the written one.
 */
#include "platform/model/GltfModel.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

// Vectors of these types are read as flat float arrays below; padding or an extra member would
// shift each later element.
static_assert(sizeof(Color) == 4 * sizeof(float) && sizeof(Vec3) == 3 * sizeof(float));

namespace {

// Appends raw bytes to the one buffer as a view; `target` 0 leaves the view untargeted (skins and
// animations must not name a vertex target).
int addView(tinygltf::Model& m, const void* data, std::size_t bytes, int target) {
    std::vector<unsigned char>& buf = m.buffers[0].data;
    // The old end of the buffer is where the view starts: after three positions (36 bytes) the
    // next view begins at 36. The element types appended in this code are multiples of 4 bytes
    // long, so offsets keep the alignment glTF asks for without padding. A smaller element type
    // would need padding here.
    const std::size_t offset = buf.size();
    buf.resize(offset + bytes);
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (bytes) std::memcpy(buf.data() + offset, data, bytes);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = bytes;
    view.target = target;
    m.bufferViews.push_back(view);
    return static_cast<int>(m.bufferViews.size()) - 1;
}

int addAccessor(tinygltf::Model& m, int view, int componentType, std::size_t count, int type) {
    tinygltf::Accessor a;
    // The accessor's own byte offset stays 0, because a view here holds exactly one array.
    a.bufferView = view;
    a.componentType = componentType;
    a.count = count;
    a.type = type;
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size()) - 1;
}

// Appends `count` elements of `comps` floats to the one buffer, with a view and an accessor.
int addFloats(tinygltf::Model& m, const float* data, std::size_t count, int comps, int type, bool withBounds,
              int target = TINYGLTF_TARGET_ARRAY_BUFFER) {
    // Four texture coordinates of two floats take 4 * 2 * 4 = 32 bytes.
    const int view = addView(m, data, count * comps * sizeof(float), target);
    const int index = addAccessor(m, view, TINYGLTF_COMPONENT_TYPE_FLOAT, count, type);
    // The reference holds until the next accessor is added, since that may move the vector's
    // storage.
    tinygltf::Accessor& a = m.accessors[index];
    if (withBounds && count > 0) {  // glTF requires bounds on positions and key times
        // The start values lie far outside ordinary data, so the first element replaces both.
        // Bounds are kept per component: x values 2, -1 and 5 end as minimum -1 and maximum 5.
        a.minValues.assign(comps, 1e30);
        a.maxValues.assign(comps, -1e30);
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < comps; ++c) {
                a.minValues[c] = std::min<double>(a.minValues[c], data[i * comps + c]);
                a.maxValues[c] = std::max<double>(a.maxValues[c], data[i * comps + c]);
            }
    }
    return index;
}

int addIndices(tinygltf::Model& m, const std::vector<std::uint32_t>& indices) {
    // Indices are stored with 32 bits however few vertices there are, hence 4 bytes each.
    const int view = addView(m, indices.data(), indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    return addAccessor(m, view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, indices.size(), TINYGLTF_TYPE_SCALAR);
}

int addJoints(tinygltf::Model& m, const std::vector<std::array<std::uint16_t, 4>>& joints) {
    const int view =
        addView(m, joints.data(), joints.size() * sizeof(joints[0]), TINYGLTF_TARGET_ARRAY_BUFFER);
    return addAccessor(m, view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, joints.size(), TINYGLTF_TYPE_VEC4);
}

tinygltf::Material toGltf(const GltfMaterial& src) {
    tinygltf::Material mat;
    mat.name = src.name;
    mat.pbrMetallicRoughness.baseColorFactor = {src.baseColor.r, src.baseColor.g, src.baseColor.b,
                                                src.baseColor.a};
    // These two are constants for every material, not taken from `src`. Left out, glTF's default
    // metallic factor of 1 would make surfaces look like metal.
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 0.8;
    // In glTF's default opaque mode alpha is ignored, so a translucent colour needs the blend mode
    // to show.
    if (src.baseColor.a < 1.0f) mat.alphaMode = "BLEND";
    // glTF keeps emissive factors within 0..1; a brighter light goes into a strength extra.
    const float strength = std::max({1.0f, src.emissive.r, src.emissive.g, src.emissive.b});
    // Dividing by the largest channel keeps the hue: (2, 1, 0) becomes (1, 0.5, 0) with strength
    // 2. Strength starts at 1, so a dim (0.5, 0.2, 0) is written unchanged.
    mat.emissiveFactor = {src.emissive.r / strength, src.emissive.g / strength, src.emissive.b / strength};
    tinygltf::Value::Object extras;
    // Extras are written only when they differ from the plain case, so a reader has to take a
    // missing strength as 1 and a missing night flag as false.
    if (strength > 1.0f) extras["emissiveStrength"] = tinygltf::Value(static_cast<double>(strength));
    if (src.nightEmissive) extras["nightEmissive"] = tinygltf::Value(true);
    if (!extras.empty()) mat.extras = tinygltf::Value(extras);
    return mat;
}

// Checks each primitive before appending its data. Earlier primitives may already be in the buffer
// when a later one fails, so after false the whole tinygltf model has to be dropped.
bool addMesh(const GltfModel& model, const GltfMesh& mesh, tinygltf::Model& m, std::string& error) {
    tinygltf::Mesh out;
    out.name = mesh.name;
    for (const GltfPrimitive& p : mesh.primitives) {
        const std::size_t n = p.positions.size();
        // Optional arrays are either empty or hold one element per vertex. Weights must match
        // joints in length, so they come together or not at all. Indices must form whole
        // triangles: 7 of them are refused.
        if ((!p.normals.empty() && p.normals.size() != n) || (!p.uv.empty() && p.uv.size() != n) ||
            (!p.colors.empty() && p.colors.size() != n) || (!p.joints.empty() && p.joints.size() != n) ||
            p.weights.size() != p.joints.size() || p.indices.size() % 3 != 0) {
            error = "mesh \"" + mesh.name + "\": arrays of different lengths";
            return false;
        }
        // Valid indices run from 0 to n - 1; with four vertices, 4 is refused.
        for (std::uint32_t i : p.indices)
            if (i >= n) {
                error = "mesh \"" + mesh.name + "\": index past the vertices";
                return false;
            }
        // Only the upper end is tested, as a material of -1 means none in tinygltf.
        if (p.material >= static_cast<int>(model.materials.size())) {
            error = "mesh \"" + mesh.name + "\": material out of range";
            return false;
        }
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.material = p.material;
        prim.attributes["POSITION"] =
            addFloats(m, reinterpret_cast<const float*>(p.positions.data()), n, 3, TINYGLTF_TYPE_VEC3, true);
        if (!p.normals.empty())
            prim.attributes["NORMAL"] = addFloats(m, reinterpret_cast<const float*>(p.normals.data()), n, 3,
                                                  TINYGLTF_TYPE_VEC3, false);
        if (!p.uv.empty())
            prim.attributes["TEXCOORD_0"] =
                addFloats(m, reinterpret_cast<const float*>(p.uv.data()), n, 2, TINYGLTF_TYPE_VEC2, false);
        if (!p.colors.empty())
            prim.attributes["COLOR_0"] = addFloats(m, reinterpret_cast<const float*>(p.colors.data()), n, 4,
                                                   TINYGLTF_TYPE_VEC4, false);
        if (!p.joints.empty()) {
            prim.attributes["JOINTS_0"] = addJoints(m, p.joints);
            prim.attributes["WEIGHTS_0"] = addFloats(m, reinterpret_cast<const float*>(p.weights.data()), n,
                                                     4, TINYGLTF_TYPE_VEC4, false);
        }
        prim.indices = addIndices(m, p.indices);
        out.primitives.push_back(std::move(prim));
    }
    // Meshes are added in the model's order, since nodes refer to them by position.
    m.meshes.push_back(std::move(out));
    return true;
}

// An exact comparison is enough, because it only decides whether a default can be left out. The
// equal rotation (-1, 0, 0, 0) does not match and is simply written.
bool isIdentity(const Quat& q) { return q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f; }

// The node tree as given: every index in range and every node below at most one parent, without cycles.
bool addNodes(const GltfModel& model, tinygltf::Model& m, tinygltf::Scene& scene, std::string& error) {
    const int count = static_cast<int>(model.nodes.size());
    // -1 marks a node that no other node has claimed as a child.
    std::vector<int> parent(count, -1);
    for (int i = 0; i < count; ++i) {
        const GltfNode& n = model.nodes[i];
        // Negative indices pass and are copied as they are; -1 is tinygltf's value for no mesh or
        // skin.
        if (n.mesh >= static_cast<int>(model.meshes.size()) ||
            n.skin >= static_cast<int>(model.skins.size())) {
            error = "node \"" + n.name + "\": mesh or skin out of range";
            return false;
        }
        for (int c : n.children) {
            // The range tests come first so that `parent[c]` is read only for a valid c. The last
            // test catches a child listed twice, be it by two nodes or by the same one.
            if (c < 0 || c >= count || c == i || parent[c] >= 0) {
                error = "node \"" + n.name + "\": bad child";
                return false;
            }
            parent[c] = i;
        }
    }
    // A walk without a cycle takes at most count - 1 steps. With three nodes where 0 and 1 are
    // each other's parent, the walk never meets -1 and is stopped at step 4.
    for (int i = 0; i < count; ++i) {  // a walk up longer than the tree means a cycle
        int steps = 0;
        for (int p = parent[i]; p >= 0; p = parent[p])
            if (++steps > count) {
                error = "node \"" + model.nodes[i].name + "\": the tree has a cycle";
                return false;
            }
    }
    for (const GltfNode& n : model.nodes) {
        tinygltf::Node out;
        out.name = n.name;
        out.mesh = n.mesh;
        out.skin = n.skin;
        // Default transforms stay empty and so out of the file; glTF readers take them as no
        // translation, no rotation and scale 1.
        if (n.translation != Vec3(0.0f))
            out.translation = {n.translation.x, n.translation.y, n.translation.z};
        // glTF stores the real part of a quaternion last.
        if (!isIdentity(n.rotation)) out.rotation = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
        if (n.scale != Vec3(1.0f)) out.scale = {n.scale.x, n.scale.y, n.scale.z};
        out.children = n.children;
        m.nodes.push_back(std::move(out));
    }
    // Given roots are used as they stand once shown to have no parent. Without any, each
    // parentless node becomes a root.
    if (!model.roots.empty()) {
        for (int r : model.roots)
            if (r < 0 || r >= count || parent[r] >= 0) {
                error = "a scene root that is no root node";
                return false;
            }
        scene.nodes = model.roots;
    } else {
        for (int i = 0; i < count; ++i)
            if (parent[i] < 0) scene.nodes.push_back(i);
    }
    return true;
}

bool addSkin(const GltfModel& model, const GltfSkin& skin, tinygltf::Model& m, std::string& error) {
    const int count = static_cast<int>(model.nodes.size());
    // The matrices are optional, but if present there must be one for each joint. Without them
    // glTF assumes identity matrices.
    if (skin.joints.empty() ||
        (!skin.inverseBindMatrices.empty() && skin.inverseBindMatrices.size() != skin.joints.size()) ||
        skin.skeleton >= count) {
        error = "skin \"" + skin.name + "\": joints and matrices do not match";
        return false;
    }
    for (int j : skin.joints)
        if (j < 0 || j >= count) {
            error = "skin \"" + skin.name + "\": joint out of range";
            return false;
        }
    tinygltf::Skin out;
    out.name = skin.name;
    // The order matters: JOINTS_0 values and the inverse bind matrices both refer to positions in
    // this list, not to node indices.
    out.joints = skin.joints;
    out.skeleton = skin.skeleton;
    if (!skin.inverseBindMatrices.empty()) {
        static_assert(sizeof(Mat4) == 16 * sizeof(float));  // column-major, as glTF stores it
        out.inverseBindMatrices =
            addFloats(m, reinterpret_cast<const float*>(skin.inverseBindMatrices.data()),
                      skin.inverseBindMatrices.size(), 16, TINYGLTF_TYPE_MAT4, false, 0);
    }
    m.skins.push_back(std::move(out));
    return true;
}

bool addAnimation(const GltfModel& model, const GltfAnimation& anim, tinygltf::Model& m, std::string& error) {
    tinygltf::Animation out;
    out.name = anim.name;
    for (const GltfChannel& ch : anim.channels) {
        bool rising = true;
        // Times must rise strictly: 0, 0.5, 0.5 is refused. A single key passes, since there is no
        // pair to compare.
        for (std::size_t i = 1; i < ch.times.size(); ++i) rising = rising && ch.times[i] > ch.times[i - 1];
        if (ch.node < 0 || ch.node >= static_cast<int>(model.nodes.size()) || ch.times.empty() ||
            ch.times.size() != ch.values.size() || !rising) {
            error = "animation \"" + anim.name + "\": a channel without rising keys for a node";
            return false;
        }
        tinygltf::AnimationSampler sampler;
        sampler.input = addFloats(m, ch.times.data(), ch.times.size(), 1, TINYGLTF_TYPE_SCALAR, true, 0);
        // Any mode other than Step is written as linear.
        sampler.interpolation = ch.interpolation == GltfChannel::Interpolation::Step ? "STEP" : "LINEAR";
        tinygltf::AnimationChannel channel;
        channel.target_node = ch.node;
        if (ch.path == GltfChannel::Path::Rotation) {
            sampler.output = addFloats(m, reinterpret_cast<const float*>(ch.values.data()), ch.values.size(),
                                       4, TINYGLTF_TYPE_VEC4, false, 0);
            channel.target_path = "rotation";
        } else {
            // Translation and scale keys are held as Vec4 but glTF wants three floats, so w is
            // dropped while packing: (1, 2, 3, 0) gives 1, 2, 3. addView copies the bytes, so this
            // vector may end with the block.
            std::vector<float> xyz;
            xyz.reserve(ch.values.size() * 3);
            for (const Vec4& v : ch.values) xyz.insert(xyz.end(), {v.x, v.y, v.z});
            sampler.output = addFloats(m, xyz.data(), ch.values.size(), 3, TINYGLTF_TYPE_VEC3, false, 0);
            channel.target_path = ch.path == GltfChannel::Path::Scale ? "scale" : "translation";
        }
        // Taken before the push, so the first sampler gets 0. The index counts within this
        // animation, and every channel has a sampler of its own.
        channel.sampler = static_cast<int>(out.samplers.size());
        out.samplers.push_back(std::move(sampler));
        out.channels.push_back(std::move(channel));
    }
    m.animations.push_back(std::move(out));
    return true;
}

// Nodes come before skins and animations, and the meshes before all three. On false, `m` is partly
// filled and must not be encoded.
bool build(const GltfModel& model, tinygltf::Model& m, std::string& error) {
    m.asset.version = "2.0";
    m.asset.generator = "vantrel";
    // The helpers write into buffers[0], so it has to exist before the first mesh is added.
    m.buffers.resize(1);
    for (const GltfMaterial& mat : model.materials) m.materials.push_back(toGltf(mat));
    for (const GltfMesh& mesh : model.meshes)
        if (!addMesh(model, mesh, m, error)) return false;
    tinygltf::Scene scene;
    if (model.nodes.empty()) {  // a plain mesh file: one node per mesh
        // Joints and channels name nodes by index, and the nodes made below do not exist in the
        // source model.
        if (!model.skins.empty() || !model.animations.empty()) {
            error = "skins and animations need the node tree";
            return false;
        }
        for (std::size_t i = 0; i < model.meshes.size(); ++i) {
            tinygltf::Node node;
            node.name = model.meshes[i].name;
            node.mesh = static_cast<int>(i);
            m.nodes.push_back(std::move(node));
            scene.nodes.push_back(static_cast<int>(i));
        }
    } else if (!addNodes(model, m, scene, error)) {
        return false;
    }
    for (const GltfSkin& skin : model.skins)
        if (!addSkin(model, skin, m, error)) return false;
    for (const GltfAnimation& anim : model.animations)
        if (!addAnimation(model, anim, m, error)) return false;
    m.scenes.push_back(std::move(scene));
    m.defaultScene = 0;
    return true;
}

}  // namespace

// `out` is assigned only after encoding has succeeded, so a failure leaves its old content.
bool GltfModel::toGlb(std::vector<unsigned char>& out, std::string& error) const {
    tinygltf::Model m;
    if (!build(*this, m, error)) return false;
    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    // The last two arguments turn pretty printing off and the binary container on.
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
    // Encoding comes first, so a model that cannot be converted touches no file.
    if (!toGlb(bytes, error)) return false;
    // Written beside and renamed, so a reader never sees half a file.
    std::filesystem::path temp = file;
    // "city.glb" is first written as "city.glb.part" in the same directory, which keeps the rename
    // within one file system.
    temp += ".part";
    {
        // The enclosing block ends the stream's life, so the file is closed before it is renamed.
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
        // This reuses `ec`, so the message above has to be built first.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
