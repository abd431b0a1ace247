#pragma once

#include "CharacterLooks.h"
#include "HumanSkeleton.h"
#include "SkinMesh.h"

// The character's body in the standing reference pose: torso, limbs, hands, shoes, head and what it
// wears, each vertex weighted to the joints it moves with.
SkinMesh buildBody(const CharacterLook& look, const Skeleton21& skeleton);
