/*
 * Defines the shared joint hierarchy and sizes it to a build, then turns poses into
 * character-space matrices. Joint numbers index the name, parent and offset tables alike, so a
 * change to the enum must be made in all of them. The character faces +Z with its left side at
 * negative x, and the soles rest at y = 0.
 */
#include "HumanSkeleton.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace {

constexpr const char* kNames[kJointCount] = {
    "Hips",       "Spine",  "Chest",      "Neck",       "Head",       "Shoulder.L", "UpperArm.L",
    "LowerArm.L", "Hand.L", "Shoulder.R", "UpperArm.R", "LowerArm.R", "Hand.R",     "UpperLeg.L",
    "LowerLeg.L", "Foot.L", "Toes.L",     "UpperLeg.R", "LowerLeg.R", "Foot.R",     "Toes.R"};
// A parent's number must be lower than its child's, since world() reads the parent's finished
// matrix in a single pass.
constexpr int kParents[kJointCount] = {-1,         kHips,      kSpine,     kChest,     kNeck,      kChest,
                                       kShoulderL, kUpperArmL, kLowerArmL, kChest,     kShoulderR, kUpperArmR,
                                       kLowerArmR, kHips,      kUpperLegL, kLowerLegL, kFootL,     kHips,
                                       kUpperLegR, kLowerLegR, kFootR};

constexpr float kArmSlant = 12.0f;  // degrees out from the body in the A-pose

}  // namespace

const char* jointName(int joint) { return kNames[joint]; }
int jointParent(int joint) { return kParents[joint]; }

// A positive angle turns +Y towards +Z: it leans an upright back forward but swings a hanging arm
// or leg backward.
Quat rotX(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(1, 0, 0)); }
Quat rotY(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }
Quat rotZ(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1)); }

Skeleton21 makeSkeleton(const Proportions& p) {
    // Measures of a 1.78 m adult, scaled by height; widths also by build.
    const float h = p.height / 1.78f, w = p.width * h;
    // Sine and cosine split a bone's length into sideways and downward parts, so the slant leaves
    // the length at 0.29 or 0.26 times h.
    const float s = std::sin(glm::radians(kArmSlant)), c = std::cos(glm::radians(kArmSlant));
    Skeleton21 k;
    k.offset[kHips] = {0, 0.95f * h, 0};
    k.offset[kSpine] = {0, 0.10f * h, 0};
    k.offset[kChest] = {0, 0.20f * h, 0};
    k.offset[kNeck] = {0, 0.22f * h, 0};
    k.offset[kHead] = {0, 0.10f * h, 0};
    k.offset[kShoulderL] = {-0.035f * w, 0.17f * h, 0};
    k.offset[kUpperArmL] = {-0.145f * w, 0.0f, 0};
    k.offset[kLowerArmL] = {-0.29f * h * s, -0.29f * h * c, 0};
    k.offset[kHandL] = {-0.26f * h * s, -0.26f * h * c, 0};
    k.offset[kUpperLegL] = {-0.095f * w, -0.05f * h, 0};
    k.offset[kLowerLegL] = {0, -0.43f * h, 0};
    k.offset[kFootL] = {0, -0.40f * h, 0};
    k.offset[kToesL] = {0, -0.045f * h, 0.135f * h};
    // Right-side joints sit four places after their left twins (5 to 8 become 9 to 12), with x
    // mirrored.
    for (int j = kShoulderL; j <= kHandL; ++j) {
        const Vec3 o = k.offset[j];
        k.offset[j + 4] = {-o.x, o.y, o.z};
    }
    for (int j = kUpperLegL; j <= kToesL; ++j) {
        const Vec3 o = k.offset[j];
        k.offset[j + 4] = {-o.x, o.y, o.z};
    }
    return k;
}

Pose Skeleton21::reference() const {
    Pose pose;
    pose.hips = offset[kHips];
    return pose;
}

std::array<Mat4, kJointCount> Skeleton21::world(const Pose& pose) const {
    std::array<Mat4, kJointCount> out;
    for (int j = 0; j < kJointCount; ++j) {
        const Vec3 t = j == kHips ? pose.hips : offset[j];
        // Translating after rotating keeps the joint itself at its offset in the parent's frame;
        // its rotation moves only what hangs below it.
        const Mat4 local = glm::translate(Mat4(1.0f), t) * glm::mat4_cast(pose.rotation[j]);
        out[j] = kParents[j] < 0 ? local : out[kParents[j]] * local;
    }
    return out;
}

// A bone's length is the offset of the joint at its far end. The left side serves for both, as the
// right is its mirror.
float Skeleton21::upperArm() const { return glm::length(offset[kLowerArmL]); }
float Skeleton21::lowerArm() const { return glm::length(offset[kHandL]); }
float Skeleton21::upperLeg() const { return glm::length(offset[kLowerLegL]); }
float Skeleton21::lowerLeg() const { return glm::length(offset[kFootL]); }
// Sums the heights down the straight leg: (0.95 - 0.05 - 0.43 - 0.40) * h, so 0.07 m at a height
// of 1.78 m.
float Skeleton21::ankleHeight() const {
    return offset[kHips].y + offset[kUpperLegL].y + offset[kLowerLegL].y + offset[kFootL].y;
}
