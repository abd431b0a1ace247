#pragma once

#include "platform/anim/Skeleton.h"

// One track of a clip at `time` (seconds): linear position and scale, rotation along the shorter
// arc, or the held key of a stepped track; clamped to the first and last keys. Channels the track
// does not key keep the value of `base`.
JointPose sampleTrack(const SkeletalClip::Track& track, float time, const JointPose& base);

// Spherical interpolation from `a` to `b` the short way round (unit quaternions in, unit out).
Quat slerpShortest(const Quat& a, const Quat& b, float f);
