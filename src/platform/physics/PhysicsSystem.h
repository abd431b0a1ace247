#pragma once

#include "platform/core/Math.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/physics/PhysicsTypes.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CharacterJoint;
class Collider;
class FieldContext;
class Rigidbody;
class Runtime;
class WheelCollider;
struct BodyState;
struct ColliderState;
struct JointState;
struct MeshBuild;

// The rigid-body world: steps Bullet once per fixed step, keeps bodies and transforms in sync, runs
// the wheels, collects contacts and delivers them to behaviours after the step, and answers queries.
// Reach it with runtime.system<PhysicsSystem>().
class PhysicsSystem : public RuntimeSystem {
public:
    explicit PhysicsSystem(Runtime& runtime);
    ~PhysicsSystem() override;

    Vec3 gravity() const { return gravity_; }  // m/s²
    void setGravity(const Vec3& g);

    // Whether objects on two layers collide (both ways); all do by default.
    bool layersCollide(int a, int b) const;
    void setLayersCollide(int a, int b, bool collide);

    // Closest hit along a ray of at most maxDistance metres (direction need not be unit).
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e6f,
                                      LayerMask mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider the ray crosses, nearest first.
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = 1e6f,
                                       LayerMask mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    // Colliders touching a sphere, in a stable order.
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);
    // Closest hit of a sphere moved along a direction.
    std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                         float maxDistance = 1e6f, LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);

    // Metres below the lowest static geometry at which a falling body counts as out of the world
    // (the scene's "physics" section may set "fallMargin").
    float fallMargin = 20;
    // The bottom of the lowest solid static collider, metres; none while there is no static geometry.
    std::optional<float> lowestGround();

    // Number of contact pairs (collisions and trigger overlaps) after the last step.
    std::size_t contactPairCount() const;

    void physicsStep(float seconds) override;
    void afterPhysicsStep() override;
    void beforeUpdate(float interpolation) override;
    void sceneUnloading() override;
    void sceneLoaded() override;

    struct Impl;

private:
    friend class CharacterJoint;
    friend class Collider;
    friend class Rigidbody;
    friend class WheelCollider;

    friend class WheelSolver;

    Impl& impl() { return *impl_; }

    void readSceneSettings(const nlohmann::json& value, FieldContext& context);
    ColliderState* addCollider(Collider& c);
    void removeCollider(ColliderState* state);
    void colliderChanged(ColliderState* state, bool triggerSwitched);
    BodyState* addBody(Rigidbody& rb);
    void removeBody(BodyState* state);
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);
    void applySettings(BodyState& b);
    JointState* addJoint(CharacterJoint& j);
    void removeJoint(JointState* state);
    void jointChanged(JointState* state);
    // Takes out every constraint on the body before Bullet loses it (removed or rebuilt).
    void dropJointsOn(BodyState& b);
    void destroyConstraint(JointState& j);
    void buildJoints();
    void buildJoint(JointState& j);
    // Sorts the bodies parents first when an object's depth has changed.
    void orderBodies();
    void setBodyCenterOfMass(BodyState& b, const Vec3& oldCenterOfMass);

    void detachCollider(ColliderState& c);
    bool buildShape(ColliderState& c);
    // The shared tree and edge data of a static mesh with these (scaled) triangles.
    std::shared_ptr<const MeshBuild> meshBuildFor(const std::vector<float>& vertices,
                                                  const std::vector<int>& indices);
    void rebuild();
    void childPose(BodyState& b, ColliderState& c);
    void buildBody(BodyState& b);
    void syncBeforeStep(float seconds);
    void writeBack();
    void collectContacts();
    // Ends the collider's contacts at once (disabled, destroyed, switched between trigger and solid).
    void endPairsOf(Collider* collider);
    void deliver(const struct ContactEvent& event);
    // Tells the fall listeners of every body that has just dropped below the fall line.
    void checkFalls();

    Runtime& runtime_;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
    std::array<LayerMask, 32> matrix_{};
};

// Registers the physics components and the "physics" scene section.
class ComponentRegistry;
void registerPhysicsTypes(ComponentRegistry& registry);
