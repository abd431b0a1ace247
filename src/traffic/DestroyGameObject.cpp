#include "traffic/DestroyGameObject.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "traffic/AIContoller.h"
#include "traffic/TrafficStats.h"

#include <glm/geometric.hpp>

#include <algorithm>

void DestroyGameObject::describe(Fields& f) {
    f("clearDistance", clearDistance)("myRoot", myRoot)("myBody", myBody)("human", human)("vehicle", vehicle);
}

void DestroyGameObject::update() {
    // Visibility is that of the last frame drawn: on its first frame nothing has been drawn since
    // the object came, and a car on screen would read as unseen.
    if (!seenDrawn_) {
        seenDrawn_ = true;
        return;
    }
    const GameObject* player = AIContoller::playerObject();
    if (!player) return;
    GameObject* root = myRoot ? myRoot.get() : &gameObject();
    // Another recycler on the same car may have taken it this frame; its slot is given back once.
    if (root->isMarkedForDestroy()) return;
    if (glm::distance(transform().position(), player->transform().position()) <= clearDistance) return;
    const MeshRenderer* body = myBody.get();
    if (body && body->isVisible()) return;
    if (vehicle)
        if (TrafficStats* stats = runtime().system<TrafficStats>()) stats->carRecycled(*root);
    scene().destroy(root);
    AIContoller* manager = AIContoller::manager.get();
    if (!manager) return;
    // Counts never go below zero: cars the level author placed carry a recycler too.
    if (human) manager->currentHumans = std::max(0, manager->currentHumans - 1);
    if (vehicle) manager->currentVehicles = std::max(0, manager->currentVehicles - 1);
}
