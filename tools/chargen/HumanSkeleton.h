#pragma once

#include "platform/core/Math.h"

#include <array>

// The one skeleton every character shares: 21 joints, parents before children. Names are what the
// animation graphs, the ragdoll rig and the game's grip points look bones up by.
enum Joint : int {
    kHips,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kShoulderL,
    kUpperArmL,
    kLowerArmL,
    kHandL,
    kShoulderR,
    kUpperArmR,
    kLowerArmR,
    kHandR,
    kUpperLegL,
    kLowerLegL,
    kFootL,
    kToesL,
    kUpperLegR,
    kLowerLegR,
    kFootR,
    kToesR,
    kJointCount
};

const char* jointName(int joint);
int jointParent(int joint);  // -1 for the root

// Body measures of one look, in metres. The skeleton's joint offsets follow from them.
struct Proportions {
    float height = 1.78f;  // top of the head
    float width = 1.0f;    // shoulders, hips and girth against an average build
    float girth = 1.0f;    // belly and chest depth
};

// A pose as local joint rotations against the standing reference (identity = the A-pose), and where
// the hips are in the character's space.
struct Pose {
    std::array<Quat, kJointCount> rotation;
    Vec3 hips{0};
    Pose() { rotation.fill(Quat(1, 0, 0, 0)); }
};

struct Skeleton21 {
    // Offset of each joint from its parent in the standing reference (the root's is its position).
    std::array<Vec3, kJointCount> offset;
    // The standing reference pose: every rotation identity, hips at offset[kHips].
    Pose reference() const;
    // World (character space) matrices of every joint in `pose`.
    std::array<Mat4, kJointCount> world(const Pose& pose) const;
    float upperArm() const;
    float lowerArm() const;
    float upperLeg() const;
    float lowerLeg() const;
    float ankleHeight() const;  // ankle joint above the sole
};

Skeleton21 makeSkeleton(const Proportions& p);

// Rotations about the character's axes, in degrees.
Quat rotX(float degrees);
Quat rotY(float degrees);
Quat rotZ(float degrees);
