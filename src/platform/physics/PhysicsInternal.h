#pragma once

// Bullet-side state of the physics system; included only by the physics sources.

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsSystem.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CharacterJoint;
class Collider;
class GameObject;
class Rigidbody;
class WheelCollider;
struct BodyState;

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Broadphase groups: triggers never meet static geometry, static never meets static.
enum FilterGroup : int {
    kGroupStatic = 1,
    kGroupBody = 2,
    kGroupStaticTrigger = 4,
    kGroupBodyTrigger = 8,
};
constexpr int kMaskStatic = kGroupBody;
constexpr int kMaskBody = kGroupStatic | kGroupBody | kGroupStaticTrigger | kGroupBodyTrigger;
constexpr int kMaskStaticTrigger = kGroupBody | kGroupBodyTrigger;
constexpr int kMaskBodyTrigger = kGroupBody | kGroupStaticTrigger | kGroupBodyTrigger;

// What a Bullet object's user index says its user pointer is.
enum ObjectKind : int { kKindBody = 1, kKindCollider = 2 };

// A static triangle mesh's search tree and edge data, built once for its triangles (scaled) and lent
// to every collider with the same ones, also across scene loads: a restart of the city would
// otherwise rebuild them all, which is most of its cost.
struct MeshBuild {
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> data;
    std::unique_ptr<btBvhTriangleMeshShape> shape;  // owns the tree
    btTriangleInfoMap edgeInfo;
};

struct ColliderState {
    Collider* owner = nullptr;
    std::uint64_t id = 0;
    std::shared_ptr<const MeshBuild> meshBuild;  // declared before `shape`, which borrows its tree
    std::unique_ptr<btCollisionShape> shape;     // null while the shape is invalid
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    const btTriangleInfoMap* edgeInfo = nullptr;  // a static mesh's, in meshBuild
    std::vector<float> meshVertices;
    std::vector<int> meshIndices;
    // Standalone object: static geometry, or a trigger (which follows its body, if any).
    std::unique_ptr<btCollisionObject> object;
    BodyState* body = nullptr;
    int childIndex = -1;      // in the body's compound
    btTransform localToBody;  // shape frame relative to the body's object (not its centre of mass)
    Vec3 builtScale{1, 1, 1};
    bool shapeDirty = true;
    bool reportedBad = false;
};

struct BodyState {
    Rigidbody* owner = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> children;  // by compound child index
    std::vector<ColliderState*> triggers;  // trigger colliders that follow this body
    std::vector<WheelCollider*> wheels;
    bool dirty = true;
    // Object poses of the last two steps, for interpolation.
    Vec3 prevPos{0}, currPos{0};
    Quat prevRot{1, 0, 0, 0}, currRot{1, 0, 0, 0};
    std::optional<Vec3> movePos;
    std::optional<Quat> moveRot;
    Vec3 preStepVelocity{0};
    btVector3 preStepOrigin{0, 0, 0};
    bool kinematicMoved = false;
    int depth = 0;         // ancestors of its object, so that poses are written parents first
    bool fellOut = false;  // below the fall line, and its listeners were told
    // The last finite state, restored if the step ever produces a non-finite one.
    btTransform lastGoodTransform;
    btVector3 lastGoodVelocity{0, 0, 0}, lastGoodAngular{0, 0, 0};
};

// A character joint's Bullet constraint. The frames are kept in the objects' frames (not the
// bodies'), taken once from the poses at the first build, so that rebuilding a body (a collider
// change, a kinematic switch) joins the bodies exactly as before, wherever they lie by then.
struct JointState {
    CharacterJoint* owner = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    const btRigidBody* builtOwn = nullptr;  // the bodies the constraint was made on
    const btRigidBody* builtOther = nullptr;
    bool dirty = true;
    // The joint frame in the connected object's frame (or the world's), and whose it is.
    std::optional<btTransform> connectedFrame;
    const Rigidbody* frameFor = nullptr;
};

// A current contact or overlap between two colliders (a < b by id).
struct ContactPair {
    std::pair<std::uint64_t, std::uint64_t> key;  // the ids of a and b
    Ref<Collider> a, b;
    bool trigger = false;
    std::vector<ContactPoint> points;  // from a's side
    Vec3 relativeVelocity{0};          // of b relative to a
};

// An event waiting for delivery after the step.
struct ContactEvent {
    enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
    Kind kind;
    Ref<Collider> self, other;
    Collision collision;  // from self's side (collision kinds only)
};

class LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const std::array<LayerMask, 32>& matrix) : matrix_(matrix) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

private:
    const std::array<LayerMask, 32>& matrix_;
};

struct PhysicsSystem::Impl {
    explicit Impl(const std::array<LayerMask, 32>& matrix);
    ~Impl();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    LayerFilter filter;
    // The shape of a body with no colliders (a stiff ragdoll bone): tiny, so that the broadphase
    // does not find its box overlapping every neighbour's each step.
    std::unique_ptr<btSphereShape> placeholder = std::make_unique<btSphereShape>(0.001f);

    std::vector<std::unique_ptr<BodyState>> bodies;
    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<WheelCollider*> wheels;
    std::vector<std::unique_ptr<JointState>> joints;
    // The bodies parents first (by the depth of their objects), for writing poses back.
    std::vector<BodyState*> writeOrder;
    std::vector<char> writtenBefore;     // per writeOrder entry, kept to spare the allocation
    std::vector<ColliderState*> meshes;  // static triangle meshes, which wheels sweep analytically
    // By a hash of their triangles; kept while a collider uses them or until the next rebuild.
    std::unordered_multimap<std::size_t, std::shared_ptr<MeshBuild>> meshBuilds;
    std::vector<ContactPair> pairs;  // sorted by key
    // The pairs of the step before last, kept with their points' storage for the next step's pairs.
    std::vector<ContactPair> sparePairs;
    std::vector<ContactEvent> events;
    std::uint64_t nextId = 1;
    bool structureDirty = true;
    bool groundDirty = true;  // the lowest static geometry must be found again
    std::optional<float> lowestGround;
    bool unloading = false;
    float lastStep = 0.02f;
};

// The collider a Bullet object (and compound child or triangle index) stands for.
ColliderState* resolveCollider(const btCollisionObject* object, int childIndex);
// The layer of a collider's object.
int colliderLayer(const ColliderState& c);
// Object pose <-> centre-of-mass pose of a body.
btTransform bodyTransformFor(const Vec3& position, const Quat& rotation, const Vec3& centerOfMass);
void objectPoseOf(const btTransform& bodyTransform, const Vec3& centerOfMass, Vec3& position, Quat& rotation);
