/*
 * Converts joint rotations between parent-relative and character space, bends two-bone limbs to a
 * target and samples posing functions into keyed clips. A pose stores each rotation relative to
 * its parent, so the setters build on worldRotation, which multiplies up the parent chain. reach
 * starts from the upper joint's current world position, so pose the ancestors first: moving them
 * afterwards carries the limb's tip off its target.
 */
#include "PoseTools.h"

#include "platform/anim/TwoBoneIk.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

Quat worldRotation(const Pose& pose, int joint) {
    Quat q = pose.rotation[joint];
    for (int p = jointParent(joint); p >= 0; p = jointParent(p)) q = pose.rotation[p] * q;
    return q;
}

Vec3 worldPosition(const Skeleton21& k, const Pose& pose, int joint) { return Vec3(k.world(pose)[joint][3]); }

void setWorldRotation(Pose& pose, int joint, const Quat& world) {
    const int parent = jointParent(joint);
    const Quat parentWorld = parent >= 0 ? worldRotation(pose, parent) : Quat(1, 0, 0, 0);
    pose.rotation[joint] = glm::normalize(glm::inverse(parentWorld) * world);
}

void reach(const Skeleton21& k, Pose& pose, int upper, const Vec3& target, const Vec3& pole) {
    // The limb's three joints must have consecutive indices, and the upper one must have a parent.
    const int mid = upper + 1, end = upper + 2;
    const float l1 = glm::length(k.offset[mid]), l2 = glm::length(k.offset[end]);
    const Vec3 root = worldPosition(k, pose, upper);
    const Quat parentWorld = worldRotation(pose, jointParent(upper));
    Vec3 toTarget = target - root;
    // Keeps the bones' triangle from collapsing: lengths 0.3 and 0.25 allow distances from 0.051
    // to about 0.549.
    const float dist = std::clamp(glm::length(toTarget), std::abs(l1 - l2) + 1e-3f, (l1 + l2) * 0.999f);
    const Vec3 e1 = glm::normalize(toTarget);
    Vec3 e2 = pole - e1 * glm::dot(pole, e1);
    e2 = glm::length(e2) > 1e-5f ? glm::normalize(e2) : Vec3(0, 0, 1);
    // Law of cosines: the angle at the root between the first bone and the target line.
    const float cosB = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist), -1.0f, 1.0f);
    const float sinB = std::sqrt(1 - cosB * cosB);
    const Vec3 middle = root + l1 * (cosB * e1 + sinB * e2);
    const Vec3 tip = root + e1 * dist;

    const Quat upperRest = parentWorld;  // the upper joint's world rotation with an identity local
    const Quat upperWorld = rotationBetween(upperRest * k.offset[mid], middle - root) * upperRest;
    pose.rotation[upper] = glm::normalize(glm::inverse(parentWorld) * upperWorld);
    const Quat lowerWorld = rotationBetween(upperWorld * k.offset[end], tip - middle) * upperWorld;
    pose.rotation[mid] = glm::normalize(glm::inverse(upperWorld) * lowerWorld);
}

PoseClip keyClip(const std::string& name, float duration, int keys, bool loop,
                 const std::function<Pose(float)>& pose) {
    PoseClip clip;
    clip.name = name;
    clip.loop = loop;
    // Needs keys of at least 1; 8 keys over 2 seconds give 9 poses, 0.25 apart.
    for (int i = 0; i <= keys; ++i) {
        const float t = duration * i / keys;
        clip.times.push_back(t);
        clip.poses.push_back(loop && i == keys ? clip.poses.front() : pose(t));
    }
    return clip;
}
