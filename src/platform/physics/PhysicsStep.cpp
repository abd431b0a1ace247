#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/WheelSolver.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

namespace {

// Contact points farther apart than this are kept by Bullet but are not touching.
constexpr float kTouchDistance = 0.01f;  // metres

// Swept-sphere motion clamp for fast bodies. Bullet only does this for convex shapes and every body
// here is a compound, so the system runs it itself after the step.
class FirstObstacle : public btCollisionWorld::ClosestConvexResultCallback {
public:
    FirstObstacle(btRigidBody& self, btOverlappingPairCache& pairs, const btVector3& from,
                  const btVector3& to)
        : ClosestConvexResultCallback(from, to), self_(self), pairs_(pairs) {
        m_collisionFilterGroup = self.getBroadphaseHandle()->m_collisionFilterGroup;
        m_collisionFilterMask = self.getBroadphaseHandle()->m_collisionFilterMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == &self_ || !o->hasContactResponse() || !ClosestConvexResultCallback::needsCollision(proxy))
            return false;
        if (!self_.checkCollideWith(o)) return false;  // a body joined to this one
        return pairs_.getOverlapFilterCallback()->needBroadphaseCollision(proxy, self_.getBroadphaseHandle());
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // Only motion into a surface counts, and not what the body already touches (resting, sliding).
        const btVector3 n = normalInWorld
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const btVector3 motion = (m_convexToWorld - m_convexFromWorld).normalized();
        if (r.m_hitFraction <= 0 || n.dot(motion) > -0.2f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, true);
    }

private:
    btRigidBody& self_;
    btOverlappingPairCache& pairs_;
};

// A kinematic body's object jumping farther than this in one step was placed, not moved: the body
// goes there at rest instead of hitting everything on the way at hundreds of m/s.
constexpr float kPlacementDistance = 5.0f;  // metres

// Moves below these leave a body's sleep alone: they are rounding, not motion.
constexpr float kStillDistance = 1e-4f;  // metres
constexpr float kStillAngle = 1e-3f;     // radians

bool movesNoticeably(const btTransform& from, const btTransform& to) {
    if ((to.getOrigin() - from.getOrigin()).length2() > kStillDistance * kStillDistance) return true;
    // The turn between the two: its quaternion's vector part is sin(angle / 2).
    const btQuaternion turn = from.getRotation().inverse() * to.getRotation();
    const float halfSin = btVector3(turn.x(), turn.y(), turn.z()).length();
    return halfSin > std::sin(kStillAngle * 0.5f);
}

void clearChanged(BodyState& b) {
    b.owner->transform().hasChanged = false;
    for (ColliderState* c : b.children) c->owner->transform().hasChanged = false;
}

}  // namespace

void PhysicsSystem::physicsStep(float seconds) {
    Impl& m = *impl_;
    m.lastStep = seconds;
    rebuild();
    syncBeforeStep(seconds);
    for (auto& b : m.bodies)
        if (!b->wheels.empty() && !b->owner->isKinematic()) WheelSolver::solve(*b, seconds);
    m.world.stepSimulation(seconds, 0, seconds);
    for (auto& b : m.bodies) {
        btRigidBody& body = *b->body;
        if (b->owner->isKinematic() || !body.isActive() || body.getCcdMotionThreshold() <= 0) continue;
        const btVector3 from = b->preStepOrigin;
        const btVector3 to = body.getWorldTransform().getOrigin();
        if ((to - from).length2() <= body.getCcdSquareMotionThreshold()) continue;
        btSphereShape sphere(body.getCcdSweptSphereRadius());
        FirstObstacle cb(body, *m.world.getPairCache(), from, to);
        const btQuaternion q = btQuaternion::getIdentity();
        m.world.convexSweepTest(&sphere, btTransform(q, from), btTransform(q, to), cb, 0.0f);
        if (!cb.hasHit()) continue;
        // Stop at the surface; the next step's contact takes the impact.
        btTransform clamped = body.getWorldTransform();
        clamped.setOrigin(from.lerp(to, cb.m_closestHitFraction));
        body.setWorldTransform(clamped);
        body.setInterpolationWorldTransform(clamped);
        m.world.updateSingleAabb(&body);
    }
    writeBack();
    collectContacts();
}

void PhysicsSystem::syncBeforeStep(float seconds) {
    Impl& m = *impl_;
    for (auto& bs : m.bodies) {
        BodyState& b = *bs;
        Rigidbody& rb = *b.owner;
        btRigidBody& body = *b.body;
        Transform& t = rb.transform();
        bool childMoved = false;
        for (ColliderState* c : b.children) {
            childMoved |= c->owner->transform().hasChanged;
            if (c->owner->transform().hasChanged && c->builtScale != c->owner->transform().lossyScale())
                c->shapeDirty = m.structureDirty = true;  // rebuilt at the next step or query
        }
        bool followed = false;
        if (t.hasChanged) {
            const btTransform pose = bodyTransformFor(t.position(), t.rotation(), rb.centerOfMass());
            const btTransform from = body.getWorldTransform();
            if (rb.isKinematic() &&
                (pose.getOrigin() - from.getOrigin()).length2() < kPlacementDistance * kPlacementDistance) {
                // A kinematic body follows its (animated) object with the velocity of the move, so
                // that what it pushes, and the body itself once it turns dynamic, move on with it.
                btVector3 lin, ang;
                btTransformUtil::calculateVelocity(from, pose, seconds, lin, ang);
                body.setLinearVelocity(lin);
                body.setAngularVelocity(ang);
                body.setInterpolationWorldTransform(from);
                followed = true;
            } else {
                body.setInterpolationWorldTransform(pose);
                if (rb.isKinematic()) {
                    body.setLinearVelocity(btVector3(0, 0, 0));
                    body.setAngularVelocity(btVector3(0, 0, 0));
                }
            }
            body.setWorldTransform(pose);
            body.activate();
            b.prevPos = b.currPos = t.position();
            b.prevRot = b.currRot = t.rotation();
        }
        if (childMoved) {
            const btTransform shift(btQuaternion::getIdentity(), toBt(-rb.centerOfMass()));
            for (std::size_t i = 0; i < b.children.size(); ++i) {
                childPose(b, *b.children[i]);
                b.compound->updateChildTransform(static_cast<int>(i), shift * b.children[i]->localToBody,
                                                 false);
            }
            b.compound->recalculateLocalAabb();
        }
        if (t.hasChanged || childMoved) m.world.updateSingleAabb(&body);
        clearChanged(b);

        if (b.movePos || b.moveRot) {
            Vec3 pos;
            Quat rot;
            objectPoseOf(body.getWorldTransform(), rb.centerOfMass(), pos, rot);
            const Vec3 targetPos = b.movePos.value_or(pos);
            const Quat targetRot = b.moveRot.value_or(rot);
            const btTransform target = bodyTransformFor(targetPos, targetRot, rb.centerOfMass());
            if (rb.isKinematic()) {
                // Kinematic bodies move with a velocity, so what they push gets the right impulse.
                btVector3 lin = (target.getOrigin() - body.getWorldTransform().getOrigin()) / seconds;
                btVector3 axis;
                btScalar angle;
                btTransformUtil::calculateDiffAxisAngleQuaternion(body.getWorldTransform().getRotation(),
                                                                  target.getRotation(), axis, angle);
                body.setLinearVelocity(lin);
                body.setAngularVelocity(axis * angle / seconds);
                body.setInterpolationWorldTransform(body.getWorldTransform());
            } else if (movesNoticeably(body.getWorldTransform(), target)) {
                body.activate();
            }
            // A move below the stillness bounds neither wakes a sleeping body nor keeps an awake
            // one from falling asleep: a script holding a parked body upright every frame must not
            // keep it simulated.
            if (rb.isKinematic() || body.isActive()) {
                body.setWorldTransform(target);
                m.world.updateSingleAabb(&body);
            }
            b.kinematicMoved = rb.isKinematic();
            b.movePos.reset();
            b.moveRot.reset();
        } else if (rb.isKinematic() && !followed) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }

        if (!rb.isKinematic() && body.isActive()) {
            // Drag as the usual engines define it: v' = v / (1 + drag * dt).
            body.setLinearVelocity(body.getLinearVelocity() / (1.0f + rb.drag() * seconds));
            btVector3 w = body.getAngularVelocity() / (1.0f + rb.angularDrag() * seconds);
            const int k = rb.constraints();
            if (k & RigidbodyConstraints::FreezeRotation) {
                const btMatrix3x3& basis = body.getWorldTransform().getBasis();
                btVector3 local = basis.transpose() * w;
                if (k & RigidbodyConstraints::FreezeRotationX) local.setX(0);
                if (k & RigidbodyConstraints::FreezeRotationY) local.setY(0);
                if (k & RigidbodyConstraints::FreezeRotationZ) local.setZ(0);
                w = basis * local;
            }
            body.setAngularVelocity(w);
            body.updateInertiaTensor();
        }
        b.preStepVelocity = toVec(body.getLinearVelocity());
        b.preStepOrigin = body.getWorldTransform().getOrigin();
    }
    for (auto& cs : m.colliders) {
        ColliderState& c = *cs;
        if (!c.object) continue;
        if (c.body) {
            Rigidbody& rb = *c.body->owner;
            Vec3 pos;
            Quat rot;
            objectPoseOf(c.body->body->getWorldTransform(), rb.centerOfMass(), pos, rot);
            childPose(*c.body, c);
            c.object->setWorldTransform(btTransform(toBt(rot), toBt(pos)) * c.localToBody);
            m.world.updateSingleAabb(c.object.get());
            c.owner->transform().hasChanged = false;
        } else if (c.owner->transform().hasChanged) {
            const Transform& t = c.owner->transform();
            if (c.builtScale != t.lossyScale()) c.shapeDirty = m.structureDirty = true;
            c.object->setWorldTransform(
                btTransform(toBt(t.rotation()), toBt(t.transformPoint(c.owner->center()))));
            m.world.updateSingleAabb(c.object.get());
            c.owner->transform().hasChanged = false;
        }
    }
}

void PhysicsSystem::orderBodies() {
    Impl& m = *impl_;
    bool sorted = m.writeOrder.size() == m.bodies.size();
    for (auto& b : m.bodies) {
        int depth = 0;
        for (const Transform* t = b->owner->transform().parent(); t; t = t->parent()) ++depth;
        sorted &= depth == b->depth;
        b->depth = depth;
    }
    if (sorted) return;
    m.writeOrder.clear();
    for (auto& b : m.bodies) m.writeOrder.push_back(b.get());
    std::stable_sort(m.writeOrder.begin(), m.writeOrder.end(),
                     [](const BodyState* x, const BodyState* y) { return x->depth < y->depth; });
}

void PhysicsSystem::writeBack() {
    // Parents first: writing a body's object moves the objects below it, bodies among them, whose
    // own poses are then written over that.
    orderBodies();
    for (BodyState* bs : impl_->writeOrder) {
        BodyState& b = *bs;
        Rigidbody& rb = *b.owner;
        btRigidBody& body = *b.body;
        if (rb.isKinematic()) {
            if (b.kinematicMoved) {
                objectPoseOf(body.getWorldTransform(), rb.centerOfMass(), b.currPos, b.currRot);
                b.prevPos = b.currPos;
                b.prevRot = b.currRot;
                rb.transform().setPositionAndRotation(b.currPos, b.currRot);
                clearChanged(b);
            }
            b.kinematicMoved = false;
            continue;
        }
        const btTransform& tr = body.getWorldTransform();
        if (!finite(tr.getOrigin()) || !finite(body.getLinearVelocity()) ||
            !finite(body.getAngularVelocity()) || !std::isfinite(tr.getRotation().length2())) {
            Log::error("{}: the body's state became non-finite; restored to its last good state",
                       rb.gameObject().name());
            body.setWorldTransform(b.lastGoodTransform);
            body.setInterpolationWorldTransform(b.lastGoodTransform);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.clearForces();
        }
        b.lastGoodTransform = body.getWorldTransform();
        b.prevPos = b.currPos;
        b.prevRot = b.currRot;
        objectPoseOf(body.getWorldTransform(), rb.centerOfMass(), b.currPos, b.currRot);
        // A changed transform here was moved by a body above this one in this pass.
        if (rb.transform().hasChanged ||
            (!rb.interpolate() && (b.currPos != b.prevPos || b.currRot != b.prevRot))) {
            rb.transform().setPositionAndRotation(b.currPos, b.currRot);
            clearChanged(b);
        }
    }
}

void PhysicsSystem::beforeUpdate(float interpolation) {
    Impl& m = *impl_;
    const float a = std::clamp(interpolation, 0.0f, 1.0f);
    orderBodies();
    // Which objects were written since the step, before this pass moves any of those below them.
    m.writtenBefore.resize(m.writeOrder.size());
    for (std::size_t i = 0; i < m.writeOrder.size(); ++i)
        m.writtenBefore[i] = m.writeOrder[i]->owner->transform().hasChanged;
    for (std::size_t i = 0; i < m.writeOrder.size(); ++i) {
        BodyState& b = *m.writeOrder[i];
        if (b.owner->isKinematic()) continue;
        if (m.writtenBefore[i]) continue;  // written this frame: the next step teleports
        Transform& t = b.owner->transform();
        if (!b.owner->interpolate()) {
            // Moved along by an interpolated body above: back to its own pose.
            if (t.hasChanged) {
                t.setPositionAndRotation(b.currPos, b.currRot);
                clearChanged(b);
            }
            continue;
        }
        if (b.prevPos == b.currPos && b.prevRot == b.currRot && !t.hasChanged && t.position() == b.currPos)
            continue;
        t.setPositionAndRotation(glm::mix(b.prevPos, b.currPos, a), glm::slerp(b.prevRot, b.currRot, a));
        clearChanged(b);
    }
}

void PhysicsSystem::collectContacts() {
    Impl& m = *impl_;
    // Built in the storage of the step before last, so that a steady set of contacts allocates
    // nothing: one entry per manifold's collider pair first, then sorted and merged per pair.
    std::vector<ContactPair>& now = m.sparePairs;
    std::size_t used = 0;
    const int count = m.dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* mf = m.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        const bool triggerPair = !o0->hasContactResponse() || !o1->hasContactResponse();
        ContactPair* pair = nullptr;  // the entry of the last point's pair, within this manifold
        for (int j = 0; j < mf->getNumContacts(); ++j) {
            const btManifoldPoint& pt = mf->getContactPoint(j);
            if (pt.getDistance() > (triggerPair ? 0.0f : kTouchDistance)) continue;
            ColliderState* c0 = resolveCollider(o0, pt.m_index0);
            ColliderState* c1 = resolveCollider(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool swap = c0->id > c1->id;
            ColliderState* a = swap ? c1 : c0;
            ColliderState* b = swap ? c0 : c1;
            if (!pair || pair->key != std::pair(a->id, b->id)) {
                if (used == now.size()) now.emplace_back();
                pair = &now[used++];
                pair->key = {a->id, b->id};
                pair->a = Ref<Collider>::of(a->owner);
                pair->b = Ref<Collider>::of(b->owner);
                pair->trigger = a->owner->isTrigger() || b->owner->isTrigger();
                const Vec3 va = a->body ? a->body->preStepVelocity : Vec3(0);
                const Vec3 vb = b->body ? b->body->preStepVelocity : Vec3(0);
                pair->relativeVelocity = vb - va;
                pair->points.clear();
            }
            if (pair->trigger) continue;
            // Bullet's normal points from body1 towards body0; make it point from b towards a.
            const Vec3 n = toVec(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            const Vec3 p = (toVec(pt.getPositionWorldOnA()) + toVec(pt.getPositionWorldOnB())) * 0.5f;
            pair->points.push_back({p, n, pt.getDistance(), a->owner, b->owner});
        }
    }
    // Entries of one pair from several manifolds join the first, their points in manifold order.
    std::vector<std::uint32_t> order(used);
    for (std::uint32_t i = 0; i < used; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&now](std::uint32_t x, std::uint32_t y) {
        return now[x].key != now[y].key ? now[x].key < now[y].key : x < y;
    });
    std::vector<ContactPair> sorted;
    sorted.reserve(used);
    for (std::uint32_t i : order) {
        if (!sorted.empty() && sorted.back().key == now[i].key) {
            sorted.back().points.insert(sorted.back().points.end(), now[i].points.begin(),
                                        now[i].points.end());
            continue;
        }
        sorted.push_back(std::move(now[i]));
    }
    using Kind = ContactEvent::Kind;
    auto emit = [&](const ContactPair& pair, bool enter, bool exit) {
        const Kind kind = pair.trigger ? (enter  ? Kind::TriggerEnter
                                          : exit ? Kind::TriggerExit
                                                 : Kind::TriggerStay)
                                       : (enter  ? Kind::CollisionEnter
                                          : exit ? Kind::CollisionExit
                                                 : Kind::CollisionStay);
        for (int side = 0; side < 2; ++side) {
            ContactEvent e{kind, side ? pair.b : pair.a, side ? pair.a : pair.b, {}};
            if (!pair.trigger) {
                Collider* other = e.other.get();
                if (!other) continue;
                e.collision.collider = other;
                e.collision.gameObject = &other->gameObject();
                e.collision.rigidbody = other->attachedRigidbody();
                e.collision.relativeVelocity = side ? -pair.relativeVelocity : pair.relativeVelocity;
                e.collision.contacts = pair.points;
                if (side)
                    for (ContactPoint& cp : e.collision.contacts) {
                        cp.normal = -cp.normal;
                        std::swap(cp.thisCollider, cp.otherCollider);
                    }
            }
            m.events.push_back(std::move(e));
        }
    };
    auto oldIt = m.pairs.begin();
    auto newIt = sorted.begin();
    while (oldIt != m.pairs.end() || newIt != sorted.end()) {
        if (newIt == sorted.end() || (oldIt != m.pairs.end() && oldIt->key < newIt->key)) {
            emit(*oldIt, false, true);
            ++oldIt;
        } else if (oldIt == m.pairs.end() || newIt->key < oldIt->key) {
            emit(*newIt, true, false);
            ++newIt;
        } else {
            // A pair that changed kind in the step ends as the old kind and begins as the new one.
            if (oldIt->trigger != newIt->trigger) {
                emit(*oldIt, false, true);
                emit(*newIt, true, false);
            } else {
                emit(*newIt, false, false);
            }
            ++oldIt;
            ++newIt;
        }
    }
    m.sparePairs = std::move(m.pairs);
    m.pairs = std::move(sorted);
}

void PhysicsSystem::endPairsOf(Collider* collider) {
    Impl& m = *impl_;
    std::vector<ContactPair> ended;
    const auto gone = std::stable_partition(m.pairs.begin(), m.pairs.end(), [&](const ContactPair& pair) {
        return pair.a.unsafeRaw() != collider && pair.b.unsafeRaw() != collider;
    });
    std::move(gone, m.pairs.end(), std::back_inserter(ended));
    m.pairs.erase(gone, m.pairs.end());
    // Queued events of this collider would reach it after it left; drop them.
    std::erase_if(m.events, [&](const ContactEvent& e) {
        return e.self.unsafeRaw() == collider || e.other.unsafeRaw() == collider;
    });
    if (m.unloading) return;
    using Kind = ContactEvent::Kind;
    for (const ContactPair& pair : ended)
        for (int side = 0; side < 2; ++side) {
            ContactEvent e{pair.trigger ? Kind::TriggerExit : Kind::CollisionExit,
                           side ? pair.b : pair.a,
                           side ? pair.a : pair.b,
                           {}};
            if (Collider* other = e.other.unsafeRaw(); !pair.trigger && other) {
                e.collision.collider = other;
                e.collision.gameObject = &other->gameObject();
                e.collision.rigidbody = other->attachedRigidbody();
            }
            deliver(e);
        }
}

void PhysicsSystem::afterPhysicsStep() {
    std::vector<ContactEvent> events;
    events.swap(impl_->events);
    for (const ContactEvent& e : events) {
        // A hook earlier in this list may have removed either collider.
        Collider* self = e.self.get();
        Collider* other = e.other.get();
        if (self && other && self->state_ && other->state_) deliver(e);
    }
    checkFalls();
}

void PhysicsSystem::deliver(const ContactEvent& e) {
    // The collider may be mid-removal (exit of a disabled collider): only its memory must be alive.
    Collider* self = e.self.unsafeRaw();
    Collider* other = e.other.unsafeRaw();
    if (!self || !other) return;
    GameObject& own = self->gameObject();
    Rigidbody* body = self->attachedRigidbody();
    GameObject* receivers[2] = {&own, body && &body->gameObject() != &own ? &body->gameObject() : nullptr};
    using Kind = ContactEvent::Kind;
    for (GameObject* target : receivers) {
        if (!target || target->isDestroyed() || target->isMarkedForDestroy())
            continue;  // the partner still hears it
        std::vector<Ref<Behaviour>> behaviours;
        for (auto& c : target->components())
            if (auto* b = componentCast<Behaviour>(c.get())) behaviours.push_back(Ref<Behaviour>::of(b));
        for (const Ref<Behaviour>& ref : behaviours) {
            Behaviour* b = ref.get();
            if (!b || !b->isActiveAndEnabled()) continue;
            try {
                switch (e.kind) {
                    case Kind::TriggerEnter:
                        b->onTriggerEnter(*other);
                        break;
                    case Kind::TriggerStay:
                        b->onTriggerStay(*other);
                        break;
                    case Kind::TriggerExit:
                        b->onTriggerExit(*other);
                        break;
                    case Kind::CollisionEnter:
                        b->onCollisionEnter(e.collision);
                        break;
                    case Kind::CollisionStay:
                        b->onCollisionStay(e.collision);
                        break;
                    case Kind::CollisionExit:
                        b->onCollisionExit(e.collision);
                        break;
                }
            } catch (const std::exception& ex) {
                Log::error("{}: contact hook failed: {}", target->name(), ex.what());
            } catch (...) {
                Log::error("{}: contact hook failed", target->name());
            }
        }
    }
}
