/*
 * Turns a character toward the entry of Target picked by Constant::bikeIndex and keeps two
 * animation flags, Idle and Walk, opposite to each other. Start-up finds the component that
 * receives the flags; from then on each call of Walk makes one step, so the caller sets the pace.
 */
#include "menus/AnimationController.h"

#include "menus/AnimatorParameters.h"
#include "platform/core/Fields.h"
#include "state/Constant.h"

#include <glm/geometric.hpp>

void AnimationController::describe(Fields& f) {
    f("Target", Target)("Speed", Speed);
    f.handler("Idle", &AnimationController::Idle).handler("Walk", &AnimationController::Walk);
}

void AnimationController::start() {
    // The first live component that implements the interface wins. The cast goes through Component
    // because AnimatorParameters is not one itself.
    for (const auto& c : gameObject().components()) {
        if (auto* params = dynamic_cast<AnimatorParameters*>(c.get()); params && !c->isDestroyed()) {
            anim = params;
            animOwner_ = Ref<Component>::of(c.get());
            break;
        }
    }
    setBool("Idle", true);
}

void AnimationController::setBool(const char* name, bool value) {
    if (anim && animOwner_) anim->setBool(name, value);
}

// A bike index without a target leaves the character where it is.
Transform* AnimationController::target() const {
    const int i = Constant::bikeIndex;
    if (i < 0 || i >= static_cast<int>(Target.size())) return nullptr;
    return Target[static_cast<std::size_t>(i)].get();
}

void AnimationController::faceTarget(const Transform& t) { transform().lookAt(t.position()); }

void AnimationController::Idle() {
    if (Transform* t = target()) faceTarget(*t);
    setBool("Idle", true);
    setBool("Walk", false);
}

void AnimationController::Walk() {
    if (Transform* t = target()) {
        faceTarget(*t);
        const Vec3 from = transform().position();
        const Vec3 to = t->position();
        const Vec3 delta = to - from;
        // With Speed 0.3, a distance of 1.2 moves a quarter of delta, while one of 0.2 lands on
        // the target. The zero test matters for a negative Speed, which would otherwise divide by
        // zero.
        const float distance = glm::length(delta);
        // Landing on the target itself, not a rounding error short of it.
        transform().setPosition(distance <= Speed || distance == 0.0f ? to
                                                                      : from + delta * (Speed / distance));
    }
    setBool("Idle", false);
    setBool("Walk", true);
}
