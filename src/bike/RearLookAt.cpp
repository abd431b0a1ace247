#include "bike/RearLookAt.h"

#include "platform/core/Fields.h"

#include <glm/gtc/quaternion.hpp>

void RearLookAt::describe(Fields& f) { f("target", target)("position", position); }

void RearLookAt::update() {
    Transform* t = target.get();
    if (!t) return;
    const Vec3 dir = transform().localPosition() - t->localPosition() + position;
    if (glm::length(dir) < 1e-6f) return;
    const Vec3 f = glm::normalize(dir);
    // Forward is +z; pick an up that is not parallel to it.
    const Vec3 up = std::abs(f.y) > 0.999f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    transform().setLocalRotation(glm::quatLookAtLH(f, up));
}
