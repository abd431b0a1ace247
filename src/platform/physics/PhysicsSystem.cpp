/*
 * Keeps a Bullet world in step with the scene's colliders, rigid bodies, wheels and joints, and
 * reads the scene's physics settings. Registering or changing something mostly just records it and
 * raises structureDirty; rebuild later sorts each collider into a body's compound shape or an
 * object of its own, then remakes dirty bodies, wheel lists and joints in that order. Bullet holds
 * raw pointers to objects and shapes owned by the state structs, so things leave the world or
 * compound before they are freed. Bullet places a body at its centre of mass, so poses pass
 * through bodyTransformFor and objectPoseOf on the way in and out.
 */
#include "platform/physics/PhysicsSystem.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/WheelSolver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

namespace {

// Flattens internal triangle edges so that sliding and rolling bodies do not bump on them.
bool adjustInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* colObj0, int partId0,
                         int index0, const btCollisionObjectWrapper* colObj1, int partId1, int index1) {
    // Bullet tests a mesh one triangle at a time, so a triangle shape on either side marks the
    // mesh.
    if (colObj1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        btAdjustInternalEdgeContacts(cp, colObj1, colObj0, partId1, index1);
    } else if (colObj0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        // The adjustment expects the mesh on side B: view the point from the other side and back.
        auto flip = [&] {
            // A and B trade places, and the normal, which points from B towards A, has to change
            // sign with them.
            std::swap(cp.m_localPointA, cp.m_localPointB);
            std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
            cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
        };
        flip();
        btAdjustInternalEdgeContacts(cp, colObj0, colObj1, partId0, index0);
        flip();
    }
    return true;
}

// Colliders record the pose of their shape, not of their object: the centre offset is baked in.
btTransform worldShapePose(const Collider& c) {
    // The pose holds only rotation and position; scale is already in the dimensions of the shape.
    const Transform& t = c.transform();
    return btTransform(toBt(t.rotation()), toBt(t.transformPoint(c.center())));
}

// A mirrored object has negative scale, which would otherwise give negative half extents or radii.
Vec3 absScale(const Transform& t) { return glm::abs(t.lossyScale()); }

}  // namespace

// Gives the pose of the centre of mass, which is where Bullet puts a body's origin. An unrotated
// object at y = 1 with its centre of mass at y = 0.5 gives a body at y = 1.5.
btTransform bodyTransformFor(const Vec3& position, const Quat& rotation, const Vec3& centerOfMass) {
    return btTransform(toBt(rotation), toBt(position + rotation * centerOfMass));
}

// Inverse of bodyTransformFor: a body at y = 1.5 with its centre of mass at 0.5 puts the object
// back at y = 1. The rotation is worked out first because the offset is turned by it.
void objectPoseOf(const btTransform& bodyTransform, const Vec3& centerOfMass, Vec3& position,
                  Quat& rotation) {
    rotation = glm::normalize(toQuat(bodyTransform.getRotation()));
    position = toVec(bodyTransform.getOrigin()) - rotation * centerOfMass;
}

// Turns a Bullet object into one of our colliders. The user index says which struct the user
// pointer refers to, so both must be set together. For a body, childIndex is the slot in the
// compound, which matches the slot in children.
ColliderState* resolveCollider(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    if (object->getUserIndex() == kKindCollider) return static_cast<ColliderState*>(object->getUserPointer());
    if (object->getUserIndex() == kKindBody) {
        auto* b = static_cast<BodyState*>(object->getUserPointer());
        // Such a body carries only the placeholder shape, which belongs to no collider.
        if (b->children.empty()) return nullptr;
        // An index outside the list, such as -1 when no child is known, falls back to the first
        // collider.
        if (childIndex < 0 || childIndex >= static_cast<int>(b->children.size())) childIndex = 0;
        return b->children[static_cast<std::size_t>(childIndex)];
    }
    return nullptr;
}

int colliderLayer(const ColliderState& c) { return c.owner->gameObject().layer(); }

// Decides whether two objects may form a pair, before their shapes are tested. The group masks
// must agree both ways, then the two must not belong to the same body, then the layer matrix has
// the last word.
bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    // A solid body is one object to Bullet, so it answers with the layer of the Rigidbody's
    // object, whatever layers its child colliders have. A trigger or static collider answers with
    // its own layer.
    auto layerAndBody = [](btBroadphaseProxy* p, const BodyState*& body) {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (o->getUserIndex() == kKindBody) {
            body = static_cast<BodyState*>(o->getUserPointer());
            return body->owner->gameObject().layer();
        }
        auto* c = static_cast<ColliderState*>(o->getUserPointer());
        body = c->body;
        return colliderLayer(*c);
    };
    const BodyState* b0 = nullptr;
    const BodyState* b1 = nullptr;
    const int l0 = layerAndBody(p0, b0);
    const int l1 = layerAndBody(p1, b1);
    // Two static objects both have a null body, so null must not count as the same body.
    if (b0 && b0 == b1) return false;  // a body's own triggers
    return (matrix_[static_cast<std::size_t>(l0)] & layerBit(l1)) != 0;
}

// Bullet keeps a pointer to the filter, which therefore has to live as long as the world uses it.
PhysicsSystem::Impl::Impl(const std::array<LayerMask, 32>& matrix) : filter(matrix) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.getDispatchInfo().m_allowedCcdPenetration = 0.001f;
    world.getDispatchInfo().m_enableSatConvex = true;  // face clipping for boxes on triangle meshes
    // This hook is one global for the whole process, and Bullet calls it only for contacts where
    // an object has the custom material flag that rebuild sets on static meshes.
    gContactAddedCallback = adjustInternalEdges;
}

PhysicsSystem::Impl::~Impl() {
    // Constraints first: Bullet must never hold one on a body that has left.
    for (auto& j : joints)
        if (j->constraint) world.removeConstraint(j->constraint.get());
    // The world keeps raw pointers, so bodies and collider objects are taken out while they still
    // exist.
    for (auto& b : bodies)
        if (b->body) world.removeRigidBody(b->body.get());
    for (auto& c : colliders)
        if (c->object) world.removeCollisionObject(c->object.get());
}

// The scene section handler captures this, so the system must still exist whenever the runtime
// reads a scene.
PhysicsSystem::PhysicsSystem(Runtime& runtime) : runtime_(runtime) {
    matrix_.fill(kAllLayers);
    impl_ = std::make_unique<Impl>(matrix_);
    impl_->world.setGravity(toBt(gravity_));
    runtime.addSceneSection("physics", [this](const nlohmann::json& value, FieldContext& context) {
        readSceneSettings(value, context);
    });
}

// Defined here because destroying impl_ needs the full definition of Impl, which the header only
// declares.
PhysicsSystem::~PhysicsSystem() = default;

// Applies the scene's settings one by one. A bad value is logged and the current one kept, so one
// mistake does not stop the other settings from being read.
void PhysicsSystem::readSceneSettings(const nlohmann::json& value, FieldContext& context) {
    if (!value.is_object()) {
        Log::error("{}: \"physics\" must be an object; defaults kept", context.location());
        return;
    }
    if (auto g = value.find("gravity"); g != value.end()) {
        // Compared as a double, since a number such as 1e300 is valid JSON but does not fit in a
        // float.
        auto isFloat = [](const nlohmann::json& v) {
            return v.is_number() && std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
        };
        if (g->is_array() && g->size() == 3 && isFloat((*g)[0]) && isFloat((*g)[1]) && isFloat((*g)[2]))
            setGravity({(*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>()});
        else
            Log::error("{}: physics.gravity must be [x, y, z]; kept", context.location());
    }
    // Accepts a layer number from 0 to 31 or a layer name; a negative result means unknown.
    auto layerOf = [&](const nlohmann::json& name) {
        if (name.is_number_unsigned() && name.get<std::uint64_t>() < 32) return name.get<int>();
        if (name.is_string()) return runtime_.layerFromName(name.get<std::string>());
        return -1;
    };
    if (auto f = value.find("fallMargin"); f != value.end()) {
        if (f->is_number() && std::isfinite(f->get<double>()) && f->get<double>() >= 0)
            fallMargin = f->get<float>();
        else
            Log::error("{}: physics.fallMargin must be a number of metres of at least 0; kept",
                       context.location());
    }
    if (auto m = value.find("collisionMatrix"); m != value.end()) {
        if (!m->is_object()) {
            Log::error("{}: physics.collisionMatrix must map a layer name to the layers it collides with",
                       context.location());
            return;
        }
        // Each row lists every layer its layer collides with; the matrix stays symmetric.
        for (auto& [rowName, row] : m->items()) {
            // JSON keys are strings, so a row name goes through the name lookup and never through
            // the number branch.
            const int a = layerOf(nlohmann::json(rowName));
            if (a < 0 || !row.is_array()) {
                Log::error("{}: physics.collisionMatrix.{}: unknown layer or not a list; skipped",
                           context.location(), rowName);
                continue;
            }
            // Clearing the row also clears the matching column, so a later row overrides an
            // earlier one: if A lists B and the later row B is empty, A and B end up not
            // colliding.
            for (int b = 0; b < 32; ++b) setLayersCollide(a, b, false);
            for (const auto& other : row) {
                const int b = layerOf(other);
                if (b < 0)
                    Log::error("{}: physics.collisionMatrix.{}: unknown layer {}; skipped",
                               context.location(), rowName, other.dump());
                else
                    setLayersCollide(a, b, true);
            }
        }
    }
}

// Non-finite gravity is refused, because it would spread into the velocity of each body it acts
// on.
void PhysicsSystem::setGravity(const Vec3& g) {
    if (!finite(g)) {
        Log::error("physics: gravity must be finite; kept");
        return;
    }
    gravity_ = g;
    impl_->world.setGravity(toBt(g));
    // Bullet passes world gravity only to bodies that are awake, so sleeping ones are set here too
    // and woken; otherwise they would go on resting under the old gravity.
    for (auto& b : impl_->bodies)
        if (b->body && b->owner->useGravity()) {
            b->body->setGravity(toBt(g));
            b->body->activate();
        }
}

// A layer outside 0 to 31 collides with nothing, which also keeps the array index and the bit
// shift in range.
bool PhysicsSystem::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (matrix_[static_cast<std::size_t>(a)] & layerBit(b)) != 0;
}

// Writes both directions so the matrix stays symmetric: for layers 2 and 5, bit 5 changes in row 2
// and bit 2 in row 5.
void PhysicsSystem::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto set = [&](int x, int y) {
        auto& row = matrix_[static_cast<std::size_t>(x)];
        row = collide ? (row | layerBit(y)) : (row & ~layerBit(y));
    };
    set(a, b);
    set(b, a);
    // Pairs already found stay until the broadphase meets them again; re-adding refreshes them all.
    impl_->structureDirty = true;
    for (auto& body : impl_->bodies) body->dirty = true;
}

// Puts the matrix and gravity back to their defaults, so a scene that leaves them out does not
// inherit the last scene's values. The unloading flag stays up until sceneLoaded.
void PhysicsSystem::sceneUnloading() {
    impl_->unloading = true;
    matrix_.fill(kAllLayers);
    setGravity({0, -9.81f, 0});
}

void PhysicsSystem::sceneLoaded() { impl_->unloading = false; }

std::size_t PhysicsSystem::contactPairCount() const { return impl_->pairs.size(); }

// ---- registration -------------------------------------------------------------------------------------

ColliderState* PhysicsSystem::addCollider(Collider& c) {
    impl_->groundDirty = true;
    auto state = std::make_unique<ColliderState>();
    state->owner = &c;
    // Colliders and bodies draw from the same counter, so an id is not repeated between the two.
    state->id = impl_->nextId++;
    // The state lives on the heap, so this pointer stays good when the vector grows, until
    // removeCollider erases it.
    ColliderState* raw = state.get();
    impl_->colliders.push_back(std::move(state));
    impl_->structureDirty = true;
    return raw;
}

// The order matters: contacts end while the state still exists, then the shape leaves the world or
// compound, and only then is the state freed. The pointer is dead afterwards.
void PhysicsSystem::removeCollider(ColliderState* state) {
    impl_->groundDirty = true;
    endPairsOf(state->owner);
    detachCollider(*state);
    std::erase_if(impl_->colliders,
                  [&](const std::unique_ptr<ColliderState>& c) { return c.get() == state; });
    impl_->structureDirty = true;
}

// The new shape waits for the next rebuild, but a switch between trigger and solid ends current
// contacts at once, because the two kinds are different sorts of contact.
void PhysicsSystem::colliderChanged(ColliderState* state, bool triggerSwitched) {
    impl_->groundDirty = true;
    if (triggerSwitched) endPairsOf(state->owner);
    state->shapeDirty = true;
    impl_->structureDirty = true;
}

BodyState* PhysicsSystem::addBody(Rigidbody& rb) {
    auto state = std::make_unique<BodyState>();
    state->owner = &rb;
    state->id = impl_->nextId++;
    BodyState* raw = state.get();
    impl_->bodies.push_back(std::move(state));
    impl_->writeOrder.clear();  // sorted again before the next write
    impl_->structureDirty = true;
    // Built at once so the caller gets a live Bullet body. No collider points to this new state
    // yet, so it starts with the placeholder shape and gains its colliders in the next rebuild.
    buildBody(*raw);
    return raw;
}

void PhysicsSystem::removeBody(BodyState* state) {
    // The whole compound goes with the body, so the children are unlinked directly instead of
    // being taken out one at a time.
    for (ColliderState* c : state->children) c->body = nullptr, c->childIndex = -1;
    const std::vector<ColliderState*> triggers = state->triggers;  // detaching edits the list
    for (ColliderState* c : triggers) detachCollider(*c);
    for (ColliderState* c : state->children) c->shapeDirty = true;
    // Joints must go before the body does, as Bullet would otherwise keep constraints that point
    // to a removed body.
    dropJointsOn(*state);
    std::erase(impl_->writeOrder, state);
    if (state->body) impl_->world.removeRigidBody(state->body.get());
    std::erase_if(impl_->bodies, [&](const std::unique_ptr<BodyState>& b) { return b.get() == state; });
    impl_->structureDirty = true;
}

void PhysicsSystem::addWheel(WheelCollider& w) {
    impl_->wheels.push_back(&w);
    impl_->structureDirty = true;
}

// Wheels are held as plain pointers, here and in each body's list, so both are cleared now rather
// than at the next rebuild.
void PhysicsSystem::removeWheel(WheelCollider& w) {
    std::erase(impl_->wheels, &w);
    for (auto& b : impl_->bodies) std::erase(b->wheels, &w);
}

// ---- structure ----------------------------------------------------------------------------------------

void PhysicsSystem::detachCollider(ColliderState& c) {
    // A trigger or static collider has an object of its own, while a solid one on a body is a
    // child of the compound. Both cases end with no body and index -1, so calling this again does
    // nothing.
    if (c.object) {
        impl_->world.removeCollisionObject(c.object.get());
        c.object.reset();
    }
    if (c.body) {
        std::erase(c.body->triggers, &c);
        BodyState& b = *c.body;
        const int i = c.childIndex;
        // The index alone proves nothing, because rebuild sets a provisional 0 before the compound
        // is made; the pointer check shows whether the slot is really this collider's.
        if (i >= 0 && i < static_cast<int>(b.children.size()) &&
            b.children[static_cast<std::size_t>(i)] == &c) {
            // Out of the compound at once (its shape may be freed next); Bullet moves the last child
            // into the gap, and so does the list. The body is rebuilt properly before the next step.
            b.compound->removeChildShapeByIndex(i);
            // Taking A out of [A, B, C] gives [C, B], and C's index becomes 0. If the last child
            // leaves, nothing needs a new index.
            b.children[static_cast<std::size_t>(i)] = b.children.back();
            b.children.pop_back();
            if (i < static_cast<int>(b.children.size()))
                b.children[static_cast<std::size_t>(i)]->childIndex = i;
            b.dirty = true;
        } else if (i >= 0) {
            b.dirty = true;
        }
    }
    c.body = nullptr;
    c.childIndex = -1;
}

// Makes the shape from the collider's type, with the object's scale baked into its size. Returns
// false with no shape left when the settings are unusable. The old shape is freed first, so
// callers must detach the collider beforehand.
bool PhysicsSystem::buildShape(ColliderState& c) {
    Collider& col = *c.owner;
    const Vec3 s = absScale(col.transform());
    // The signed scale is kept so that rebuild can notice a later change, mirroring included.
    c.builtScale = col.transform().lossyScale();
    // The shape goes first because it points into the mesh arrays and the shared tree released
    // below.
    c.shape.reset();
    c.meshData.reset();
    c.edgeInfo = nullptr;
    c.meshBuild.reset();
    const std::string& name = col.gameObject().name();
    // Logs a problem once and then stays quiet until a build succeeds.
    auto bad = [&](const std::string& what) {
        if (!c.reportedBad) Log::error("{}: {}; the collider takes no part in physics", name, what);
        c.reportedBad = true;
        return false;
    };
    if (!finite(col.center())) return bad("collider center is not finite");
    if (auto* box = dynamic_cast<BoxCollider*>(&col)) {
        // Bullet takes half extents: size (2, 1, 1) with scale (1, -3, 1) gives (1, 1.5, 0.5).
        const Vec3 half = glm::abs(box->size()) * s * 0.5f;
        if (!finite(half) || half.x <= 0 || half.y <= 0 || half.z <= 0)
            return bad("box size must be positive");
        auto shape = std::make_unique<btBoxShape>(toBt(half));
        // Face contacts (clipping) instead of one point per triangle: boxes rest and slide on meshes
        // without rocking.
        shape->initializePolyhedralFeatures();
        c.shape = std::move(shape);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&col)) {
        // A sphere cannot stretch, so the largest axis wins: radius 0.5 with scale (1, 2, 1) gives
        // 1.
        const float r = sphere->radius() * std::max({s.x, s.y, s.z});
        if (!std::isfinite(r) || r <= 0) return bad("sphere radius must be positive");
        c.shape = std::make_unique<btSphereShape>(r);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&col)) {
        const int axis = std::clamp(cap->direction(), 0, 2);
        // The radius follows the larger of the two scales across the axis, and the height follows
        // the scale along it.
        const float across = axis == 0   ? std::max(s.y, s.z)
                             : axis == 1 ? std::max(s.x, s.z)
                                         : std::max(s.x, s.y);
        const float r = cap->radius() * across;
        const float h = cap->height() * s[axis];
        if (!std::isfinite(r) || !std::isfinite(h) || r <= 0) return bad("capsule radius must be positive");
        // The height includes both round ends, but Bullet wants only the straight part: height 2
        // with radius 0.5 leaves 1. A height under two radii leaves 0, which is a sphere.
        const float cylinder = std::max(h - 2 * r, 0.0f);
        if (axis == 0)
            c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1)
            c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else
            c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&col)) {
        const auto& v = mesh->vertices();
        const auto& t = mesh->triangles();
        if (t.size() < 3 || v.empty()) return bad("mesh has no triangles");
        for (std::uint32_t i : t)
            if (i >= v.size()) return bad("mesh triangle index " + std::to_string(i) + " is out of range");
        c.meshVertices.clear();
        c.meshVertices.reserve(v.size() * 3);
        for (const Vec3& p : v) {
            if (!finite(p)) return bad("mesh has a non-finite vertex");
            // The signed scale is used here, so a mirrored object gets a mirrored mesh.
            const Vec3 q = p * col.transform().lossyScale();
            c.meshVertices.insert(c.meshVertices.end(), {q.x, q.y, q.z});
        }
        // Leftover indices that do not make a whole triangle are dropped: 8 indices become 6.
        c.meshIndices.assign(t.begin(), t.begin() + static_cast<long>(t.size() / 3 * 3));
        btIndexedMesh part;
        // Bullet reads these arrays in place and does not copy them, so meshVertices and
        // meshIndices must not change while the shape exists.
        part.m_numTriangles = static_cast<int>(c.meshIndices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(c.meshIndices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(v.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(c.meshVertices.data());
        part.m_vertexStride = 3 * sizeof(float);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        c.meshData = std::make_unique<btTriangleIndexVertexArray>();
        c.meshData->addIndexedMesh(part, PHY_INTEGER);
        c.meshBuild = meshBuildFor(c.meshVertices, c.meshIndices);
        c.edgeInfo = &c.meshBuild->edgeInfo;
        // The last argument skips building a tree, which is slow for large meshes; the shared one
        // from meshBuildFor is attached instead. The shape does not own it, so meshBuild has to
        // stay alive alongside.
        auto shape = std::make_unique<btBvhTriangleMeshShape>(c.meshData.get(), true, false);
        shape->setOptimizedBvh(c.meshBuild->shape->getOptimizedBvh());
        shape->setTriangleInfoMap(const_cast<btTriangleInfoMap*>(&c.meshBuild->edgeInfo));
        c.shape = std::move(shape);
    }
    // A later failure will be logged again. A collider of no known type also gets here, with no
    // shape, and returns false.
    c.reportedBad = false;
    return c.shape != nullptr;
}

std::shared_ptr<const MeshBuild> PhysicsSystem::meshBuildFor(const std::vector<float>& vertices,
                                                             const std::vector<int>& indices) {
    Impl& m = *impl_;
    // The hash only narrows the search; the full comparison below decides, so two meshes with
    // equal hashes are never mixed up.
    const std::size_t key =
        std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(vertices.data()),
                                                       vertices.size() * sizeof(float))) ^
        (std::hash<std::string_view>{}(
             std::string_view(reinterpret_cast<const char*>(indices.data()), indices.size() * sizeof(int))) *
         1099511628211ull);
    for (auto [it, end] = m.meshBuilds.equal_range(key); it != end; ++it)
        if (it->second->vertices == vertices && it->second->indices == indices) return it->second;
    // The arrays are copied in first and the pointers below refer to the copies, so the build does
    // not depend on the collider that asked for it.
    auto build = std::make_shared<MeshBuild>();
    build->vertices = vertices;
    build->indices = indices;
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(build->indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(build->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(build->vertices.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(build->vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    build->data = std::make_unique<btTriangleIndexVertexArray>();
    build->data->addIndexedMesh(part, PHY_INTEGER);
    build->shape = std::make_unique<btBvhTriangleMeshShape>(build->data.get(), true);
    btGenerateInternalEdgeInfo(build->shape.get(), &build->edgeInfo);
    // The cache holds one reference itself, so a use count of 1 in rebuild means no collider uses
    // the entry.
    m.meshBuilds.emplace(key, build);
    return build;
}

// Finds where every collider belongs (static, trigger or part of a body) and rebuilds what changed.
void PhysicsSystem::rebuild() {
    Impl& m = *impl_;
    if (!m.structureDirty) return;
    // Cleared before the work starts, so a change flagged during the rebuild is kept for the next
    // one.
    m.structureDirty = false;
    for (auto& cs : m.colliders) {
        ColliderState& c = *cs;
        // The nearest body is this collider's own, even when a body above has one too (a bone of a
        // ragdoll under the character's body).
        Rigidbody* rb = c.owner->gameObject().getComponentInParent<Rigidbody>();
        BodyState* body = rb ? rb->state_ : nullptr;
        const bool trigger = c.owner->isTrigger();
        // A new scale needs a new shape because the scale is baked in. Detaching comes first, as
        // the world or a compound still points to the old shape.
        if (c.shapeDirty || c.builtScale != c.owner->transform().lossyScale()) {
            detachCollider(c);
            c.shapeDirty = false;
            buildShape(c);
        }
        // A collider with unusable settings stays out of the world until it changes or its scale
        // does.
        if (!c.shape) continue;
        if (rb && !body) {
            // Its body is switched off: the collider is out with it, not left behind as a wall.
            detachCollider(c);
            continue;
        }
        if (dynamic_cast<MeshCollider*>(c.owner) && body && !rb->isKinematic() && !trigger) {
            if (!c.reportedBad)
                Log::error("{}: a mesh collider cannot move with a dynamic body; it stays static",
                           c.owner->gameObject().name());
            c.reportedBad = true;
            body = nullptr;
        }
        const bool inCompound = body && !trigger;
        // A solid part of a body is in place when it has a slot in that body; a trigger or static
        // collider, when it has its own object and the same body. Those are left alone, which
        // keeps their contacts.
        const bool placed = inCompound ? (c.body == body && c.childIndex >= 0)
                                       : (c.object && c.body == body && c.childIndex < 0);
        if (placed) continue;
        detachCollider(c);
        c.body = body;
        if (inCompound) {
            body->dirty = true;
            c.childIndex = 0;  // set for real when the compound is rebuilt
            continue;
        }
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(c.shape.get());
        object->setUserPointer(&c);
        object->setUserIndex(kKindCollider);
        object->setWorldTransform(worldShapePose(*c.owner));
        int group = kGroupStatic, mask = kMaskStatic;
        if (trigger) {
            // Triggers report overlaps but push nothing. They are kept awake because Bullet skips
            // a pair in which both objects are inactive, so a sleeping body inside would go
            // unnoticed.
            object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
            object->setActivationState(DISABLE_DEACTIVATION);
            group = body ? kGroupBodyTrigger : kGroupStaticTrigger;
            mask = body ? kMaskBodyTrigger : kMaskStaticTrigger;
            if (body) body->triggers.push_back(&c);
        } else if (c.edgeInfo) {
            // Without this flag Bullet does not call adjustInternalEdges for the mesh.
            object->setCollisionFlags(object->getCollisionFlags() |
                                      btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        }
        m.world.addCollisionObject(object.get(), group, mask);
        c.object = std::move(object);
    }
    // Trees no collider uses any more go now: the next scene's colliders have just taken theirs.
    std::erase_if(m.meshBuilds, [](const auto& entry) { return entry.second.use_count() == 1; });
    m.meshes.clear();
    for (auto& cs : m.colliders)
        if (cs->edgeInfo && cs->object && !cs->body && !cs->owner->isTrigger()) m.meshes.push_back(cs.get());
    // Bodies come after the collider pass because buildBody collects the colliders whose body
    // pointer was set there. The wheel lists are emptied here and filled again below.
    for (auto& b : m.bodies) {
        b->wheels.clear();
        if (b->dirty) buildBody(*b);
    }
    for (WheelCollider* w : m.wheels) {
        Rigidbody* rb = w->gameObject().getComponentInParent<Rigidbody>();
        if (rb && rb->state_) rb->state_->wheels.push_back(w);
    }
    // Joints come last, since buildBody drops those on a body it replaces and they need the new
    // one.
    buildJoints();
}

// Finds the collider's pose relative to the body's object from rotation and position only. Scale
// is left out of the frame because the shape already has it.
void PhysicsSystem::childPose(BodyState& b, ColliderState& c) {
    const Transform& bt = b.owner->transform();
    const Quat inv = glm::inverse(bt.rotation());
    const Transform& ct = c.owner->transform();
    const Vec3 p = inv * (ct.transformPoint(c.owner->center()) - bt.position());
    c.localToBody = btTransform(toBt(inv * ct.rotation()), toBt(p));
}

// Replaces the Bullet body with a new one made from the colliders assigned to it. Pose, velocity
// and sleep carry over from the old body, so a rebuild does not disturb the motion; only a first
// build reads them from the components.
void PhysicsSystem::buildBody(BodyState& b) {
    Impl& m = *impl_;
    b.dirty = false;
    Rigidbody& rb = *b.owner;
    btTransform pose =
        bodyTransformFor(rb.transform().position(), rb.transform().rotation(), rb.centerOfMass());
    btVector3 v = toBt(rb.velocity_), w = toBt(rb.angularVelocity_);
    const bool wasAsleep = b.body && !b.body->isActive();
    if (b.body) {
        pose = b.body->getWorldTransform();
        v = b.body->getLinearVelocity();
        w = b.body->getAngularVelocity();
        dropJointsOn(b);  // made again on the new body at the end of the rebuild
        m.world.removeRigidBody(b.body.get());
    }
    for (ColliderState* c : b.children) c->childIndex = -1;
    b.children.clear();
    auto compound = std::make_unique<btCompoundShape>(true, 4);
    // Moves children from the object's origin to the centre of mass: with that centre at y = 0.5,
    // a collider at y = 1 sits at y = 0.5 in the compound.
    const btTransform shift(btQuaternion::getIdentity(), toBt(-rb.centerOfMass()));
    for (auto& cs : m.colliders) {
        ColliderState& c = *cs;
        // A collider with its own object is a trigger and stays out of the solid compound.
        if (c.body != &b || c.object || !c.shape) continue;
        childPose(b, c);
        // The list and the compound must keep the same order, as resolveCollider and
        // detachCollider use one index for both.
        c.childIndex = static_cast<int>(b.children.size());
        b.children.push_back(&c);
        compound->addChildShape(shift * c.localToBody, c.shape.get());
    }
    const bool empty = b.children.empty();
    // A body without colliders still needs a shape to exist in the world; the zero mask given
    // below keeps it from touching anything.
    if (empty) compound->addChildShape(btTransform::getIdentity(), m.placeholder.get());
    // The mass of 1 is provisional; applySettings sets the real one.
    auto body = std::make_unique<btRigidBody>(1.0f, nullptr, compound.get());
    body->setUserPointer(&b);
    body->setUserIndex(kKindBody);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setLinearVelocity(v);
    body->setAngularVelocity(w);
    body->setSleepingThresholds(0.05f, 0.05f);
    body->setFriction(0.6f);
    body->setRollingFriction(0.0f);
    b.body = std::move(body);
    b.compound = std::move(compound);
    b.lastGoodTransform = pose;
    m.world.addRigidBody(b.body.get(), kGroupBody, empty ? 0 : kMaskBody);
    // Must follow addRigidBody, which gives the body the world's gravity even when the component
    // has gravity off.
    applySettings(b);
    // applySettings wakes the body, so one that was asleep is put back to sleep afterwards.
    if (wasAsleep) b.body->setActivationState(ISLAND_SLEEPING);
    objectPoseOf(pose, rb.centerOfMass(), b.currPos, b.currRot);
    // Both ends of the interpolation start at the same pose, so the object does not slide in from
    // an old one.
    b.prevPos = b.currPos;
    b.prevRot = b.currRot;
}

// Copies the component's settings to the Bullet body. It needs the current compound, from which
// inertia and the sweep size are worked out, and it leaves the body awake.
void PhysicsSystem::applySettings(BodyState& b) {
    Rigidbody& rb = *b.owner;
    btRigidBody& body = *b.body;
    const bool empty = b.children.empty();
    // A body with no colliders has no shape to measure, so it gets a tenth of its mass on each
    // axis: mass 10 gives 1.
    btVector3 inertia(1, 1, 1);
    if (!empty)
        b.compound->calculateLocalInertia(rb.mass(), inertia);
    else
        inertia *= rb.mass() * 0.1f;
    const int k = rb.constraints();
    // Bullet treats zero inertia as infinite, so no torque can turn the body about that local
    // axis.
    if (k & RigidbodyConstraints::FreezeRotationX) inertia.setX(0);
    if (k & RigidbodyConstraints::FreezeRotationY) inertia.setY(0);
    if (k & RigidbodyConstraints::FreezeRotationZ) inertia.setZ(0);
    // Read before setMassProps, which marks a body of zero mass as static; writing these flags
    // back afterwards leaves it kinematic only.
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (rb.isKinematic()) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setMassProps(rb.mass(), inertia);
        body.setCollisionFlags(flags);
        // The plain setter refuses to leave this state, so a body that is no longer kinematic has
        // to be forced out of it or it could never sleep.
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.setLinearFactor(btVector3(k & RigidbodyConstraints::FreezePositionX ? 0 : 1,
                                   k & RigidbodyConstraints::FreezePositionY ? 0 : 1,
                                   k & RigidbodyConstraints::FreezePositionZ ? 0 : 1));
    body.setDamping(0, 0);  // drag is applied by the system
    // The implicit gyroscopic term inverts the full inertia, which a frozen axis makes singular.
    body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    if (rb.useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Bullet stores gravity as a force based on the mass, so this has to come after
        // setMassProps.
        body.setGravity(toBt(gravity_));
    } else {
        // The flag stops later changes of world gravity from reaching this body.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    // Swept-sphere continuous collision keeps fast bodies from passing through thin walls.
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 ext = (hi - lo) * 0.5f;
    // Half extents of (1, 0.5, 0.1) give 0.1: sweeping starts when a step moves the body more than
    // 0.1, with a sphere of radius 0.05. The floor of 0.01 keeps very thin shapes from getting a
    // zero threshold, which would turn sweeping off.
    const float minExtent = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
    body.setCcdMotionThreshold(empty ? 0 : minExtent);  // slower bodies cannot pass a wall in one step
    body.setCcdSweptSphereRadius(minExtent * 0.5f);
    // The world-space inertia depends on the local values set above and on the rotation, so it is
    // refreshed here.
    body.updateInertiaTensor();
    body.activate();
}

void PhysicsSystem::setBodyCenterOfMass(BodyState& b, const Vec3& oldCom) {
    // The object keeps its pose: the centre-of-mass frame moves under it.
    Vec3 pos;
    Quat rot;
    // The old centre is passed in because the component already holds the new one. A body at y =
    // 1.5 with old centre 0.5 has its object at y = 1; a new centre of 0.2 moves the body to 1.2.
    objectPoseOf(b.body->getWorldTransform(), oldCom, pos, rot);
    const btTransform pose = bodyTransformFor(pos, rot, b.owner->centerOfMass());
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    // The children shift the other way, so the colliders stay where they were in the world. The
    // bounds are worked out once after the loop instead of for each child.
    const btTransform shift(btQuaternion::getIdentity(), toBt(-b.owner->centerOfMass()));
    for (std::size_t i = 0; i < b.children.size(); ++i)
        b.compound->updateChildTransform(static_cast<int>(i), shift * b.children[i]->localToBody, false);
    b.compound->recalculateLocalAabb();
    // Inertia is measured about the centre of mass, so it has to be worked out again.
    applySettings(b);
    // The body was moved outside a step, so its broadphase box is brought up to date now.
    impl_->world.updateSingleAabb(b.body.get());
}
