#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

class AnimatorParameters;

// Drives a character's idle and walk toward the bike chosen in the menu (Target[Constant::bikeIndex]).
class AnimationController : public Behaviour {
public:
    AnimatorParameters* anim = nullptr;  // the animation component of this object, found at start-up
    std::vector<Ref<Transform>> Target;  // one per bike index
    float Speed = 0.3f;                  // metres moved per Walk call

    void describe(Fields& f) override;
    void start() override;

    // Faces the target and stands.
    void Idle();
    // Faces the target and steps straight toward it by at most Speed, stopping on it.
    void Walk();

private:
    Transform* target() const;
    void faceTarget(const Transform& target);
    void setBool(const char* name, bool value);

    Ref<Component> animOwner_;  // keeps `anim` from outliving its component
};
