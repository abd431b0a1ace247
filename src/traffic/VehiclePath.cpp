/*
 * Gives a path a single road kind by copying the mode of its first child to every child that
 * carries a Node.
 */
#include "traffic/VehiclePath.h"

#include "platform/core/Fields.h"
#include "traffic/Node.h"

void VehiclePath::describe(Fields& f) {
    f("pathColor", pathColor)("nodeComponent", nodeComponent)("firstNode", firstNode);
}

void VehiclePath::start() {
    const auto& children = transform().children();
    if (children.empty()) return;
    GameObject& first = children.front()->gameObject();
    // Set before the Node check, so firstNode is filled even when no mode can be copied.
    firstNode = first.ref();
    const Node* firstWaypoint = first.getComponent<Node>();
    if (!firstWaypoint) return;
    const std::string mode = firstWaypoint->mode;
    for (Transform* child : children)
        if (Node* node = child->gameObject().getComponent<Node>()) node->mode = mode;
}
