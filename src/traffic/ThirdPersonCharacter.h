#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsTypes.h"

#include <vector>

class Animator;
class AudioSource;
class CapsuleCollider;
class Rigidbody;

// The walking motor of a character: turns the body towards where it is asked to go and drives the
// walk animation ("Forward", "Turn", "Crouch", "OnGround", "Jump", "JumpLeg") from the move's forward
// and turning parts, with footsteps on the character's sound source. Something else moves the
// position (a navigation agent, or a free body that the jump throws up).
class ThirdPersonCharacter : public Behaviour {
public:
    float m_MovingTurnSpeed = 360;      // degrees per second per radian of turn, at full forward
    float m_StationaryTurnSpeed = 180;  // the same, standing
    float m_JumpPower = 12;             // m/s upwards at take-off
    float m_GravityMultiplier = 2;      // gravity while airborne, as a multiple of the world's
    float m_RunCycleLegOffset = 0.2f;   // where in the run cycle the left leg leads
    float m_MoveSpeedMultiplier = 1;
    float m_AnimSpeedMultiplier = 1;
    float m_GroundCheckDistance = 0.1f;  // metres below the feet that still count as ground
    float k_Half = 0.5f;                 // the half of the run cycle where the other leg leads

    float m_StepInterval = 0.5f;  // step cycle units between two footsteps
    bool footsSoundActive = false;
    std::vector<AudioClipHandle> m_FootstepSounds;
    float m_StepCycle = 0;
    float m_NextStep = 0;
    bool m_Jumping = false;

    void describe(Fields& f) override;
    void start() override;

    // `move`: where to go in world space, metres per second worth of intent (longer than 1 is cut to
    // 1); `crouch` and `jump` as the controls ask.
    void Move(Vec3 move, bool crouch, bool jump);

    bool isGrounded() const { return m_IsGrounded; }
    float forwardAmount() const { return m_ForwardAmount; }
    float turnAmount() const { return m_TurnAmount; }
    // The footstep played last (an entry of the sounds as they were then), and how many played.
    const AudioClipHandle& lastFootstep() const { return lastFootstep_; }
    int footstepsPlayed() const { return footstepsPlayed_; }
    // Plays one footstep now if grounded: the only sound when there is one, otherwise one other than
    // the one played before it.
    void PlayFootStepAudio();

private:
    void CheckGroundStatus();
    void ApplyExtraTurnRotation();
    void HandleGroundedMovement(bool crouch, bool jump);
    void HandleAirborneMovement();
    void ScaleCapsuleForCrouching(bool crouch);
    void UpdateAnimator(const Vec3& move);
    void ProgressStepCycle(float speed);
    // How fast the body goes: its own velocity, or for a kinematic body the way its object moved.
    Vec3 bodyVelocity() const;

    Ref<Rigidbody> m_Rigidbody;
    Ref<Animator> m_Animator;
    Ref<CapsuleCollider> m_Capsule;
    Ref<AudioSource> m_AudioSource;
    bool m_IsGrounded = true;
    float m_OrigGroundCheckDistance = 0.1f;
    float m_TurnAmount = 0;
    float m_ForwardAmount = 0;
    float forwardShown_ = 0, turnShown_ = 0;  // the animator's values, eased towards the amounts
    Vec3 m_GroundNormal{0, 1, 0};
    float m_CapsuleHeight = 0;
    Vec3 m_CapsuleCenter{0};
    bool m_Crouching = false;
    LayerMask groundMask_ = kAllLayers;
    Vec3 lastPosition_{0};
    Vec3 movedVelocity_{0};
    AudioClipHandle lastFootstep_;
    int footstepsPlayed_ = 0;
};
