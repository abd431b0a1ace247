/*
 * Answers ray, overlap and sphere-sweep queries against the Bullet world. Each query rejects
 * unusable arguments, calls rebuild(), then runs one Bullet test with a callback object that lives
 * for that call alone. The callback filters twice, first by broadphase proxy and then by the
 * collider the hit resolves to, and gathers results in its own members. The query then turns those
 * into hits or collider pointers, sorted where several can come back.
 */
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsSystem.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <algorithm>
#include <set>

namespace {

// Filtering takes two stages because one Bullet object can hold several colliders: the proxy test
// discards whole objects cheaply, while layer and trigger state are settled per collider once a
// hit names one.
struct QueryFilter {
    LayerMask mask;
    QueryTriggers triggers;

    bool proxyPasses(const btBroadphaseProxy* proxy) const {
        const int group = proxy->m_collisionFilterGroup;
        if (triggers == QueryTriggers::Ignore && (group & (kGroupStaticTrigger | kGroupBodyTrigger)))
            return false;
        // A proxy in no group at all is left out of queries, whatever the mask.
        return group != 0;
    }
    bool colliderPasses(const ColliderState* c) const {
        if (!c) return false;
        if (triggers == QueryTriggers::Ignore && c->owner->isTrigger()) return false;
        return (mask & layerBit(colliderLayer(*c))) != 0;
    }
};

// Bullet reports a compound's child with shape part -1 and the child number in m_triangleIndex.
// With a part of 0 or more that field is a real triangle number, so it must not be used as a child
// index: part -1, index 2 gives child 2, but part 0, index 57 gives 0.
int childOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info && info->m_shapePart < 0 ? info->m_triangleIndex : 0;
}

class RayHits : public btCollisionWorld::RayResultCallback {
public:
    RayHits(const QueryFilter& filter, bool all, const btVector3& from, const btVector3& to)
        : filter_(filter), all_(all), from_(from), to_(to) {}

    // Overriding this replaces Bullet's default group and mask comparison, so the callback's own
    // filter fields play no part.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.proxyPasses(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        ColliderState* c = resolveCollider(r.m_collisionObject, childOf(r.m_localShapeInfo));
        // Returning the fraction unchanged keeps a rejected collider from shortening the ray and
        // hiding what lies behind it.
        if (!filter_.colliderPasses(c)) return m_closestHitFraction;
        const btVector3 n = normalInWorld
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        // The fraction runs from 0 at from_ to 1 at to_: on a 20 m ray, 0.25 gives a distance of 5
        // m.
        hit.point = toVec(from_.lerp(to_, r.m_hitFraction));
        hit.normal = toVec(n.normalized());
        hit.distance = r.m_hitFraction * (to_ - from_).length();
        hit.collider = c->owner;
        m_collisionObject = r.m_collisionObject;
        if (all_) {
            // Several triangles of one mesh may be crossed; keep the nearest per collider.
            auto it = std::find_if(hits.begin(), hits.end(),
                                   [&](const RaycastHit& h) { return h.collider == hit.collider; });
            if (it == hits.end())
                hits.push_back(hit);
            else if (hit.distance < it->distance)
                *it = hit;
            // The closest fraction stays at its initial value here, so Bullet goes on reporting
            // hits along the full ray.
            return m_closestHitFraction;
        }
        // Lowering the fraction makes Bullet skip anything farther, so a later accepted hit is
        // nearer and may simply replace the stored one.
        m_closestHitFraction = r.m_hitFraction;
        hits.assign(1, hit);
        return r.m_hitFraction;
    }

    std::vector<RaycastHit> hits;

private:
    QueryFilter filter_;
    bool all_;
    btVector3 from_, to_;
};

class SweepHit : public btCollisionWorld::ConvexResultCallback {
public:
    SweepHit(const QueryFilter& filter, const btVector3& from, const btVector3& to)
        : filter_(filter), from_(from), to_(to) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.proxyPasses(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        ColliderState* c = resolveCollider(r.m_hitCollisionObject, childOf(r.m_localShapeInfo));
        if (!filter_.colliderPasses(c)) return m_closestHitFraction;
        const btVector3 n = normalInWorld
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_closestHitFraction = r.m_hitFraction;
        // Despite its name, Bullet fills this field in world space for sweeps, so it needs no
        // transform, unlike the normal.
        hit.point = toVec(r.m_hitPointLocal);
        hit.normal = toVec(n.normalized());
        // This is how far the sphere's centre travels before contact, not the distance from the
        // origin to the hit point.
        hit.distance = r.m_hitFraction * (to_ - from_).length();
        hit.collider = c->owner;
        return r.m_hitFraction;
    }

    RaycastHit hit;

private:
    QueryFilter filter_;
    btVector3 from_, to_;
};

class OverlapHits : public btCollisionWorld::ContactResultCallback {
public:
    explicit OverlapHits(const QueryFilter& filter) : filter_(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.proxyPasses(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int /*partId0*/,
                             int index0, const btCollisionObjectWrapper* w1, int /*partId1*/,
                             int index1) override {
        // Bullet also reports points that are close but still apart; a positive distance means no
        // overlap, while exactly 0 counts as touching.
        if (cp.getDistance() > 0) return 0;
        // Either side may be the probe; a compound child's index comes with its side.
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* o = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        const int index = probeFirst ? index1 : index0;
        // The contact index is passed on as a child number only for body objects; others resolve
        // with 0.
        ColliderState* c = resolveCollider(o, o->getUserIndex() == kKindBody ? index : 0);
        if (filter_.colliderPasses(c)) found.insert(c);
        return 0;
    }

    const btCollisionObject* probe = nullptr;
    // One collider may yield many contact points, and the set keeps it once.
    std::set<ColliderState*> found;

private:
    QueryFilter filter_;
};

// The length check protects the later normalize from dividing by almost zero, and an infinite
// maxDistance is refused because it would put the ray's end at infinity.
bool validDirection(const Vec3& origin, const Vec3& direction, float maxDistance) {
    return finite(origin) && finite(direction) && glm::length(direction) > 1e-9f &&
           std::isfinite(maxDistance) && maxDistance > 0;
}

}  // namespace

std::optional<RaycastHit> PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
    if (!validDirection(origin, direction, maxDistance)) return std::nullopt;
    // Shape changes may still be pending from earlier edits, so they are applied before the world
    // is tested.
    rebuild();
    const btVector3 from = toBt(origin);
    // Normalizing makes maxDistance a true length whatever the direction's scale: from the origin,
    // direction (0, 0, 2) with 10 ends at (0, 0, 10).
    const btVector3 to = toBt(origin + glm::normalize(direction) * maxDistance);
    RayHits cb({mask, triggers}, false, from, to);
    impl_->world.rayTest(from, to, cb);
    if (cb.hits.empty()) return std::nullopt;
    return cb.hits.front();
}

std::vector<RaycastHit> PhysicsSystem::raycastAll(const Vec3& origin, const Vec3& direction,
                                                  float maxDistance, LayerMask mask, QueryTriggers triggers) {
    if (!validDirection(origin, direction, maxDistance)) return {};
    rebuild();
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + glm::normalize(direction) * maxDistance);
    RayHits cb({mask, triggers}, true, from, to);
    impl_->world.rayTest(from, to, cb);
    // Bullet visits objects in no distance order, so nearest first has to be established here.
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.hits;
}

std::vector<Collider*> PhysicsSystem::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                    QueryTriggers triggers) {
    if (!finite(center) || !std::isfinite(radius) || radius <= 0) return {};
    rebuild();
    btSphereShape sphere(radius);
    // The probe is a local object that is not added to the world; contactTest only needs it, and
    // the sphere it points to, during the call.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapHits cb({mask, triggers});
    cb.probe = &probe;
    impl_->world.contactTest(&probe, cb);
    std::vector<ColliderState*> states(cb.found.begin(), cb.found.end());
    // The set is ordered by address, which can vary between runs; sorting by id gives a repeatable
    // order.
    std::sort(states.begin(), states.end(), [](ColliderState* a, ColliderState* b) { return a->id < b->id; });
    std::vector<Collider*> out;
    out.reserve(states.size());
    for (ColliderState* c : states) out.push_back(c->owner);
    return out;
}

std::optional<RaycastHit> PhysicsSystem::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, LayerMask mask,
                                                    QueryTriggers triggers) {
    if (!validDirection(origin, direction, maxDistance) || !std::isfinite(radius) || radius <= 0)
        return std::nullopt;
    rebuild();
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + glm::normalize(direction) * maxDistance);
    btSphereShape sphere(radius);
    SweepHit cb({mask, triggers}, from, to);
    impl_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                 btTransform(btQuaternion::getIdentity(), to), cb, 0.0f);
    // A null collider marks a miss, since only an accepted hit fills it in.
    if (!cb.hit.collider) return std::nullopt;
    return cb.hit;
}
