/*
 * Converts a glTF model into a `SkinnedModel`: a skeleton, a mesh with its vertex bindings, a
 * reach per joint, and clips. `load` reads the file through the model cache and keeps the built
 * result; `build` does the conversion and stops at the first fault with a message. Joints are
 * renumbered so that parents precede children, and the parents, bind matrices, vertex slots and
 * tracks must all use that new numbering. Nodes between joints disappear, their transforms folded
 * into the rest pose and the keys of the joint below.
 */
#include "platform/anim/Skeleton.h"

#include "platform/model/GltfModel.h"
#include "platform/model/ModelCache.h"
#include "platform/render/Mesh.h"
#include "platform/render/ModelMesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <map>
#include <mutex>

namespace {

// `child` seen from its parent's parent: exact for uniform scales, which joints have.
JointPose compose(const JointPose& parent, const JointPose& child) {
    // The child's offset is scaled, then rotated, then moved by the parent. With a parent at (1,
    // 0, 0), scale 2 and no rotation, a child at (3, 0, 0) lands at (7, 0, 0).
    return {parent.position + parent.rotation * (parent.scale * child.position),
            parent.rotation * child.rotation, parent.scale * child.scale};
}

bool isIdentity(const JointPose& p) {
    return p.position == Vec3(0.0f) && p.rotation == Quat(1, 0, 0, 0) && p.scale == Vec3(1.0f);
}

// A file's rotation made unit length; none for one that cannot be (all zero, not a number).
Quat unit(const Quat& q) {
    const float len = glm::length(q);
    return std::isfinite(len) && len > 1e-6f ? q / len : Quat(1, 0, 0, 0);
}

JointPose nodePose(const GltfNode& n) { return {n.translation, unit(n.rotation), n.scale}; }

Quat keyRotation(const Vec4& v) { return unit(Quat(v.w, v.x, v.y, v.z)); }  // stored x, y, z, w

// The joints of a skin in an order with parents first, keeping the skin's order where it already is.
struct JointOrder {
    std::vector<int> order;     // new index -> skin index
    std::vector<int> newIndex;  // skin index -> new index
    std::vector<int> parent;    // skin index -> parent skin index, -1 for a root
};

// Places `joint` after its ancestors; false when the parents go round in a loop.
bool place(JointOrder& o, int joint) {
    std::vector<int> chain;  // the joint and its ancestors not placed yet, nearest first
    // Stops at a root or at an ancestor placed by an earlier call; a joint that already has its
    // place yields an empty chain and nothing happens.
    for (int j = joint; j >= 0 && o.newIndex[static_cast<std::size_t>(j)] < 0;
         j = o.parent[static_cast<std::size_t>(j)]) {
        // A chain without repeats cannot be longer than the number of joints, so a longer one
        // means a loop.
        if (chain.size() > o.parent.size()) return false;
        chain.push_back(j);
    }
    // Walked backwards, so the farthest ancestor gets the lowest index. If skin joint 0 has parent
    // 1, the chain is 0, 1 and the placing order 1, 0: joint 1 becomes 0 and joint 0 becomes 1.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        o.newIndex[static_cast<std::size_t>(*it)] = static_cast<int>(o.order.size());
        o.order.push_back(*it);
    }
    return true;
}

// Both `jointOfNode` and `fold` must already use the new joint numbering, since `joint` indexes
// `fold` and is stored in the track. On failure `clip` is left half filled and the caller drops
// it.
bool buildClip(const GltfAnimation& anim, const std::vector<int>& jointOfNode,
               const std::vector<JointPose>& fold, SkeletalClip& clip, std::string& error) {
    clip.name = anim.name;
    // One track per joint and kind of interpolation, so a joint whose rotation steps while its
    // position glides keeps both.
    std::map<std::pair<int, bool>, std::size_t> trackOf;
    for (const GltfChannel& c : anim.channels) {
        if (c.node < 0 || static_cast<std::size_t>(c.node) >= jointOfNode.size()) {
            error = "animation \"" + anim.name + "\": channel node out of range";
            return false;
        }
        const int joint = jointOfNode[static_cast<std::size_t>(c.node)];
        if (joint < 0) continue;  // moves a node that is no joint of the skin
        if (c.times.empty() || c.values.size() != c.times.size()) {
            error = "animation \"" + anim.name + "\": key values do not match the key times";
            return false;
        }
        const bool step = c.interpolation == GltfChannel::Interpolation::Step;
        // The map holds indices and not pointers, because `clip.tracks` may move its elements as
        // it grows.
        auto [it, added] = trackOf.try_emplace({joint, step}, clip.tracks.size());
        if (added) {
            clip.tracks.emplace_back();
            clip.tracks.back().joint = joint;
            clip.tracks.back().step = step;
        }
        SkeletalClip::Track& t = clip.tracks[it->second];
        const JointPose& f = fold[static_cast<std::size_t>(joint)];
        const bool folded = !isIdentity(f);
        switch (c.path) {
            case GltfChannel::Path::Translation:
                // Each case replaces the keys whole, so if two channels drive the same joint, path
                // and kind of interpolation, the later one wins.
                t.positionTimes = c.times;
                t.positions.clear();
                // A key is relative to the node's own parent, which may not be a bone, so the fold
                // brings it into the space of the parent joint. With a fold at (0, 1, 0), scale 2
                // and no rotation, the key (1, 0, 0) becomes (2, 1, 0).
                for (const Vec4& v : c.values)
                    t.positions.push_back(
                        folded ? compose(f, {Vec3(v), Quat(1, 0, 0, 0), Vec3(1.0f)}).position : Vec3(v));
                break;
            case GltfChannel::Path::Rotation:
                t.rotationTimes = c.times;
                t.rotations.clear();
                for (const Vec4& v : c.values) t.rotations.push_back(f.rotation * keyRotation(v));
                break;
            case GltfChannel::Path::Scale:
                t.scaleTimes = c.times;
                t.scales.clear();
                for (const Vec4& v : c.values) t.scales.push_back(f.scale * Vec3(v));
                break;
        }
        // `back()` is valid because empty key lists were refused above. The clip lasts as long as
        // its longest channel, given ascending times.
        clip.duration = std::max(clip.duration, c.times.back());
    }
    return true;
}

}  // namespace

// Returns the joint's index, or -1 when no joint has that name.
int Skeleton::find(const std::string& name) const {
    for (int i = 0; i < size(); ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

// The first clip of that name wins. The pointer leads into `clips`, so it holds only while the
// model lives.
const SkeletalClip* SkinnedModel::findClip(const std::string& name) const {
    for (const SkeletalClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Returns null on failure with the reason in `error`. The steps depend on each other: parents need
// the node tree, the new order needs the parents, and bindings and clips need the new order.
std::shared_ptr<const SkinnedModel> SkinnedModel::build(const GltfModel& model, std::string& error) {
    const std::size_t nodeCount = model.nodes.size();
    const GltfNode* meshNode = nullptr;
    // Only the first node with both a mesh and a skin is used.
    for (const GltfNode& n : model.nodes)
        if (n.mesh >= 0 && n.skin >= 0) {
            meshNode = &n;
            break;
        }
    // The comma expression sets the message and returns null in one statement, here and in the
    // checks below.
    if (!meshNode) return error = "the model has no skinned mesh", nullptr;
    if (static_cast<std::size_t>(meshNode->mesh) >= model.meshes.size() ||
        static_cast<std::size_t>(meshNode->skin) >= model.skins.size())
        return error = "node \"" + meshNode->name + "\": mesh or skin out of range", nullptr;
    const GltfSkin& skin = model.skins[static_cast<std::size_t>(meshNode->skin)];
    const GltfMesh& source = model.meshes[static_cast<std::size_t>(meshNode->mesh)];
    const std::size_t jointCount = skin.joints.size();
    if (jointCount == 0) return error = "skin \"" + skin.name + "\" has no joints", nullptr;
    if (jointCount > static_cast<std::size_t>(SkinnedMeshRenderer::kMaxJoints))
        return error = "skin \"" + skin.name + "\" has " + std::to_string(jointCount) +
                       " joints, more than the " + std::to_string(SkinnedMeshRenderer::kMaxJoints) +
                       " a skinned mesh may have",
               nullptr;
    if (skin.inverseBindMatrices.size() != jointCount)
        return error = "skin \"" + skin.name + "\": one inverse bind matrix per joint is needed", nullptr;

    // Parents by node; the tree is checked for loops while walking up.
    std::vector<int> parentNode(nodeCount, -1);
    // Child indices outside the node list are skipped. A node listed under two parents keeps the
    // later one.
    for (std::size_t i = 0; i < nodeCount; ++i)
        for (int c : model.nodes[i].children)
            if (c >= 0 && static_cast<std::size_t>(c) < nodeCount)
                parentNode[static_cast<std::size_t>(c)] = static_cast<int>(i);
    std::vector<int> jointOfNode(nodeCount, -1);  // skin index first, the new index later
    for (std::size_t j = 0; j < jointCount; ++j) {
        const int n = skin.joints[j];
        if (n < 0 || static_cast<std::size_t>(n) >= nodeCount ||
            jointOfNode[static_cast<std::size_t>(n)] >= 0)
            return error = "skin \"" + skin.name + "\": a joint node out of range or listed twice", nullptr;
        jointOfNode[static_cast<std::size_t>(n)] = static_cast<int>(j);
    }

    // Each joint's parent is its nearest joint ancestor; the nodes between (and above a root joint)
    // are folded into its rest pose and its keys, since only joints become bones.
    JointOrder order;
    order.parent.assign(jointCount, -1);
    order.newIndex.assign(jointCount, -1);
    std::vector<JointPose> fold(jointCount);  // by skin index
    for (std::size_t j = 0; j < jointCount; ++j) {
        std::size_t steps = 0;
        // Climbs to the nearest joint and multiplies each node passed onto the left of the fold,
        // so outer transforms apply last. For root, A, B, joint, where only the last is a joint,
        // the fold ends as root * A * B.
        for (int n = parentNode[static_cast<std::size_t>(skin.joints[j])]; n >= 0;
             n = parentNode[static_cast<std::size_t>(n)]) {
            // Catches loops made of plain nodes only. A loop that runs through joints ends this
            // climb at a joint and is caught by `place` below.
            if (++steps > nodeCount) return error = "the node tree has a loop", nullptr;
            if (const int pj = jointOfNode[static_cast<std::size_t>(n)]; pj >= 0) {
                order.parent[j] = pj;
                break;
            }
            fold[j] = compose(nodePose(model.nodes[static_cast<std::size_t>(n)]), fold[j]);
        }
    }
    for (std::size_t j = 0; j < jointCount; ++j)
        if (!place(order, static_cast<int>(j))) return error = "the joints' parents make a loop", nullptr;

    auto out = std::make_shared<SkinnedModel>();
    Skeleton& s = out->skeleton;
    for (std::size_t k = 0; k < jointCount; ++k) {
        const auto j = static_cast<std::size_t>(order.order[k]);
        const GltfNode& node = model.nodes[static_cast<std::size_t>(skin.joints[j])];
        std::string name = node.name.empty() ? "Joint" + std::to_string(j) : node.name;
        // Joints are looked up by name through `find`, which would never reach a second one of the
        // same name. The check also covers the made-up names: a nameless joint 3 clashes with a
        // node called "Joint3".
        if (s.find(name) >= 0)
            return error = "skin \"" + skin.name + "\": two joints named \"" + name + "\"", nullptr;
        s.names.push_back(std::move(name));
        // The parent was placed first, so its index is always lower than `k`.
        s.parents.push_back(order.parent[j] >= 0 ? order.newIndex[static_cast<std::size_t>(order.parent[j])]
                                                 : -1);
        // The node's own pose is relative to its node parent; the fold makes it relative to the
        // parent joint, or to the top of the node tree for a root.
        s.rest.push_back(compose(fold[j], nodePose(node)));
        s.inverseBind.push_back(skin.inverseBindMatrices[j]);
    }
    std::vector<JointPose> foldByJoint(jointCount);
    for (std::size_t k = 0; k < jointCount; ++k)
        foldByJoint[k] = fold[static_cast<std::size_t>(order.order[k])];
    // From here on the table holds new indices, as `buildClip` expects. The loops above needed the
    // skin's own numbering, so this cannot move up.
    for (int& j : jointOfNode)
        if (j >= 0) j = order.newIndex[static_cast<std::size_t>(j)];

    // The mesh as a rigid model builds it, with the vertex bindings in the same order.
    for (const GltfPrimitive& p : source.primitives) {
        if (p.joints.size() != p.positions.size() || p.weights.size() != p.positions.size())
            return error = "mesh \"" + source.name + "\": a primitive without joints and weights per vertex",
                   nullptr;
        for (std::size_t v = 0; v < p.positions.size(); ++v) {
            std::array<std::uint16_t, 4> slots{};
            Vec4 w = glm::max(p.weights[v], Vec4(0.0f));
            for (std::size_t c = 0; c < 4; ++c) {
                // A slot with no weight may hold a meaningless joint number; it is pointed at
                // joint 0 with weight 0. With a weight above zero the same number is an error.
                if (p.joints[v][c] >= jointCount) {
                    if (w[static_cast<int>(c)] > 0)
                        return error = "mesh \"" + source.name + "\": joint " +
                                       std::to_string(p.joints[v][c]) + " past the " +
                                       std::to_string(jointCount) + " joints of its skin",
                               nullptr;
                    w[static_cast<int>(c)] = 0;
                    continue;
                }
                slots[c] = static_cast<std::uint16_t>(order.newIndex[p.joints[v][c]]);
            }
            // Scales the weights to add up to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0).
            const float sum = w.x + w.y + w.z + w.w;
            // Unweighted vertices follow the first joint rather than collapsing to the origin.
            out->weights.push_back(std::isfinite(sum) && sum > 1e-6f ? w / sum : Vec4(1, 0, 0, 0));
            out->joints.push_back(slots);
        }
    }
    ModelMesh rigid = ModelMesh::build(model, source);
    out->mesh = rigid.mesh;
    out->baseColor = rigid.material.color;
    out->vertexColor = rigid.material.vertexColor;
    if (out->mesh->triangles().empty())
        return error = "mesh \"" + source.name + "\" has no triangles", nullptr;

    // In each joint's own space, where the bone's pose puts it.
    out->jointRadius.assign(jointCount, 0.0f);
    const std::vector<Vec3>& vertices = out->mesh->vertices();
    // Relies on `weights` and `joints` running parallel to the mesh's vertices.
    for (std::size_t v = 0; v < vertices.size(); ++v)
        for (int c = 0; c < 4; ++c) {
            if (out->weights[v][c] <= 0) continue;
            const std::size_t k = out->joints[v][static_cast<std::size_t>(c)];
            const float d = glm::length(Vec3(s.inverseBind[k] * Vec4(vertices[v], 1.0f)));
            out->jointRadius[k] = std::max(out->jointRadius[k], d);
        }

    for (const GltfAnimation& anim : model.animations) {
        SkeletalClip clip;
        if (!buildClip(anim, jointOfNode, foldByJoint, clip, error)) return nullptr;
        out->clips.push_back(std::move(clip));
    }
    return out;
}

std::shared_ptr<const SkinnedModel> SkinnedModel::load(const std::filesystem::path& file,
                                                       std::string& error) {
    static std::mutex mutex;
    static std::map<std::string,
                    std::pair<std::shared_ptr<const GltfModel>, std::shared_ptr<const SkinnedModel>>>
        built;
    std::error_code ec;
    // The normalised absolute path is the key, so "a/../b.glb" and "b.glb" share one entry.
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec).lexically_normal();
    if (!std::filesystem::is_regular_file(absolute, ec))
        return error = file.string() + ": no such file", nullptr;
    std::string why;
    const std::shared_ptr<const GltfModel> model = loadModelCached(absolute, why);
    if (!model) return error = file.string() + ": " + why, nullptr;
    // Held through the build, so a second thread asking for the same file waits and then finds it
    // done. Reading the file happens before the lock.
    const std::lock_guard lock(mutex);
    auto& entry = built[absolute.string()];
    // Built again only when the file was read again (rewritten during the run).
    if (entry.first != model || !entry.second) {
        entry.second = build(*model, why);
        entry.first = model;
    }
    if (!entry.second) error = file.string() + ": " + why;
    // Callers share ownership, so a model handed out earlier stays valid after its entry is
    // replaced.
    return entry.second;
}
