#pragma once

#include "HumanSkeleton.h"

#include <functional>
#include <string>
#include <vector>

Quat worldRotation(const Pose& pose, int joint);
Vec3 worldPosition(const Skeleton21& k, const Pose& pose, int joint);
// Sets the joint's local rotation so that its character-space rotation is `world`.
void setWorldRotation(Pose& pose, int joint, const Quat& world);
// Bends the limb starting at `upper` (UpperArm or UpperLeg) so its end joint reaches `target`, the
// middle joint bending towards `pole`. A target out of reach is met along the same line.
void reach(const Skeleton21& k, Pose& pose, int upper, const Vec3& target, const Vec3& pole);

// A clip as poses keyed in time. A looping clip's last key is its first, so it wraps without a jump.
struct PoseClip {
    std::string name;
    bool loop = true;
    std::vector<float> times;
    std::vector<Pose> poses;
};
// Samples `pose(t)` at `keys` + 1 even steps over `duration` seconds.
PoseClip keyClip(const std::string& name, float duration, int keys, bool loop,
                 const std::function<Pose(float)>& pose);
