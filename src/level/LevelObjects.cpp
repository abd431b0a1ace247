/*
 * Helpers that tolerate gaps in scene data: unset references are skipped, and the list form of
 * setShown applies the single form to each element.
 */
#include "level/LevelObjects.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <string>

namespace level {

void setShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->setActive(shown);
}

void setShown(const std::vector<Ref<GameObject>>& objects, bool shown) {
    for (const Ref<GameObject>& o : objects) setShown(o, shown);
}

bool isPlayer(const Collider& collider) {
    static const std::string kTag = "Player";
    if (collider.gameObject().compareTag(kTag)) return true;
    // Reached only when the collider's own object lacks the tag.
    const Rigidbody* body = collider.attachedRigidbody();
    return body && body->gameObject().compareTag(kTag);
}

}  // namespace level
