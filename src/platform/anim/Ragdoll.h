#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class Animator;
class CharacterJoint;
class Collider;
class GameObject;
class Rigidbody;

// Gives the bones of a character a limp body from a rig file (under the assets): per bone a body with
// a mass and a capsule, box or sphere, joined to its parent bone's body by a joint with twist and
// swing limits. Limp, the bodies fall freely and the bones (and so the skinned mesh) follow them;
// not limp, the bodies are kinematic and their colliders off, so they follow the animated bones and
// touch nothing. With `followAnimator` the ragdoll turns limp when the character's Animator is
// disabled and stiff again when it is enabled. A rig naming a bone that is not there logs one line
// naming the rig file and bone and leaves that bone out; a rig file that is missing or bad logs one
// line naming it and makes no bodies. The colliders' layer is "layer" (a layer name of the scene),
// else the rig's, else the bones' own.
//   {"type": "Ragdoll", "rig": "characters/Human.rig.json", "followAnimator": true, "layer": "Ragdoll"}
class Ragdoll : public Behaviour {
public:
    void describe(Fields& f) override;
    void awake() override;
    void fixedUpdate() override;

    bool isLimp() const { return limp_; }
    // Switches every body of the rig (kinematic or free) and its colliders (off or on) together.
    void setLimp(bool limp);
    const std::vector<Ref<Rigidbody>>& bodies() const { return bodies_; }
    const std::vector<Ref<Collider>>& colliders() const { return colliders_; }
    const std::vector<Ref<CharacterJoint>>& joints() const { return joints_; }

private:
    void build();
    GameObject* findBone(const std::string& name) const;

    std::string rig_;
    std::string layer_;  // a layer name; empty: the rig's
    bool followAnimator_ = true;
    bool limp_ = false;
    Ref<Animator> animator_;
    std::vector<Ref<Rigidbody>> bodies_;
    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<CharacterJoint>> joints_;
};
