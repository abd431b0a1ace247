/*
 * Solves the wheels of one body as a set of impulse constraints. A first pass turns each valid
 * wheel into a Row, sweeps for its ground and derives its suspension terms and grip limits. Motor
 * and drag then change the spin, an iterative loop trades impulses between body and wheels, and a
 * last pass writes speed, angle and load back to the WheelCollider. From before the sweeps until
 * the end, the body's velocity includes this step's gravity and queued forces. Spin carries over
 * between steps, while the accumulated impulses start from zero.
 */
#include "platform/physics/WheelSolver.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereSweep.h"
#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

namespace {

// Wheels affect one another through the shared body, so one pass is not enough: an impulse at one
// wheel changes the velocity at the others.
constexpr int kIterations = 10;
// Iterations stop early once no impulse changes by more than this.
constexpr float kConverged = 1e-4f;  // N·s
// Slip divides by the rolling speed, but never by less than this, so it stays finite at rest.
constexpr float kSlipSpeedFloor = 1.0f;  // m/s
// Contacts steeper than this (a wall beside the tyre) do not carry the wheel.
constexpr float kMinSupportCosine = 0.25f;
// Fraction of a bottomed-out suspension's penetration removed per step.
constexpr float kBumpStopBias = 0.2f;

// Closest ground below the wheel, skipping its own body, triggers, walls and filtered layers.
class WheelSweep : public btCollisionWorld::ConvexResultCallback {
public:
    WheelSweep(const btCollisionObject* self, const btVector3& up, int layer, const PhysicsSystem& system)
        : self_(self), up_(up), layer_(layer), system_(system) {}

    // Rejects whole objects before the costly cast. The user index tells what the user pointer
    // refers to, so it must be checked before each cast. Checks that depend on the collider or the
    // surface that was hit wait for addSingleResult.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self_ || !o->hasContactResponse()) return false;
        if (o->getUserIndex() == kKindCollider &&
            static_cast<const ColliderState*>(o->getUserPointer())->edgeInfo &&
            !static_cast<const ColliderState*>(o->getUserPointer())->body)
            return false;  // static meshes are swept by meshSweep
        if (!(proxy->m_collisionFilterGroup & (kGroupStatic | kGroupBody))) return false;
        if (o->getUserIndex() == kKindBody)
            return system_.layersCollide(
                layer_, static_cast<const BodyState*>(o->getUserPointer())->owner->gameObject().layer());
        return true;
    }

    // Accepts a hit by lowering m_closestHitFraction. A rejected hit leaves the fraction as it
    // was, so a wall or a filtered collider does not hide ground farther down.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(up_) < kMinSupportCosine) return m_closestHitFraction;
        // Bullet reports a hit on a compound's child with shape part -1 and the child's index in
        // m_triangleIndex. With a real mesh part the index is a triangle, so child 0 is used
        // instead.
        const int child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart < 0
                              ? r.m_localShapeInfo->m_triangleIndex
                              : 0;
        ColliderState* c = resolveCollider(r.m_hitCollisionObject, child);
        if (!c || c->owner->isTrigger() || !system_.layersCollide(layer_, colliderLayer(*c)))
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n.normalized();
        point = r.m_hitPointLocal;
        collider = c;
        return r.m_hitFraction;
    }

    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    ColliderState* collider = nullptr;

private:
    const btCollisionObject* self_;
    btVector3 up_;
    int layer_;
    const PhysicsSystem& system_;
};

// The wheel's sweep against static triangle meshes, solved exactly per triangle (cheaper than the
// general convex cast and as exact).
class MeshSweep : public btTriangleCallback {
public:
    MeshSweep(const btVector3& origin, const btVector3& direction, float length, float radius,
              const btVector3& up)
        : origin_(origin), direction_(direction), length_(length), radius_(radius), up_(up) {}

    // Sweeps one mesh in its own space, where its triangles are stored. The transform has no
    // scale, so lengths and the radius hold there unchanged. The shape must be a btConcaveShape,
    // because the cast is unchecked. Results persist between calls, so running several meshes
    // leaves the closest hit of them all.
    void run(ColliderState& c) {
        const btTransform& t = c.object->getWorldTransform();
        const btTransform inv = t.inverse();
        basis_ = t.getBasis();
        localOrigin_ = inv * origin_;
        localDirection_ = inv.getBasis() * direction_;
        // This box encloses the centre's path and is then padded by the radius, so triangles
        // touched by the sphere's side are visited too.
        btVector3 lo = localOrigin_, hi = localOrigin_;
        lo.setMin(localOrigin_ + localDirection_ * length_);
        hi.setMax(localOrigin_ + localDirection_ * length_);
        const btVector3 pad(radius_, radius_, radius_);
        current_ = &c;
        static_cast<btConcaveShape*>(c.shape.get())->processAllTriangles(this, lo - pad, hi + pad);
    }
    void processTriangle(btVector3* tri, int, int) override {
        SphereTriangleHit h;
        if (!sweepSphereTriangle(localOrigin_, localDirection_, length_, radius_, tri[0], tri[1], tri[2], h))
            return;
        if (h.distance >= bestDistance) return;
        const btVector3 n = basis_ * h.normal;
        // The slope is tested before bestDistance changes; otherwise a wall touched early would
        // shut out the ground below it.
        if (n.dot(up_) < kMinSupportCosine) return;
        bestDistance = h.distance;
        normal = n;
        point = current_->object->getWorldTransform() * h.point;
        collider = current_;
    }

    float bestDistance = std::numeric_limits<float>::max();
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    ColliderState* collider = nullptr;

private:
    btVector3 origin_, direction_;
    float length_, radius_;
    btVector3 up_;
    btMatrix3x3 basis_;
    btVector3 localOrigin_, localDirection_;
    ColliderState* current_ = nullptr;
};

// One wheel's working state for a step. The acc fields hold the total impulse so far, and the
// limits apply to that total, so a later iteration can take back part of what an earlier one gave.
// They are in N·s except accBrake, which is angular (N·m·s). A wheel in the air keeps the contact
// defaults, and the loop passes over them.
struct Row {
    WheelCollider* wheel = nullptr;
    bool grounded = false;
    btVector3 point, up, fwd, side;
    float inertia = 1;  // kg·m², the wheel's spin
    float radius = 0;
    // Suspension (soft), bump stop (rigid), rolling, side grip, brake.
    float massN = 0, gamma = 0, biasN = 0, accN = 0;
    bool bump = false;
    float massBump = 0, biasBump = 0, accBump = 0;
    // The denom values are the change in contact speed per unit of impulse; dividing a slip speed
    // by one gives the impulse that cancels it.
    float denomF = 0, denomS = 0, accF = 0, accS = 0, accBrake = 0;
    float muF = 0, muS = 0;
    float motor = 0, brake = 0;
};

// Guards the divisions and square roots of the solve against values that would spread NaN into the
// body. Torques and steering are not checked here because solve replaces non-finite ones with 0
// and keeps the wheel running.
bool wheelValid(WheelCollider& w) {
    auto ok = [](float v) { return std::isfinite(v); };
    const auto curveOk = [&](const WheelFrictionCurve& c) {
        return ok(c.extremumSlip) && ok(c.extremumValue) && ok(c.asymptoteSlip) && ok(c.asymptoteValue) &&
               ok(c.stiffness);
    };
    return ok(w.radius) && w.radius > 0 && ok(w.suspensionDistance) && w.suspensionDistance >= 0 &&
           ok(w.mass) && w.mass > 0 && ok(w.suspensionSpring.spring) && w.suspensionSpring.spring >= 0 &&
           ok(w.suspensionSpring.damper) && w.suspensionSpring.damper >= 0 &&
           ok(w.suspensionSpring.targetPosition) && ok(w.wheelDampingRate) && curveOk(w.forwardFriction) &&
           curveOk(w.sidewaysFriction);
}

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void WheelSolver::solve(BodyState& b, float h) {
    btRigidBody& body = *b.body;
    Rigidbody& rb = *b.owner;
    // Without inverse mass no impulse can move the body. The check for an empty list must come
    // first, since front() is read next.
    if (b.wheels.empty() || body.getInvMass() == 0) return;
    PhysicsSystem& system = *b.wheels.front()->system_;
    btDiscreteDynamicsWorld& world = system.impl().world;

    std::vector<Row> rows;
    rows.reserve(b.wheels.size());
    bool wake = false;
    for (WheelCollider* w : b.wheels) {
        if (!wheelValid(*w)) {
            // The flag limits the message to one per bad spell; it clears as soon as the wheel is
            // valid again.
            if (!w->reportedBad_)
                Log::error(
                    "{}: wheel needs a positive radius and mass, a travel of at least 0 and finite "
                    "spring and friction (radius {}, travel {}); the wheel is off",
                    w->gameObject().name(), w->radius, w->suspensionDistance);
            w->reportedBad_ = true;
            w->grounded_ = false;
            w->hit_ = {};
            continue;
        }
        w->reportedBad_ = false;
        Row row;
        row.wheel = w;
        row.motor = finiteOr0(w->motorTorque);
        row.brake = std::max(0.0f, finiteOr0(w->brakeTorque));
        // Motor torque or an eased brake can set a resting vehicle moving, so either wakes the
        // body. A steady or rising brake lets it sleep.
        if (row.motor != 0 || row.brake < w->lastBrake_) wake = true;
        w->lastBrake_ = row.brake;
        rows.push_back(row);
    }
    if (rows.empty()) return;
    // A sleeping body skips the solve. The spin is zeroed, while the contact and compression keep
    // the values of the last solved step.
    if (!body.isActive() && !wake) {
        for (Row& r : rows) r.wheel->omega_ = 0, r.wheel->rpm_ = 0;
        return;
    }
    if (wake) body.activate();  // a driven wheel keeps its body awake, even pushing against a wall

    Vec3 bodyPos;
    Quat bodyRot;
    // Holder poses are rebuilt from the simulated body: the holder's offset is taken relative to
    // the body's Transform and then applied to the physics pose. The sweep therefore starts where
    // Bullet has the body, even if the Transform stands elsewhere.
    objectPoseOf(body.getWorldTransform(), rb.centerOfMass(), bodyPos, bodyRot);
    const Transform& bt = rb.transform();
    const Quat invT = glm::inverse(bt.rotation());
    const Vec3 tPos = bt.position();

    // Solve against the end-of-step velocity; Bullet adds these again when it integrates.
    const btVector3 v0 = body.getLinearVelocity();
    const btVector3 w0 = body.getAngularVelocity();
    // The velocity that gravity and queued forces will add over this step. The suspension and grip
    // can cancel it in advance; left out, a parked car would gain a little speed down a slope each
    // step.
    const btVector3 dv =
        (body.getGravity() + body.getTotalForce() * body.getInvMass()) * h * body.getLinearFactor();
    const btVector3 dw =
        (body.getInvInertiaTensorWorld() * body.getTotalTorque()) * h * body.getAngularFactor();
    body.setLinearVelocity(v0 + dv);
    body.setAngularVelocity(w0 + dw);

    for (Row& r : rows) {
        WheelCollider& w = *r.wheel;
        const Transform& ht = w.transform();
        const Vec3 holderPos = bodyPos + bodyRot * (invT * (ht.position() - tPos));
        const Quat holderRot = bodyRot * (invT * ht.rotation());
        const float steer = finiteOr0(w.steerAngle) * math::kDeg2Rad;
        const Vec3 up = holderRot * Vec3(0, 1, 0);
        const Vec3 fwd0 = holderRot * (glm::angleAxis(steer, Vec3(0, 1, 0)) * Vec3(0, 0, 1));
        const float radius = w.radius;
        const float travel = w.suspensionDistance;
        r.radius = radius;
        // A solid disc has half of m·r²: 20 kg at 0.5 m gives 2.5 kg·m².
        r.inertia = 0.5f * w.mass * radius * radius;

        // Sweep the whole tyre, from one radius above the top of the travel to its bottom.
        btSphereShape sphere(radius);
        const btVector3 upB = toBt(up);
        // Starting a radius higher lets the sweep find ground that has already risen past full
        // compression, which the bump stop needs in order to measure the penetration.
        const btVector3 from = toBt(holderPos) + upB * radius;
        const btVector3 to = toBt(holderPos) - upB * travel;
        WheelSweep sweep(&body, upB, w.gameObject().layer(), system);
        world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), sweep, 0.0f);
        const float length = travel + radius;
        MeshSweep meshSweep(from, -upB, length, radius, upB);
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        lo -= btVector3(radius, radius, radius);
        hi += btVector3(radius, radius, radius);
        // Static meshes, which WheelSweep leaves out, are swept here. The bounding box test skips
        // those the tyre's path cannot reach.
        for (ColliderState* mesh : system.impl().meshes) {
            const btBroadphaseProxy* proxy = mesh->object->getBroadphaseHandle();
            if (!proxy || !TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
            if (!system.layersCollide(w.gameObject().layer(), colliderLayer(*mesh))) continue;
            meshSweep.run(*mesh);
        }
        // Both sweeps cover the same path, so distance over length compares directly with Bullet's
        // fraction, which starts at 1 for no hit. The nearer one wins, and a mesh hit needs no
        // correction of its point.
        if (meshSweep.collider && meshSweep.bestDistance / length < sweep.m_closestHitFraction) {
            sweep.m_closestHitFraction = meshSweep.bestDistance / length;
            sweep.normal = meshSweep.normal;
            sweep.point = meshSweep.point;
            sweep.collider = meshSweep.collider;
        } else if (sweep.hasHit()) {
            // The convex cast reports its point on the shapes' inner cores, inside the ground's
            // collision margin; the swept sphere touches one radius from its centre along the normal.
            sweep.point = from.lerp(to, sweep.m_closestHitFraction) - sweep.normal * radius;
        }
        w.grounded_ = sweep.hasHit();
        // Cleared before the air check, so a wheel that has left the ground reports an empty
        // contact.
        w.hit_ = {};
        if (!w.grounded_) {
            // A wheel in the air hangs fully extended. Its row stays ungrounded but remains in the
            // list, so motor, drag and brake still act on its spin.
            w.compression_ = 0;
            continue;
        }
        // With radius 0.5 and travel 0.3 the sweep is 0.8 m long. A fraction of 0.75 moves the
        // centre 0.6 m, so it ends 0.1 m below the holder with 0.2 m of compression. A fraction of
        // 0.5 puts it 0.1 m above the holder: x is 0.4, of which 0.1 m is penetration and the
        // compression is capped at 0.3.
        const float drop = sweep.m_closestHitFraction * (travel + radius) - radius;  // below the holder
        float x = travel - drop;
        const float penetration = std::max(0.0f, x - travel);
        x = std::min(x, travel);
        w.compression_ = x;

        r.grounded = true;
        r.point = sweep.point;
        r.up = upB;
        const btVector3 n = sweep.normal;
        // Removing the part along the normal lays the rolling direction in the ground plane, so
        // grip does not push into or out of the ground.
        btVector3 f = toBt(fwd0) - n * n.dot(toBt(fwd0));
        if (f.length2() < 1e-8f)
            f = toBt(holderRot * Vec3(0, 0, 1)) - n * n.dot(toBt(holderRot * Vec3(0, 0, 1)));
        r.fwd = f.normalized();
        r.side = n.cross(r.fwd).normalized();

        const float denomN = body.computeImpulseDenominator(r.point, r.up);
        const float k = w.suspensionSpring.spring;
        const float c = w.suspensionSpring.damper;
        // targetPosition is a share of the travel measured as compression: 0 rests fully extended,
        // 1 fully compressed.
        const float rest = std::clamp(w.suspensionSpring.targetPosition, 0.0f, 1.0f) * travel;
        // With neither spring nor damper there is nothing to solve, and gamma would divide by
        // zero; massN then stays 0 and the loop skips the suspension.
        if (c + h * k > 0) {
            // Implicit spring and damper (a soft constraint): stable for any stiffness at this step.
            r.gamma = 1.0f / (h * (c + h * k));
            // The loop settles where the impulse equals h times the spring and damper force at the
            // end of the step. For k = 20000, c = 2000 and h = 0.02, c + h·k is 2400 and gamma is
            // 1/48. With 0.1 m of compression beyond rest the bias is -0.83 m/s, so a body held
            // still receives 40 N·s, which is 2000 N over the step.
            r.biasN = k * (rest - x) / (c + h * k);
            r.massN = 1.0f / (denomN + r.gamma);
        }
        // The stop also acts at exactly full travel, where its bias is 0 and it merely blocks
        // further compression. With 0.1 m of penetration and h = 0.02 it asks for 1 m/s upward.
        if (penetration > 0 || x >= travel) {
            r.bump = true;
            r.massBump = 1.0f / denomN;
            r.biasBump = -kBumpStopBias * penetration / h;
        }
        // A forward impulse changes the slip twice, by moving the body and by turning the wheel,
        // so the spin's r²/inertia is added. Side grip has no spin to turn.
        r.denomF = body.computeImpulseDenominator(r.point, r.fwd) + radius * radius / r.inertia;
        r.denomS = body.computeImpulseDenominator(r.point, r.side);

        // Slip from the velocity the tyre has now, before this step's grip.
        const btVector3 rel = r.point - body.getCenterOfMassPosition();
        const btVector3 vc = v0 + w0.cross(rel);
        const float vLong = vc.dot(r.fwd);
        const float vLat = vc.dot(r.side);
        const float denom = std::max(std::abs(vLong), kSlipSpeedFloor);
        // Positive when the tyre turns too slowly for the ground, as in braking, and negative when
        // it spins too fast. At 10 m/s with a rim speed of 11 m/s the slip is -0.1.
        const float forwardSlip = (vLong - w.omega_ * radius) / denom;
        const float sidewaysSlip = vLat / denom;
        const WheelFrictionCurve& ff = w.forwardFriction;
        const WheelFrictionCurve& sf = w.sidewaysFriction;
        // The curve gives a limit on grip, not the force itself. Reading it no earlier than the
        // extremum slip lets a tyre that barely slips use its peak grip; otherwise a vehicle at
        // rest, with zero slip, could have too little grip to stay put.
        r.muF = std::max(0.0f, ff.stiffness * ff.evaluate(std::max(std::abs(forwardSlip), ff.extremumSlip)));
        r.muS = std::max(0.0f, sf.stiffness * sf.evaluate(std::max(std::abs(sidewaysSlip), sf.extremumSlip)));

        w.hit_.point = toVec(r.point);
        w.hit_.normal = toVec(n);
        w.hit_.forwardDir = toVec(r.fwd);
        w.hit_.sidewaysDir = toVec(r.side);
        w.hit_.forwardSlip = forwardSlip;
        w.hit_.sidewaysSlip = sidewaysSlip;
        w.hit_.collider = sweep.collider ? sweep.collider->owner : nullptr;
    }

    // Motor and bearing drag act on the spin first (drag implicitly, so it never reverses the spin).
    for (Row& r : rows) {
        WheelCollider& w = *r.wheel;
        const float damping = std::max(0.0f, w.wheelDampingRate);
        // With an inertia of 2.5 and h = 0.02, 250 N·m adds 2 rad/s. Dividing by a factor of at
        // least 1 can shrink the spin but cannot flip its sign.
        w.omega_ = (w.omega_ + r.motor * h / r.inertia) / (1.0f + damping * h / r.inertia);
    }

    auto velocityAt = [&](const btVector3& p) {
        return body.getVelocityInLocalPoint(p - body.getCenterOfMassPosition());
    };
    // applyImpulse changes the body's velocity at once, so the next velocityAt call, for this
    // wheel or another, already sees it. Both helpers take world points and pass Bullet offsets
    // from the centre of mass.
    auto push = [&](const btVector3& impulse, const btVector3& p) {
        body.applyImpulse(impulse, p - body.getCenterOfMassPosition());
    };
    // Each pass goes wheel by wheel: suspension and bump stop first, because their impulses set
    // the load, then the brake, then grip limited by that load.
    for (int it = 0; it < kIterations; ++it) {
        float change = 0;
        for (Row& r : rows) {
            WheelCollider& w = *r.wheel;
            if (r.grounded) {
                if (r.massN > 0) {
                    const float vn = velocityAt(r.point).dot(r.up);
                    // The gamma term feeds the impulse so far back in, which is what makes the
                    // constraint yield like a spring instead of acting rigidly.
                    const float lambda = -r.massN * (vn + r.biasN + r.gamma * r.accN);
                    // The total cannot fall below zero: the suspension pushes the body up but
                    // never pulls it towards the ground.
                    const float next = std::max(0.0f, r.accN + lambda);
                    push(r.up * (next - r.accN), r.point);
                    change = std::max(change, std::abs(next - r.accN));
                    r.accN = next;
                }
                if (r.bump) {
                    const float vn = velocityAt(r.point).dot(r.up);
                    const float next = std::max(0.0f, r.accBump - r.massBump * (vn + r.biasBump));
                    push(r.up * (next - r.accBump), r.point);
                    change = std::max(change, std::abs(next - r.accBump));
                    r.accBump = next;
                }
            }
            // The brake holds the spin still up to its torque.
            const float brakeLimit = r.brake * h;
            // The impulse that would stop the spin, capped by the torque. At 4 rad/s and an
            // inertia of 2.5 stopping takes 10 N·m·s; a 300 N·m brake gives 6 in 0.02 s, which
            // leaves 1.6 rad/s.
            const float nextBrake = std::clamp(r.accBrake - r.inertia * w.omega_, -brakeLimit, brakeLimit);
            w.omega_ += (nextBrake - r.accBrake) / r.inertia;
            // Dividing by the radius turns the angular impulse into N·s at the rim, so it can
            // share one convergence threshold with the others.
            change = std::max(change, std::abs(nextBrake - r.accBrake) / std::max(r.radius, 1e-3f));
            r.accBrake = nextBrake;
            if (!r.grounded) continue;

            // The load is the current total, so the grip limits follow the suspension as it
            // settles, and grip given under a higher load is clamped back.
            const float load = r.accN + r.accBump;  // N·s this step
            const float limF = r.muF * load;
            const float limS = r.muS * load;
            const btVector3 v = velocityAt(r.point);
            // Aims for a contact point with no slip: the ground speed along fwd should match the
            // rim speed omega_·radius.
            float nextF = r.accF - (v.dot(r.fwd) - w.omega_ * r.radius) / r.denomF;
            float nextS = r.accS - v.dot(r.side) / r.denomS;
            nextF = std::clamp(nextF, -limF, limF);
            nextS = std::clamp(nextS, -limS, limS);
            // Combined grip stays inside the friction ellipse.
            if (limF > 0 && limS > 0) {
                // Two forces each at their limit give e2 = 2, and both are scaled by 0.71. If
                // either limit is 0 the clamps above have already settled it, and the divisions
                // here must be avoided.
                const float e2 = (nextF / limF) * (nextF / limF) + (nextS / limS) * (nextS / limS);
                if (e2 > 1) {
                    const float scale = 1.0f / std::sqrt(e2);
                    nextF *= scale;
                    nextS *= scale;
                }
            }
            const float dF = nextF - r.accF;
            const float dS = nextS - r.accS;
            change = std::max({change, std::abs(dF), std::abs(dS)});
            push(r.fwd * dF + r.side * dS, r.point);
            // The wheel takes the opposite reaction: an impulse that drives the body forward slows
            // the spin.
            w.omega_ -= dF * r.radius / r.inertia;
            r.accF = nextF;
            r.accS = nextS;
        }
        if (change < kConverged) break;
    }

    for (Row& r : rows) {
        WheelCollider& w = *r.wheel;
        // omega_ feeds the next step, so a non-finite value would otherwise stay in the wheel for
        // good.
        if (!std::isfinite(w.omega_)) w.omega_ = 0;
        w.rpm_ = w.omega_ * 60.0f / (2.0f * math::kPi);
        w.spinAngle_ = math::wrapDegrees(w.spinAngle_ + w.omega_ * h * math::kRad2Deg);
        // Impulse over time gives the mean load in newtons: 40 N·s over 0.02 s is 2000 N.
        if (r.grounded) w.hit_.force = (r.accN + r.accBump) / h;
    }
    // What remains is the old velocity plus the wheels' impulses. Leaving dv and dw in would apply
    // gravity and queued forces twice once Bullet integrates.
    body.setLinearVelocity(body.getLinearVelocity() - dv);
    body.setAngularVelocity(body.getAngularVelocity() - dw);
}
