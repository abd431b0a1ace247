#include "traffic/DestroyGameObject.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "traffic/AIContoller.h"
#include "traffic/TrafficStats.h"

#include <glm/geometric.hpp>

#include <algorithm>

bool RecycledBody::isVisible() const {
    if (const MeshRenderer* m = mesh.get(); m && m->isVisible()) return true;
    const SkinnedMeshRenderer* s = skinned.get();
    return s && s->isVisible();
}

void FieldCodec<RecycledBody>::read(const Json& j, RecycledBody& v, FieldContext& c) {
    c.deferReference(j, [&v](GameObject* object, Component* component) -> std::string {
        v = {};
        if (!object) return {};
        auto* mesh =
            component ? dynamic_cast<MeshRenderer*>(component) : object->getComponent<MeshRenderer>();
        auto* skinned = component ? dynamic_cast<SkinnedMeshRenderer*>(component)
                                  : object->getComponent<SkinnedMeshRenderer>();
        if (mesh) v.mesh = Ref<MeshRenderer>::of(mesh);
        if (skinned) v.skinned = Ref<SkinnedMeshRenderer>::of(skinned);
        return v ? std::string() : "has no MeshRenderer or SkinnedMeshRenderer";
    });
}

Json FieldCodec<RecycledBody>::write(const RecycledBody& v, FieldContext& c) {
    if (const MeshRenderer* m = v.mesh.get()) return c.writeReference(&m->gameObject(), m);
    if (const SkinnedMeshRenderer* s = v.skinned.get()) return c.writeReference(&s->gameObject(), s);
    return Json();
}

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
    if (myBody.isVisible()) return;
    if (TrafficStats* stats = runtime().system<TrafficStats>()) {
        if (vehicle) stats->carRecycled(*root);
        if (human) stats->pedestrianRecycled();
    }
    scene().destroy(root);
    AIContoller* manager = AIContoller::manager.get();
    if (!manager) return;
    // Counts never go below zero: cars the level author placed carry a recycler too.
    if (human) manager->currentHumans = std::max(0, manager->currentHumans - 1);
    if (vehicle) manager->currentVehicles = std::max(0, manager->currentVehicles - 1);
}
