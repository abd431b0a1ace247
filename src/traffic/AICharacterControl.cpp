#include "traffic/AICharacterControl.h"

#include "level/GameController.h"
#include "level/LevelObjects.h"
#include "platform/anim/Animator.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "state/Constant.h"
#include "traffic/ThirdPersonCharacter.h"
#include "traffic/TrafficRandom.h"
#include "traffic/TrafficStats.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace {

constexpr float kWanderSpeed = 0.1f;       // m/s: below this the agent has nowhere to go
constexpr float kSearchFraction = 0.01f;   // of the surface's diagonal, around a drawn point
constexpr NavAreaMask kFirstAreaOnly = 1;  // the sidewalks, not the crossings
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kWatchRadius = 6;  // metres within which the player's speed is noted every step
constexpr int kApproachSteps = 10;
constexpr float kSpeedTolerance = 1e-4f;  // m/s  // physics steps the player's top speed is remembered

}  // namespace

void AICharacterControl::describe(Fields& f) {
    f("playerRoot", playerRoot)("deathSoundClips", deathSoundClips)("minBoundsPoint", minBoundsPoint)(
        "maxBoundsPoint", maxBoundsPoint)("boundsSize", boundsSize)("findTarget", findTarget);
}

void AICharacterControl::start() {
    GameObject& self = gameObject();
    if (NavMeshAgent* a = self.getComponentInChildren<NavMeshAgent>(true)) agent_ = Ref<NavMeshAgent>::of(a);
    if (ThirdPersonCharacter* c = self.getComponent<ThirdPersonCharacter>())
        character_ = Ref<ThirdPersonCharacter>::of(c);
    // The agent walks the object; the motor turns it towards where the agent goes.
    if (NavMeshAgent* a = agent_.get()) {
        a->setUpdateRotation(false);
        a->setUpdatePosition(true);
    }
    if (Rigidbody* body = self.getComponent<Rigidbody>()) body->setKinematic(true);
    for (Rigidbody* body : scene().findObjectsOfType<Rigidbody>())
        if (body->gameObject().compareTag("Player")) {
            playerBody_ = Ref<Rigidbody>::of(body);
            break;
        }
}

void AICharacterControl::watchPlayer() {
    const Rigidbody* player = playerBody_.get();
    float now = 0;
    if (player) {
        const Vec3 d = player->transform().position() - transform().position();
        if (glm::dot(d, d) < kWatchRadius * kWatchRadius) now = glm::length(player->velocity());
    }
    if (now >= playerApproach_ || ++approachAge_ > kApproachSteps) {
        playerApproach_ = now;
        approachAge_ = 0;
    }
}

void AICharacterControl::fixedUpdate() {
    watchPlayer();
    NavMeshAgent* a = agent_.get();
    if (!a || !a->isActiveAndEnabled() || a->pathPending()) return;
    MuckAbout();
    ThirdPersonCharacter* motor = character_.get();
    if (!motor) return;
    if (a->remainingDistance() > a->stoppingDistance)
        // Half the agent's wish keeps the walk animation at walking pace.
        motor->Move(a->desiredVelocity() * 0.5f, false, false);
    else
        motor->Move(Vec3(0), false, false);
}

void AICharacterControl::MuckAbout() {
    NavMeshAgent* a = agent_.get();
    if (!a || glm::length(a->desiredVelocity()) >= kWanderSpeed) return;
    if (const std::optional<Vec3> target = GetRandomTargetPoint()) a->setDestination(*target);
}

std::optional<Vec3> AICharacterControl::GetRandomTargetPoint() {
    NavigationSystem* nav = runtime().system<NavigationSystem>();
    if (!nav) return std::nullopt;
    if (boundsSize < 0) {
        minBoundsPoint = Vec3(kInf);
        maxBoundsPoint = Vec3(-kInf);
        for (const Vec3& v : nav->triangulation().vertices) {
            minBoundsPoint = glm::min(minBoundsPoint, v);
            maxBoundsPoint = glm::max(maxBoundsPoint, v);
        }
        // No surface: no box, and no destination until there is one.
        if (minBoundsPoint.x > maxBoundsPoint.x) {
            minBoundsPoint = maxBoundsPoint = Vec3(0);
            boundsSize = -kInf;
            return std::nullopt;
        }
        boundsSize = glm::distance(minBoundsPoint, maxBoundsPoint);
    }
    const Vec3 pick(pedestrianRange(minBoundsPoint.x, maxBoundsPoint.x),
                    pedestrianRange(minBoundsPoint.y, maxBoundsPoint.y),
                    pedestrianRange(minBoundsPoint.z, maxBoundsPoint.z));
    const std::optional<NavHit> hit = nav->nearestPoint(pick, boundsSize * kSearchFraction, kFirstAreaOnly);
    if (!hit) return std::nullopt;
    return hit->position;
}

void AICharacterControl::onCollisionEnter(const Collision& collision) {
    if (knockedDown_ || !collision.collider || !level::isPlayer(*collision.collider)) return;
    // The bike's speed as it came in: by the time the contact is reported it has already slowed it.
    const Rigidbody* own = gameObject().getComponent<Rigidbody>();
    const Vec3 incoming = collision.relativeVelocity + (own ? own->velocity() : Vec3(0));
    const Rigidbody* other = collision.rigidbody;
    float speed = other ? std::max(glm::length(other->velocity()), glm::length(incoming)) : 0.0f;
    if (other && other == playerBody_.get()) speed = std::max(speed, playerApproach_);
    // Speeds come back from the physics in single precision: 3 m/s may read as 2.9999998.
    if (speed < kHitSpeed - kSpeedTolerance) return;
    knockDown();
}

void AICharacterControl::knockDown() {
    knockedDown_ = true;
    GameObject& self = gameObject();
    Scene& here = scene();
    here.destroy(this);
    // The bike passes through; the limp body is what still touches the world.
    if (Collider* collider = self.getComponent<Collider>()) collider->setTrigger(true);
    if (Animator* animator = self.getComponentInChildren<Animator>(true)) animator->setEnabled(false);
    if (NavMeshAgent* a = agent_.get()) {
        a->setEnabled(false);  // out of the crowd at once, not only when the removal is carried out
        here.destroy(a);
    }
    if (ThirdPersonCharacter* motor = character_.get()) motor->setEnabled(false);
    if (TrafficStats* stats = runtime().system<TrafficStats>()) stats->pedestrianKnockedDown();
    if (Constant::levelControllerVar == kFreeRideIndex) return;
    // Not a timed call of this controller, which is gone by then: the results controller's life
    // keeps it (a reload of the scene drops it).
    GameController* results = here.findObjectOfType<GameController>(true);
    if (!results) return;
    runtime().scheduler().after(kFailDelay, results->liveness(), [&here] { failLevel(here); });
}

void AICharacterControl::wait() { failLevel(scene()); }

void AICharacterControl::failLevel(Scene& scene) {
    if (GameController* results = scene.findObjectOfType<GameController>(true)) results->LeveFailFunc();
}
