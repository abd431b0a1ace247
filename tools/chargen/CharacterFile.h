#pragma once

#include "CharacterLooks.h"

#include "platform/model/GltfModel.h"

// The whole character file: the root node named after the look with the skinned "Body" mesh node
// (skin "Human") beside the "Hips" joint tree, bound in the standing pose (the rider seated), and
// every clip of its kind.
GltfModel buildCharacter(const CharacterLook& look);
