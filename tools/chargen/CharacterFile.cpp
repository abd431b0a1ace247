/*
 * Turns a look into a complete glTF model: its proportions give a skeleton, the skeleton a mesh,
 * and these together the skin, the node tree and the animation channels. The vertices, the joint
 * nodes' rest transforms and the inverse bind matrices must all describe the same bind pose, or
 * the skinned body would be distorted even at rest. Parts refer to each other by index, so the
 * order in which nodes and joints are pushed matters.
 */
#include "CharacterFile.h"

#include "BodyBuilder.h"
#include "Clips.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

// Moves the reference-pose mesh into the bind pose (the rider's seat) the way the skinning will.
void poseMesh(SkinMesh& mesh, const std::array<Mat4, kJointCount>& from,
              const std::array<Mat4, kJointCount>& to) {
    // Each matrix carries a point out of its joint's `from` frame and into the `to` frame. A
    // vertex then takes the weighted sum of its four, so its weights must add up to 1 for it to
    // land in the right place.
    std::array<Mat4, kJointCount> move;
    for (int j = 0; j < kJointCount; ++j) move[j] = to[j] * glm::inverse(from[j]);
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        const Influence& inf = mesh.influences[v];
        Mat4 m(0.0f);
        for (int k = 0; k < 4; ++k) m += move[inf.joint[k]] * inf.weight[k];
        mesh.positions[v] = Vec3(m * Vec4(mesh.positions[v], 1.0f));
        const Vec3 n = glm::mat3(m) * mesh.normals[v];
        // Opposed joint rotations can blend a normal down to almost nothing, and normalizing that
        // would give NaN, so straight up stands in.
        mesh.normals[v] = glm::length(n) > 1e-8f ? glm::normalize(n) : Vec3(0, 1, 0);
    }
}

// glTF stores a quaternion as x, y, z, w. Negating all four parts leaves the rotation unchanged.
Vec4 xyzw(const Quat& q) {
    const Quat p = q.w < 0 ? -q : q;  // one hemisphere, so neighbouring keys blend the short way
    return {p.x, p.y, p.z, p.w};
}

}  // namespace

GltfModel buildCharacter(const CharacterLook& look) {
    const Skeleton21 skeleton = makeSkeleton(look.body);
    SkinMesh mesh = buildBody(look, skeleton);
    Pose bind = skeleton.reference();
    if (look.rider) {
        bind = riderSeat(skeleton);
        poseMesh(mesh, skeleton.world(skeleton.reference()), skeleton.world(bind));
    }
    const auto bindWorld = skeleton.world(bind);

    GltfModel model;
    GltfMaterial material;
    material.name = "Skin";  // white: the vertex colours carry the look
    model.materials.push_back(material);

    GltfPrimitive prim;
    prim.material = 0;
    prim.positions = mesh.positions;
    prim.normals = mesh.normals;
    prim.colors = mesh.colors;
    prim.indices = mesh.indices;
    for (const Influence& inf : mesh.influences) {
        std::array<std::uint16_t, 4> joints{};
        // These index the skin's joint list, not the nodes: kHead is 4 here but node 6 in the
        // tree.
        for (int k = 0; k < 4; ++k) joints[k] = static_cast<std::uint16_t>(inf.joint[k]);
        prim.joints.push_back(joints);
        prim.weights.push_back(inf.weight);
    }
    GltfMesh body;
    body.name = "Body";
    body.primitives.push_back(std::move(prim));
    model.meshes.push_back(std::move(body));

    // Nodes: 0 the root, 1 the mesh, 2.. the joints in skeleton order.
    constexpr int kFirstJoint = 2;
    GltfNode root;
    root.name = look.name;
    root.children = {kFirstJoint + kHips, 1};
    model.nodes.push_back(root);
    GltfNode meshNode;
    meshNode.name = "Body";
    meshNode.mesh = 0;
    meshNode.skin = 0;
    model.nodes.push_back(meshNode);
    GltfSkin skin;
    skin.name = "Human";
    skin.skeleton = kFirstJoint + kHips;
    for (int j = 0; j < kJointCount; ++j) {
        GltfNode node;
        node.name = jointName(j);
        node.translation = j == kHips ? bind.hips : skeleton.offset[j];
        node.rotation = glm::normalize(bind.rotation[j]);
        // The chest (joint 2) collects joints 3, 5 and 9, which become nodes 5, 7 and 11.
        for (int c = 0; c < kJointCount; ++c)
            if (jointParent(c) == j) node.children.push_back(kFirstJoint + c);
        model.nodes.push_back(node);
        skin.joints.push_back(kFirstJoint + j);
        skin.inverseBindMatrices.push_back(glm::inverse(bindWorld[j]));
    }
    model.skins.push_back(skin);
    model.roots = {0};

    // Degrees. Hem -0.02 with girth 1.22 gives 5 + 2.64 = 7.64; a girth under 1 with no low hem
    // goes slightly negative and brings the arms in. The rider's clips don't use it.
    const float armsOut = (look.hemEnd < 0 ? 5.0f : 0.0f) + (look.body.girth - 1.0f) * 12.0f;
    const std::vector<PoseClip> clips =
        look.rider ? riderClips(skeleton) : pedestrianClips(skeleton, armsOut);
    for (const PoseClip& clip : clips) {
        GltfAnimation anim;
        anim.name = clip.name;
        GltfChannel hips;
        hips.node = kFirstJoint + kHips;
        hips.path = GltfChannel::Path::Translation;
        hips.times = clip.times;
        // Only the hips get a translation track, as bone lengths stay fixed. The fourth component
        // is filler, because rotations share the same Vec4 values.
        for (const Pose& p : clip.poses) hips.values.push_back(Vec4(p.hips, 0.0f));
        anim.channels.push_back(hips);
        for (int j = 0; j < kJointCount; ++j) {
            GltfChannel rot;
            rot.node = kFirstJoint + j;
            rot.path = GltfChannel::Path::Rotation;
            rot.times = clip.times;
            for (const Pose& p : clip.poses) rot.values.push_back(xyzw(glm::normalize(p.rotation[j])));
            anim.channels.push_back(rot);
        }
        model.animations.push_back(std::move(anim));
    }
    return model;
}
