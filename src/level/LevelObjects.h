#pragma once

#include "platform/core/Ref.h"

#include <vector>

class Collider;
class GameObject;

// Small pieces the level's volumes and results share.
namespace level {

// Shows or hides a scene object the scene may have left unset.
void setShown(const Ref<GameObject>& object, bool shown);
void setShown(const std::vector<Ref<GameObject>>& objects, bool shown);

// Entry `index` of a list the scene fills (per level, per bike), or null when the index is outside
// it or the slot was left empty.
template <class T>
T* entry(const std::vector<Ref<T>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

// The player's bike: the collider's object carries the tag "Player", or the body it belongs to does
// (a bike whose colliders sit on untagged children).
bool isPlayer(const Collider& collider);

}  // namespace level
