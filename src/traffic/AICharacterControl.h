#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <limits>
#include <optional>
#include <vector>

class NavMeshAgent;
class Rigidbody;
class Scene;
class ThirdPersonCharacter;

// A pedestrian: wanders from one random point of the walking surface to the next, its agent moving
// it and its walking motor turning and animating it. Struck by the player's bike at 3 m/s or more it
// goes limp, lets the bike through and, except on the free ride, fails the level 1.5 s later.
class AICharacterControl : public Behaviour {
public:
    static constexpr float kHitSpeed = 3;      // m/s of the bike that knock a pedestrian down
    static constexpr float kFailDelay = 1.5f;  // seconds from the hit to the failure
    static constexpr int kFreeRideIndex = 10;  // the level that never fails

    Ref<GameObject> playerRoot;                    // not used
    std::vector<AudioClipHandle> deathSoundClips;  // not used
    Vec3 minBoundsPoint{0};                        // the walking surface's box, computed once
    Vec3 maxBoundsPoint{0};
    float boundsSize = -std::numeric_limits<float>::infinity();  // negative: the box is still to come
    bool findTarget = false;                                     // not used

    NavMeshAgent* agent() const { return agent_.get(); }
    ThirdPersonCharacter* character() const { return character_.get(); }

    void describe(Fields& f) override;
    void start() override;
    void fixedUpdate() override;
    void onCollisionEnter(const Collision& collision) override;

    // Gives the agent a new destination when it has nowhere to go.
    virtual void MuckAbout();
    // A point of the surface's first area near a uniform draw inside the surface's box; none when
    // the draw is not near enough to it.
    std::optional<Vec3> GetRandomTargetPoint();
    // The delayed failure: the scene's results controller fails the level.
    void wait();
    static void failLevel(Scene& scene);

    bool knockedDown() const { return knockedDown_; }

private:
    void knockDown();

    // The player's body and its top speed over the last few steps while it was near: a hit can
    // bounce it off (or a graze slow it) a step before the contact is reported, and the contact then
    // shows only what is left of its speed.
    void watchPlayer();

    Ref<NavMeshAgent> agent_;
    Ref<ThirdPersonCharacter> character_;
    Ref<Rigidbody> playerBody_;
    float playerApproach_ = 0;
    int approachAge_ = 0;       // steps since playerApproach_ was noted
    bool knockedDown_ = false;  // handled once, even before the removal is carried out
};
