/*
 * Finds the lowest static geometry and tells listeners when a body that is not kinematic has its
 * centre of mass more than the fall margin below it. checkFalls first collects the newly fallen
 * bodies and only then calls their hooks, since a hook may remove bodies or components. The ground
 * height is cached until groundDirty is set again.
 */
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FallListener.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <exception>

std::optional<float> PhysicsSystem::lowestGround() {
    Impl& m = *impl_;
    rebuild();  // colliders added since the last step are built and placed first
    // The cached result may also be empty, when no static geometry was found.
    if (!m.groundDirty) return m.lowestGround;
    m.lowestGround.reset();
    for (const auto& c : m.colliders) {
        // Parts of a body, triggers and colliders without a built shape do not count as ground.
        if (c->body || !c->object || !c->shape || c->owner->isTrigger()) continue;
        btVector3 lo, hi;
        c->shape->getAabb(c->object->getWorldTransform(), lo, hi);
        if (!m.lowestGround || lo.y() < *m.lowestGround) m.lowestGround = lo.y();
    }
    m.groundDirty = false;
    return m.lowestGround;
}

void PhysicsSystem::checkFalls() {
    const std::optional<float> ground = lowestGround();
    if (!ground) return;
    // With the lowest ground at -2 and a margin of 50, the line is at -52.
    const float line = *ground - fallMargin;
    std::vector<Ref<Rigidbody>> fallen;
    for (auto& b : impl_->bodies) {
        if (b->owner->isKinematic()) continue;
        const bool below = b->body->getCenterOfMassPosition().y() < line;
        if (below && !b->fellOut) fallen.push_back(Ref<Rigidbody>::of(b->owner));
        b->fellOut = below;
    }
    for (const Ref<Rigidbody>& ref : fallen) {
        Rigidbody* body = ref.get();
        if (!body) continue;  // an earlier listener removed it
        GameObject& object = body->gameObject();
        std::vector<Ref<Behaviour>> listeners;
        for (auto& c : object.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && dynamic_cast<FallListener*>(b))
                listeners.push_back(Ref<Behaviour>::of(b));
        if (listeners.empty()) Log::info("{} fell below {:.1f} m, out of the world", object.name(), line);
        for (const Ref<Behaviour>& l : listeners) {
            // Looked up anew for each listener, as an earlier hook may have destroyed or disabled
            // it, or removed the body.
            Behaviour* b = l.get();
            Rigidbody* still = ref.get();
            if (!b || !still || !b->isActiveAndEnabled()) continue;
            // An exception from one hook is logged here, so the remaining listeners and bodies
            // still get their turn.
            try {
                dynamic_cast<FallListener*>(b)->onFellOutOfWorld(*still);
            } catch (const std::exception& ex) {
                Log::error("{}: fall hook failed: {}", object.name(), ex.what());
            } catch (...) {
                Log::error("{}: fall hook failed", object.name());
            }
        }
    }
}
