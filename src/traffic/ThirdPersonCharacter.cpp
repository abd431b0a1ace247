/*
 * Turns a wanted direction, with crouch and jump flags, into turning, jumping, capsule size,
 * animator values and footstep sounds. start collects the components and remembers the original
 * capsule and ground-check sizes, so it has to run before Move. Move measures the last
 * displacement, looks for ground, turns, handles the ground or air case, and then updates the
 * capsule, the animator and the step cycle in that order. Forward travel is not set here: the
 * body's velocity is written for jumps and extra gravity.
 */
#include "traffic/ThirdPersonCharacter.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "traffic/TrafficRandom.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The ground ray starts this far above the feet, so that a foot a little below the surface (a
// walking surface rounded to its cells) still finds it.
constexpr float kGroundRayLift = 0.25f;
constexpr float kAnimatorDamping = 0.1f;  // seconds for the walk parameters to ease in
constexpr float kAirborneGroundCheck = 0.01f;

// Layers the ground ray passes through: the characters themselves and their limp bodies.
LayerMask groundLayers(const Runtime& runtime) {
    LayerMask mask = kAllLayers & ~(1u << 2);  // "Ignore Raycast" is layer 2 in every scene
    for (const char* name : {"Human", "Ragdoll"})
        if (const int layer = runtime.layerFromName(name); layer >= 0) mask &= ~(1u << layer);
    return mask;
}

// Closes a share of the gap that depends on the time passed, not on the frame count: from 0 to 1,
// one step of 0.1 s gives about 0.63, and two steps of 0.05 s give the same.
float ease(float shown, float target, float seconds) {
    if (seconds <= 0) return shown;
    return shown + (target - shown) * (1.0f - std::exp(-seconds / kAnimatorDamping));
}

}  // namespace

void ThirdPersonCharacter::describe(Fields& f) {
    f("m_MovingTurnSpeed", m_MovingTurnSpeed)("m_StationaryTurnSpeed", m_StationaryTurnSpeed)(
        "m_JumpPower", m_JumpPower)("m_GravityMultiplier", m_GravityMultiplier)(
        "m_RunCycleLegOffset", m_RunCycleLegOffset)("m_MoveSpeedMultiplier", m_MoveSpeedMultiplier)(
        "m_AnimSpeedMultiplier", m_AnimSpeedMultiplier)("m_GroundCheckDistance", m_GroundCheckDistance)(
        "k_Half", k_Half)("m_StepInterval", m_StepInterval)("footsSoundActive", footsSoundActive)(
        "m_FootstepSounds", m_FootstepSounds)("m_StepCycle", m_StepCycle)("m_NextStep", m_NextStep)(
        "m_Jumping", m_Jumping);
}

void ThirdPersonCharacter::start() {
    GameObject& self = gameObject();
    if (Rigidbody* body = self.getComponent<Rigidbody>()) m_Rigidbody = Ref<Rigidbody>::of(body);
    // The animated model may be a child of the character's object.
    if (Animator* animator = self.getComponentInChildren<Animator>(true))
        m_Animator = Ref<Animator>::of(animator);
    if (CapsuleCollider* capsule = self.getComponent<CapsuleCollider>()) {
        m_Capsule = Ref<CapsuleCollider>::of(capsule);
        m_CapsuleHeight = capsule->height();
        m_CapsuleCenter = capsule->center();
    }
    if (AudioSource* source = self.getComponent<AudioSource>()) m_AudioSource = Ref<AudioSource>::of(source);
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
    groundMask_ = groundLayers(runtime());
    lastPosition_ = transform().position();
}

void ThirdPersonCharacter::Move(Vec3 move, bool crouch, bool jump) {
    if (!enabled()) return;
    const float seconds = clock().deltaTime();
    const Vec3 here = transform().position();
    movedVelocity_ = seconds > 0 ? (here - lastPosition_) / seconds : Vec3(0);
    lastPosition_ = here;

    const float length = glm::length(move);
    // Shorter input is kept so that a slow walk stays slow; (3, 0, 4) of length 5 becomes (0.6, 0,
    // 0.8).
    if (length > 1.0f) move /= length;
    move = transform().inverseTransformDirection(move);
    CheckGroundStatus();
    // Along the ground: a slope does not read as walking into or out of the ground.
    move -= m_GroundNormal * glm::dot(move, m_GroundNormal);
    // The angle in radians between the character's forward axis and the wanted direction: (0, 0,
    // 1) gives 0, (1, 0, 0) about 1.57, and no input 0.
    m_TurnAmount = std::atan2(move.x, move.z);
    m_ForwardAmount = move.z;
    ApplyExtraTurnRotation();
    // A jump clears m_IsGrounded inside the grounded branch, so the capsule and animator calls
    // below already see the character in the air.
    if (m_IsGrounded)
        HandleGroundedMovement(crouch, jump);
    else
        HandleAirborneMovement();
    ScaleCapsuleForCrouching(crouch);
    UpdateAnimator(move);
}

void ThirdPersonCharacter::CheckGroundStatus() {
    PhysicsSystem* physics = runtime().system<PhysicsSystem>();
    const Vec3 up(0, 1, 0);
    // The ray is lengthened by the lift, so m_GroundCheckDistance counts from the feet: the
    // airborne 0.01 gives a ray of 0.26 m. Without a physics system the character counts as
    // airborne, with an upright normal.
    const std::optional<RaycastHit> hit =
        physics ? physics->raycast(transform().position() + up * kGroundRayLift, -up,
                                   kGroundRayLift + m_GroundCheckDistance, groundMask_, QueryTriggers::Ignore)
                : std::nullopt;
    m_IsGrounded = hit.has_value();
    m_GroundNormal = hit ? hit->normal : up;
}

void ThirdPersonCharacter::ApplyExtraTurnRotation() {
    // Turning faster on the spot than on the move, as a person does.
    const float speed = m_StationaryTurnSpeed +
                        (m_MovingTurnSpeed - m_StationaryTurnSpeed) * std::clamp(m_ForwardAmount, 0.0f, 1.0f);
    // Backward movement clamps to the stationary speed. As the character comes round, m_TurnAmount
    // shrinks and the turn fades out with it.
    transform().rotate(Vec3(0, m_TurnAmount * speed * clock().deltaTime(), 0));
}

void ThirdPersonCharacter::HandleGroundedMovement(bool crouch, bool jump) {
    m_Jumping = false;
    if (!jump || crouch || !m_Rigidbody || m_Rigidbody->isKinematic()) return;
    Vec3 v = m_Rigidbody->velocity();
    v.y = m_JumpPower;
    m_Rigidbody->setVelocity(v);
    m_IsGrounded = false;
    m_Jumping = true;
    m_GroundCheckDistance = kAirborneGroundCheck;  // leave the ground before looking for it again
}

void ThirdPersonCharacter::HandleAirborneMovement() {
    Rigidbody* body = m_Rigidbody.get();
    if (body && !body->isKinematic()) {
        const PhysicsSystem* physics = runtime().system<PhysicsSystem>();
        const Vec3 g = physics ? physics->gravity() : Vec3(0, -9.81f, 0);
        // Adds just the part beyond a multiplier of 1: with gravity at -9.81, a multiplier of 2
        // and 0.02 s change the vertical speed by about -0.2 m/s.
        body->setVelocity(body->velocity() + g * (m_GravityMultiplier - 1.0f) * clock().deltaTime());
    }
    const float rising = body ? body->velocity().y : 0.0f;
    // The short check lasts until the body falls, so the ray does not find the ground it has just
    // left.
    m_GroundCheckDistance = rising < 0 ? m_OrigGroundCheckDistance : kAirborneGroundCheck;
}

void ThirdPersonCharacter::ScaleCapsuleForCrouching(bool crouch) {
    CapsuleCollider* capsule = m_Capsule.get();
    if (!capsule || crouch == m_Crouching) return;
    if (m_IsGrounded && crouch) {
        // Halving height and centre together keeps the bottom in place: height 1.8 with centre y
        // 0.9 spans 0 to 1.8, then 0 to 0.9.
        capsule->setHeight(m_CapsuleHeight * 0.5f);
        capsule->setCenter(m_CapsuleCenter * 0.5f);
        m_Crouching = true;
        return;
    }
    capsule->setHeight(m_CapsuleHeight);
    capsule->setCenter(m_CapsuleCenter);
    m_Crouching = false;
}

void ThirdPersonCharacter::UpdateAnimator(const Vec3& move) {
    const float seconds = clock().deltaTime();
    forwardShown_ = ease(forwardShown_, m_ForwardAmount, seconds);
    turnShown_ = ease(turnShown_, m_TurnAmount, seconds);
    if (Animator* animator = m_Animator.get(); animator && animator->enabled()) {
        animator->setFloat("Forward", forwardShown_);
        animator->setFloat("Turn", turnShown_);
        animator->setBool("Crouch", m_Crouching);
        animator->setBool("OnGround", m_IsGrounded);
        if (!m_IsGrounded) animator->setFloat("Jump", m_Rigidbody ? m_Rigidbody->velocity().y : 0.0f);
        // Which leg is ahead decides the leg a jump starts from.
        const float cycle = math::repeat(animator->normalizedTime() + m_RunCycleLegOffset, 1.0f);
        // An animation time of 3.4 with an offset of 0.2 repeats to 0.6; with k_Half at 0.5 that
        // is the second half, so the sign is negative.
        const float leg = (cycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount;
        if (m_IsGrounded) animator->setFloat("JumpLeg", leg);
    }
    if (!m_Crouching) ProgressStepCycle(glm::length(move));
}

Vec3 ThirdPersonCharacter::bodyVelocity() const {
    const Rigidbody* body = m_Rigidbody.get();
    // Without a body that physics moves, the displacement measured in Move stands in for the
    // velocity.
    if (body && !body->isKinematic()) return body->velocity();
    return movedVelocity_;
}

void ThirdPersonCharacter::ProgressStepCycle(float speed) {
    if (bodyVelocity() != Vec3(0)) m_StepCycle += clock().fixedDeltaTime() * speed;
    if (!(m_StepCycle > m_NextStep)) return;
    m_NextStep = m_StepCycle + m_StepInterval;
    if (footsSoundActive) PlayFootStepAudio();
}

void ThirdPersonCharacter::PlayFootStepAudio() {
    if (!m_IsGrounded || m_FootstepSounds.empty()) return;
    // Never the front one, which played last: then it goes to the front for the next step.
    std::size_t n = 0;
    if (m_FootstepSounds.size() > 1) {
        // With clips a, b, c and n = 2 the list becomes c, b, a and c plays; the next draw is
        // between b and a. A single clip is simply repeated.
        n = static_cast<std::size_t>(pedestrianRange(1, static_cast<int>(m_FootstepSounds.size()) - 1));
        std::swap(m_FootstepSounds[n], m_FootstepSounds[0]);
    }
    lastFootstep_ = m_FootstepSounds[0];
    ++footstepsPlayed_;
    if (AudioSource* source = m_AudioSource.get()) source->playOneShot(lastFootstep_);
}
