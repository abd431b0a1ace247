#pragma once

#include "platform/core/Math.h"

// The turns (world space) that bend a two-bone limb (upper joint, lower joint, end joint) so that its
// end reaches a target: apply `upper` to the upper joint's world rotation, then `lower` to the lower
// joint's world rotation after that (new lower = lower * upper * old lower). The limb bends in the
// plane the lower joint (elbow, knee) shows now; a straight limb bends towards `bendHint`. A target
// out of reach gets the limb straight towards it; one too close gets it folded as far as it goes.
// Zero-length bones and coincident points give finite turns (identity where nothing can be done).
struct TwoBoneTurns {
    Quat upper{1, 0, 0, 0};
    Quat lower{1, 0, 0, 0};
};

TwoBoneTurns solveTwoBoneIk(const Vec3& upper, const Vec3& lower, const Vec3& end, const Vec3& target,
                            const Vec3& bendHint);

// The shortest rotation taking direction `from` onto direction `to`; identity when either is zero.
Quat rotationBetween(const Vec3& from, const Vec3& to);
