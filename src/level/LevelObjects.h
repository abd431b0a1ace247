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

// The player's bike: the collider's object carries the tag "Player", or the body it belongs to does
// (a bike whose colliders sit on untagged children).
bool isPlayer(const Collider& collider);

}  // namespace level
