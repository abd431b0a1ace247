#pragma once

#include "PoseTools.h"

#include <vector>

// "Idle", "Walk", "Run", "TurnLeft", "TurnRight", "CrouchIdle", "CrouchWalk", "Jump", "Fall". Cycles
// stay in place: the hips bob but never travel.
// `armsOut` (degrees) holds the arms off a heavy build or a coat.
std::vector<PoseClip> pedestrianClips(const Skeleton21& k, float armsOut);

// The rider's seat on the bike: hips at the origin (the seat point), hands at the bars, feet on the
// pegs. The rider's model is bound in this pose.
Pose riderSeat(const Skeleton21& k);
// "Ride", "RideFast", "LeanLeft", "LeanRight", "Airborne", "Reverse".
std::vector<PoseClip> riderClips(const Skeleton21& k);
