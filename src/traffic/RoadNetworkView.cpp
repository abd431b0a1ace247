/*
 * Draws the road network for developers on each overlay call. onOverlay opens a canvas, lets draw
 * fill it with paths, junctions and trigger volumes, and then submits it; nothing is stored
 * between calls. Waypoints, junctions and volumes farther than kViewDistance from the canvas eye
 * are left out, while the lines along a path are drawn at full length. The helpers add to the
 * canvas and change nothing in the scene.
 */
#include "traffic/RoadNetworkView.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/overlay/WorldCanvas.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "traffic/Node.h"
#include "traffic/VehiclePath.h"
#include "traffic/WaysControl.h"

#include <glm/geometric.hpp>

namespace {

const Color kJunctionColor{0.1f, 0.35f, 1.0f, 1.0f};
const Color kVolumeColor{1.0f, 0.2f, 0.9f, 1.0f};

Color faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

bool inView(const WorldCanvas& canvas, const Vec3& at) {
    return glm::distance(canvas.eye(), at) <= RoadNetworkView::kViewDistance;
}

// The horizontal direction across the road at a waypoint, from its links.
Vec3 across(const Node& node) {
    const Vec3 at = node.transform().position();
    // The next link gives the direction of travel, then the previous one; a waypoint without links
    // falls back to +z.
    Vec3 along(0, 0, 1);
    if (const GameObject* next = node.nextNode.get())
        along = next->transform().position() - at;
    else if (const GameObject* previous = node.previousNode.get())
        along = at - previous->transform().position();
    along.y = 0;
    // Two points above each other leave nothing once y is dropped, and a zero vector cannot be
    // normalized. For travel along (0, 0, 1) the result is (1, 0, 0), a quarter turn in the ground
    // plane.
    if (glm::dot(along, along) < 1e-6f) along = Vec3(0, 0, 1);
    return glm::normalize(Vec3(along.z, 0, -along.x));
}

void drawWaypoint(const Node& node, WorldCanvas& canvas) {
    const Vec3 at = node.transform().position();
    const Vec3 side = across(node) * node.widthDistance;
    canvas.line(at - side, at + side, faded(node.nodeColor, 0.6f), 1.0f);
    canvas.point(at, node.nodeColor, 3.0f);
    if (node.trafficNode) {
        const Color state = RoadNetworkView::trafficColor(node.trafficMode);
        canvas.wireCircle(at, 1.5f, state, 2.5f);
        canvas.point(at, state, 5.0f);
    }
}

void drawPath(const VehiclePath& path, WorldCanvas& canvas) {
    const auto& children = path.transform().children();
    const Node* previous = nullptr;
    for (Transform* child : children) {
        const Node* node = child->gameObject().getComponent<Node>();
        // Children without a Node are skipped, and the line then joins the waypoints on either
        // side of them.
        if (!node) continue;
        const Vec3 at = node->transform().position();
        if (previous) canvas.line(previous->transform().position(), at, path.pathColor, 2.5f);
        previous = node;
        if (inView(canvas, at)) drawWaypoint(*node, canvas);
    }
    // The ends' links to their junctions, fainter than the road itself.
    if (children.empty()) return;
    // The end links are taken from the first and last child; an end child without a Node gets no
    // link line.
    if (const Node* first = children.front()->gameObject().getComponent<Node>(); first && first->previousNode)
        canvas.line(first->previousNode->transform().position(), first->transform().position(),
                    faded(path.pathColor, 0.45f), 1.5f);
    if (const Node* last = children.back()->gameObject().getComponent<Node>(); last && last->nextNode)
        canvas.line(last->transform().position(), last->nextNode->transform().position(),
                    faded(path.pathColor, 0.45f), 1.5f);
}

void drawJunction(const WaysControl& junction, WorldCanvas& canvas) {
    const Vec3 at = junction.transform().position();
    canvas.wireCircle(at, 2.0f, kJunctionColor, 2.0f);
    canvas.point(at, kJunctionColor, 4.0f);
    // Exits are numbered from 1, and at most 4 are drawn even if ways is larger.
    for (int k = 1; k <= 4 && k <= junction.ways; ++k) {
        const GameObject* exit = junction.way(k).get();
        if (!exit) continue;
        const Vec3 e = exit->transform().position();
        canvas.wireBox(Mat4(1), e, Vec3(1), kJunctionColor);
        canvas.label(e + Vec3(0, 1.5f, 0), kJunctionColor, junction.wayMode(k) == 0 ? "OneWay" : "TwoWay");
    }
}

void drawVolumes(const Scene& scene, WorldCanvas& canvas) {
    const int layer = scene.runtime().layerFromName("Volume");
    // A negative index stands for a layer name that was not found, so there are no volumes to
    // show.
    if (layer < 0) return;
    for (const Collider* c : scene.findObjectsOfType<Collider>()) {
        const GameObject& o = c->gameObject();
        if (o.layer() != layer || !c->isTrigger() || !inView(canvas, o.transform().position())) continue;
        if (const auto* box = dynamic_cast<const BoxCollider*>(c)) {
            canvas.wireBox(o.transform().localToWorldMatrix(), box->center(), box->size(), kVolumeColor,
                           2.0f);
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
            const Vec3 scale = glm::abs(o.transform().lossyScale());
            // The circle follows the largest axis of an uneven scale: radius 2 with scale (1, -3,
            // 2) gives 6. The absolute value above is needed for mirrored objects.
            const float radius = sphere->radius() * std::max({scale.x, scale.y, scale.z});
            canvas.wireCircle(o.transform().transformPoint(sphere->center()), radius, kVolumeColor, 2.0f, 24);
        }
    }
}

}  // namespace

Color RoadNetworkView::trafficColor(TrafficMode mode) {
    switch (mode) {
        case TrafficMode::Go:
            return {0, 1, 0, 1};
        case TrafficMode::Wait:
            return {1, 0.92f, 0.016f, 1};
        case TrafficMode::Stop:
            return {1, 0, 0, 1};
    }
    // Reached for a value outside the three cases; white sets it apart from them.
    return Color::white();
}

void RoadNetworkView::draw(const Scene& scene, WorldCanvas& canvas) {
    for (const VehiclePath* path : scene.findObjectsOfType<VehiclePath>()) drawPath(*path, canvas);
    for (const WaysControl* junction : scene.findObjectsOfType<WaysControl>())
        if (inView(canvas, junction->transform().position())) drawJunction(*junction, canvas);
    drawVolumes(scene, canvas);
}

void RoadNetworkView::onOverlay() {
    std::optional<WorldCanvas> canvas = WorldCanvas::begin(runtime());
    // begin may give no canvas, in which case the scene is not searched at all.
    if (!canvas) return;
    draw(scene(), *canvas);

    canvas->submit();
}
