/*
 * Turns the sections that sliding wheels report into one mesh of quads. The first lateUpdate()
 * equips the wheels with WheelSkidmarks; these call AddSkidMark(), which fills the next ring slot,
 * works out its corners from the previous section of the same trail and sets `updated`. A later
 * lateUpdate() sees that flag and rebuilds the whole mesh from the ring. Callers hold running
 * indices, which become slots through a modulo by the buffer size, so the buffer must keep its
 * size while trails are open.
 */
#include "bike/Skidmarks.h"

#include "bike/WheelSkidmarks.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <memory>

namespace {

// A unit vector across the mark: perpendicular to its travel and to the ground normal.
Vec3 sideOf(const Vec3& travel, const Vec3& normal, const Vec4& previous) {
    // The cross product vanishes when there is no travel or when travel runs along the normal;
    // dividing by its length would then give no usable direction, hence the fallbacks below.
    const Vec3 side = glm::cross(travel, normal);
    const float length = glm::length(side);
    if (length > 1e-6f) return side / length;
    // A section laid on top of its predecessor has no direction of its own: keep the trail's.
    const Vec3 before(previous);
    // A zero tangent means the trail has no direction yet. Any fixed axis across the ground then
    // does, with the x axis as last resort when the normal itself points along z.
    if (glm::length(before) > 1e-6f) return glm::normalize(before);
    const Vec3 across = glm::cross(Vec3(0, 0, 1), normal);
    return glm::length(across) > 1e-6f ? glm::normalize(across) : Vec3(1, 0, 0);
}

}  // namespace

void Skidmarks::describe(Fields& f) {
    f("maxMarks", maxMarks, Limit::positive())("markWidth", markWidth, Limit::nonNegative())("groundOffset",
                                                                                             groundOffset);
}

void Skidmarks::awake() {
    skidmarks.assign(static_cast<std::size_t>(maxMarks), markSection{});
    MeshRenderer* holder = getComponent<MeshRenderer>();
    if (!holder) {
        // Black marks, their opacity from the vertices, casting no shadow.
        holder = gameObject().addComponent<MeshRenderer>();
        Material material;
        material.color = Color::black();
        material.vertexAlpha = true;
        holder->setMaterial(material);
        holder->setCastShadows(false);
    }
    // A mesh already on the renderer is kept and reused.
    if (!holder->editableMesh()) holder->setMesh(std::make_shared<Mesh>("Skidmarks"));
}

void Skidmarks::start() {
    // The vertices are world positions.
    if (transform().position() != Vec3(0)) transform().setPosition(Vec3(0));
}

Mesh* Skidmarks::mesh() const {
    const MeshRenderer* holder = getComponent<MeshRenderer>();
    return holder ? holder->editableMesh() : nullptr;
}

// Intensity above 1 is capped, while a negative one is refused. The empty-buffer test also
// protects the modulo below from dividing by zero. A caller that stores the returned -1 as its
// last index starts a new trail with its next section.
int Skidmarks::AddSkidMark(Vec3 pos, Vec3 normal, float intensity, int lastIndex) {
    intensity = std::min(intensity, 1.0f);
    if (intensity < 0 || skidmarks.empty()) return -1;
    const int size = static_cast<int>(skidmarks.size());
    // The oldest slot is reused once the ring is full: with 1024 slots, section 1030 lands in slot
    // 6.
    markSection& c = skidmarks[static_cast<std::size_t>(numMarks % size)];
    c.pos = pos + normal * groundOffset;
    c.normal = normal;
    c.intensity = intensity;
    c.lastIndex = lastIndex;
    if (lastIndex != -1) {
        markSection& p = skidmarks[static_cast<std::size_t>(lastIndex % size)];
        const Vec3 side = sideOf(c.pos - p.pos, normal, p.tangent);
        // The corners lie half a width to either side: a markWidth of 0.275 puts each 0.1375 from
        // the centre.
        const Vec3 half = side * (markWidth * 0.5f);
        c.posl = c.pos + half;
        c.posr = c.pos - half;
        c.tangent = Vec4(side, 1);
        if (p.lastIndex == -1) {
            // A trail's first quad has no length: its start takes the second section's corners.
            p.tangent = c.tangent;
            p.posl = c.pos + half;
            p.posr = c.pos - half;
        }
    }
    updated = true;
    // The running index is returned, not the slot, so that rebuildMesh() can tell whether a
    // predecessor has since been overwritten.
    return numMarks++;
}

void Skidmarks::lateUpdate() {
    // However many sections were added since the last call, they cost a single rebuild.
    if (!skidmake) giveWheelsMarks();
    if (updated) rebuildMesh();
}

void Skidmarks::giveWheelsMarks() {
    // Only the wheels there now; vehicles made later ride without marks.
    for (WheelCollider* wheel : scene().findObjectsOfType<WheelCollider>(true))
        if (!wheel->getComponent<WheelSkidmarks>()) wheel->gameObject().addComponent<WheelSkidmarks>();
    // Set even when no wheel was found, so the scene is searched once.
    skidmake = true;
}

void Skidmarks::rebuildMesh() {
    updated = false;
    Mesh* target = mesh();
    if (!target) return;
    target->clear();
    std::vector<Vec3> vertices, normals;
    std::vector<Vec4> tangents;
    std::vector<Color> colors;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> triangles;
    const int size = static_cast<int>(skidmarks.size());
    // Until the ring has filled, the slots from numMarks on hold no section and are not read.
    const int count = std::min(numMarks, size);
    for (int i = 0; i < count; ++i) {
        // With 1024 slots and numMarks at 1030, a section whose lastIndex is 6 or less is skipped:
        // slot 5 now holds section 1029, and slot 6 is written next. One with lastIndex 7 is still
        // drawn.
        const markSection& c = skidmarks[static_cast<std::size_t>(i)];
        // Left out once the predecessor is overwritten, or is the next section to be.
        if (c.lastIndex == -1 || c.lastIndex <= numMarks - size) continue;
        const markSection& p = skidmarks[static_cast<std::size_t>(c.lastIndex % size)];
        // Index of this quad's first vertex. Quads do not share vertices, so each adds four, and
        // its two triangles meet along the diagonal from k + 1 to k + 2.
        const auto k = static_cast<std::uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {p.posl, p.posr, c.posl, c.posr});
        normals.insert(normals.end(), {p.normal, p.normal, c.normal, c.normal});
        tangents.insert(tangents.end(), {p.tangent, p.tangent, c.tangent, c.tangent});
        colors.insert(colors.end(), {Color{0, 0, 0, p.intensity}, Color{0, 0, 0, p.intensity},
                                     Color{0, 0, 0, c.intensity}, Color{0, 0, 0, c.intensity}});
        uv.insert(uv.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)});
        triangles.insert(triangles.end(), {k, k + 2, k + 1, k + 2, k + 3, k + 1});
    }
    target->setVertices(std::move(vertices));
    target->setNormals(std::move(normals));
    target->setTangents(std::move(tangents));
    target->setTriangles(std::move(triangles));
    target->setColors(std::move(colors));
    target->setUv(std::move(uv));
}
