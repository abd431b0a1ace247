/*
 * Checks a waypoint's links when it wakes, derives nodeState from what follows it, and turns its
 * own collider into a trigger when the bike enters or something leaves.
 */
#include "traffic/Node.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "traffic/WaysControl.h"

void Node::describe(Fields& f) {
    f("previousNode", previousNode)("nextNode", nextNode)("widthDistance", widthDistance)(
        "nodeColor", nodeColor)("trafficMode", trafficMode)("nodeState", nodeState)("mode", mode)(
        "parentPath", parentPath)("firistNode", firistNode)("lastNode", lastNode)("trafficNode", trafficNode);
}

void Node::awake() {
    if (!previousNode) Log::error("previousNode is missing on : {} Node {}", parentPath, gameObject().name());
    if (!nextNode) {
        Log::error("NextNode is missing on : {} Node {}", parentPath, gameObject().name());
        // Without a next link there is nothing to judge by, so nodeState keeps its stored value.
        return;
    }
    // The last waypoint before a junction, in driving order, is the one a light stops cars at.
    nodeState = nextNode->getComponent<WaysControl>() ? "NextPoint" : "PreviousPoint";
}

void Node::onTriggerEnter(Collider& other) {
    // The tag may sit on the collider's object or, for a part of the bike, on the object of its
    // body; the log line names whichever carries it.
    GameObject* body = &other.gameObject();
    if (!body->compareTag("Bike")) {
        Rigidbody* rb = other.attachedRigidbody();
        if (!rb || !rb->gameObject().compareTag("Bike")) return;
        body = &rb->gameObject();
    }
    Log::info("{}", body->name());
    makeOwnColliderTrigger();
}

void Node::onTriggerExit(Collider&) { makeOwnColliderTrigger(); }

void Node::makeOwnColliderTrigger() {
    if (Collider* own = getComponent<Collider>()) own->setTrigger(true);
}
