/*
 * Builds a self-contained Bullet world in which raycast vehicles and kinematic capsules run over
 * one static triangle mesh. The constructor sets up the ground, the shared raycaster and the
 * suspension tuning, so vehicles added later use all three. Each vehicle is a chassis body plus an
 * action that the world runs during step, and both are found by the same index. Engine force is
 * set on the wheels beforehand and takes effect when the world steps.
 */
#include "platform/physics/RaycastVehicleReference.h"

#include "platform/physics/PhysicsInternal.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>

// Declaration order matters: members are destroyed in reverse, so vehicles go before the bodies
// they drive, bodies before their shapes, and all of these before the world.
struct RaycastVehicleReference::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet's vertex array points into these two vectors instead of copying them, so they must
    // not grow or change once meshData is made.
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    std::unique_ptr<btCollisionObject> ground;
    // Half extents: the chassis is 1.2 m wide, 0.3 m high and 2 m long, shared by all vehicles
    // whatever their mass.
    btBoxShape chassisShape{btVector3(0.6f, 0.15f, 1.0f)};
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    std::vector<std::unique_ptr<btCapsuleShape>> capsuleShapes;
    std::vector<std::unique_ptr<btRigidBody>> capsules;
    std::vector<float> capsuleLift;  // feet to the capsule's middle
};

RaycastVehicleReference::RaycastVehicleReference(const std::vector<Vec3>& vertices,
                                                 const std::vector<std::uint32_t>& triangles)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.world.setGravity(btVector3(0, -9.81f, 0));
    for (const Vec3& v : vertices) m.vertices.insert(m.vertices.end(), {v.x, v.y, v.z});
    m.indices.assign(triangles.begin(), triangles.end());
    m.meshData = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m.indices.size() / 3), m.indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(vertices.size()), m.vertices.data(), 3 * static_cast<int>(sizeof(float)));
    // Builds the bounding volume tree from the mesh data right here, so vertices and indices have
    // to be filled first.
    m.meshShape = std::make_unique<btBvhTriangleMeshShape>(m.meshData.get(), true);
    m.ground = std::make_unique<btCollisionObject>();
    m.ground->setCollisionShape(m.meshShape.get());
    m.world.addCollisionObject(m.ground.get());
    m.raycaster = std::make_unique<btDefaultVehicleRaycaster>(&m.world);
    // Bullet's suspension constants are per kilogram of chassis: 35000 N/m and 4000 N·s/m on 200 kg.
    m.tuning.m_suspensionStiffness = 35000.0f / 200.0f;
    // 4000 / 200 gives 20 per kilogram. Bullet multiplies by the actual chassis mass, so a 100 kg
    // vehicle gets half the damping and stiffness of a 200 kg one.
    m.tuning.m_suspensionDamping = 4000.0f / 200.0f;
    m.tuning.m_suspensionCompression = 4000.0f / 200.0f;
    m.tuning.m_maxSuspensionTravelCm = 20;
}

// The world holds raw pointers to these objects, so they are taken out while both sides still
// exist; the unique_ptrs free them afterwards.
RaycastVehicleReference::~RaycastVehicleReference() {
    Impl& m = *impl_;
    for (auto& v : m.vehicles) m.world.removeAction(v.get());
    for (auto& b : m.bodies) m.world.removeRigidBody(b.get());
    for (auto& c : m.capsules) m.world.removeRigidBody(c.get());
    m.world.removeCollisionObject(m.ground.get());
}

// Position is the chassis centre. Wheel counts other than 2 index the four-entry tables below, so
// wheels must not exceed 4.
void RaycastVehicleReference::addVehicle(const Vec3& position, int wheels, float mass) {
    Impl& m = *impl_;
    btVector3 inertia;
    m.chassisShape.calculateLocalInertia(mass, inertia);
    auto body = std::make_unique<btRigidBody>(mass, nullptr, &m.chassisShape, inertia);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(position)));
    // Nothing here wakes a body again, so a vehicle that fell asleep at rest would ignore a later
    // engine force.
    body->setActivationState(DISABLE_DEACTIVATION);
    // Removes rotation about world Z, the roll axis of a vehicle that starts unrotated with its
    // two wheels in line along Z.
    if (wheels == 2) body->setAngularFactor(btVector3(1, 1, 0));
    m.world.addRigidBody(body.get());
    auto vehicle = std::make_unique<btRaycastVehicle>(m.tuning, body.get(), m.raycaster.get());
    // Axis indices: X is right, Y up and Z forward, matching the wheel positions below.
    vehicle->setCoordinateSystem(0, 1, 2);
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    const float xs4[] = {-0.6f, 0.6f, -0.6f, 0.6f}, zs4[] = {0.8f, 0.8f, -0.8f, -0.8f};
    for (int i = 0; i < wheels; ++i) {
        const btVector3 at =
            wheels == 2 ? btVector3(0, -0.1f, i == 0 ? 0.8f : -0.8f) : btVector3(xs4[i], -0.1f, zs4[i]);
        // Suspension rest length 0.2 and radius 0.3: from a mount 0.1 below the centre, the tyre
        // reaches 0.1 + 0.2 + 0.3 = 0.6 m below it.
        btWheelInfo& w = vehicle->addWheel(at, down, axle, 0.2f, 0.3f, m.tuning, i < 2);
        w.m_frictionSlip = 1.0f;
        w.m_rollInfluence = 0.1f;
    }
    m.world.addAction(vehicle.get());
    m.bodies.push_back(std::move(body));
    m.vehicles.push_back(std::move(vehicle));
}

void RaycastVehicleReference::resetVehicle(std::size_t index, const Vec3& position) {
    btRigidBody& b = *impl_->bodies[index];
    b.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(position)));
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    impl_->vehicles[index]->resetSuspension();
}

std::size_t RaycastVehicleReference::addKinematicCapsule(const Vec3& feet, float radius, float height) {
    Impl& m = *impl_;
    // Bullet's capsule height counts only the distance between the end spheres' centres: height
    // 1.8 with radius 0.3 gives 1.2. A height below two radii becomes a sphere.
    auto shape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
    auto body = std::make_unique<btRigidBody>(0.0f, nullptr, shape.get());
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(feet + Vec3(0, height * 0.5f, 0))));
    m.world.addRigidBody(body.get());
    m.capsuleShapes.push_back(std::move(shape));
    m.capsules.push_back(std::move(body));
    m.capsuleLift.push_back(height * 0.5f);
    return m.capsules.size() - 1;
}

void RaycastVehicleReference::moveKinematic(std::size_t index, const Vec3& feet) {
    Impl& m = *impl_;
    m.capsules[index]->setWorldTransform(
        btTransform(btQuaternion::getIdentity(), toBt(feet + Vec3(0, m.capsuleLift[index], 0))));
}

// The force stays on each wheel until set again, and it is per wheel: 100 N on a four-wheeled
// vehicle drives it with 400 N.
void RaycastVehicleReference::setEngineForce(float newtons) {
    for (auto& v : impl_->vehicles)
        for (int i = 0; i < v->getNumWheels(); ++i) v->applyEngineForce(newtons, i);
}

// Zero substeps makes Bullet advance by exactly this time in a single step, with no remainder
// carried over to the next call.
void RaycastVehicleReference::step(float seconds) { impl_->world.stepSimulation(seconds, 0, seconds); }

// Rays test the whole world, so chassis and capsules count as well as the ground; each ray adds at
// most one.
int RaycastVehicleReference::raycast(const std::vector<std::pair<Vec3, Vec3>>& rays) {
    int hits = 0;
    for (const auto& [from, to] : rays) {
        btCollisionWorld::ClosestRayResultCallback cb(toBt(from), toBt(to));
        impl_->world.rayTest(toBt(from), toBt(to), cb);
        hits += cb.hasHit();
    }
    return hits;
}

Vec3 RaycastVehicleReference::vehiclePosition(std::size_t index) const {
    return toVec(impl_->bodies[index]->getWorldTransform().getOrigin());
}

std::size_t RaycastVehicleReference::vehicleCount() const { return impl_->vehicles.size(); }
