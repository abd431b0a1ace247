/*
 * Gives a character's bones physics bodies from a rig file and switches them between following the
 * animation and falling limp. awake() calls build(), which adds a kinematic body and a disabled
 * collider to each rigged bone it finds, then joins the bodies with character joints. setLimp()
 * flips all of them together through the references build() stored. With `followAnimator_` set,
 * fixedUpdate() keeps the limp state opposite to the Animator's enabled state.
 */
#include "platform/anim/Ragdoll.h"

#include "platform/anim/Animator.h"
#include "platform/anim/RagdollRig.h"
#include "platform/core/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneError.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <map>
#include <memory>

namespace {

// The collider is returned unattached, so build() can disable it before the bone takes it over.
std::unique_ptr<Collider> colliderFor(const RagdollRig::Bone& b) {
    std::unique_ptr<Collider> c;
    switch (b.shape) {
        case RagdollRig::Shape::Box: {
            auto box = std::make_unique<BoxCollider>();
            box->setSize(b.size);
            c = std::move(box);
            break;
        }
        case RagdollRig::Shape::Capsule: {
            auto capsule = std::make_unique<CapsuleCollider>();
            capsule->setRadius(b.radius);
            capsule->setHeight(b.height);
            capsule->setDirection(b.direction);
            c = std::move(capsule);
            break;
        }
        case RagdollRig::Shape::Sphere: {
            auto sphere = std::make_unique<SphereCollider>();
            sphere->setRadius(b.radius);
            c = std::move(sphere);
            break;
        }
    }
    c->setCenter(b.center);
    return c;
}

}  // namespace

void Ragdoll::describe(Fields& f) { f("rig", rig_)("layer", layer_)("followAnimator", followAnimator_); }

void Ragdoll::awake() {
    animator_ = Ref<Animator>::of(getComponent<Animator>());
    // Has to run before setLimp(), which works on the lists filled here. An Animator that is
    // already disabled makes the character limp at once instead of at the first fixed step.
    build();
    if (followAnimator_ && animator_ && !animator_->enabled()) setLimp(true);
}

// Goes down level by level and does not test this object itself. An object marked for destruction
// is not returned, but its children are still searched.
GameObject* Ragdoll::findBone(const std::string& name) const {
    // Nearest first, so a bone of this character wins over a same-named one deeper down.
    std::vector<const Transform*> level{&transform()};
    while (!level.empty()) {
        std::vector<const Transform*> next;
        for (const Transform* t : level)
            for (Transform* c : t->children()) {
                if (c->gameObject().name() == name && !c->gameObject().isMarkedForDestroy())
                    return &c->gameObject();
                next.push_back(c);
            }
        level = std::move(next);
    }
    return nullptr;
}

// When the rig cannot be read the lists stay empty, and setLimp() then only records the state.
void Ragdoll::build() {
    if (rig_.empty()) return;
    Assets& assets = runtime().assets();
    const auto file = assets.root() / rig_;
    std::optional<RagdollRig> rig;
    try {
        std::string error;
        rig = RagdollRig::parse(assets.readJson(file), error);
        if (!rig) {
            Log::error("{}: {}; {} gets no ragdoll", assets.displayPath(file), error, gameObject().name());
            return;
        }
    } catch (const SceneError& e) {
        Log::error("{}; {} gets no ragdoll", e.what(), gameObject().name());
        return;
    }
    // The renderer makes the bone objects of its skeleton when they are first asked for.
    if (auto* skin = getComponentInChildren<SkinnedMeshRenderer>(true)) skin->bones();

    // The component's own layer takes precedence over the one in the rig.
    const std::string layerName = !layer_.empty() ? layer_ : rig->layer;
    int layer = -1;
    if (!layerName.empty()) {
        layer = runtime().layerFromName(layerName);
        // Scenes without that layer (test tracks, showcases) are fine: the bones keep the character's.
        if (layer < 0)
            Log::info("{}: no layer named \"{}\" in the scene; the ragdoll's bones keep their layers",
                       gameObject().name(), layerName);
    }

    // `made` holds only the bones found under the character, `byName` every bone of the rig. The
    // joint pass needs both to step over missing bones.
    std::map<std::string, Rigidbody*> made;
    std::map<std::string, const RagdollRig::Bone*> byName;
    for (const RagdollRig::Bone& b : rig->bones) byName[b.bone] = &b;
    // Bodies are made for all bones before any joint, so a bone may be listed ahead of its parent.
    for (const RagdollRig::Bone& b : rig->bones) {
        GameObject* bone = findBone(b.bone);
        if (!bone) {
            Log::error("{}: no bone \"{}\" under {}; left out of the ragdoll", assets.displayPath(file),
                       b.bone, gameObject().name());
            continue;
        }
        if (layer >= 0) bone->setLayer(layer);
        auto body = std::make_unique<Rigidbody>();
        body->setMass(b.mass);
        // Kinematic body and disabled collider are the state setLimp(false) gives: forces and
        // contacts do not move the bones.
        body->setKinematic(true);
        body->setInterpolate(true);
        auto collider = colliderFor(b);
        collider->setEnabled(false);
        auto* rb = static_cast<Rigidbody*>(bone->addComponent(std::move(body)));
        auto* col = static_cast<Collider*>(bone->addComponent(std::move(collider)));
        made[b.bone] = rb;
        bodies_.push_back(Ref<Rigidbody>::of(rb));
        colliders_.push_back(Ref<Collider>::of(col));
    }
    for (const RagdollRig::Bone& b : rig->bones) {
        auto own = made.find(b.bone);
        // A bone without a parent is a root of the ragdoll and gets no joint.
        if (own == made.end() || b.parent.empty()) continue;
        // The nearest rigged bone above that was found (a missing one is skipped over).
        Rigidbody* other = nullptr;
        // For a name the rig does not have, operator[] gives a null pointer, which ends the walk
        // without a joint.
        const RagdollRig::Bone* at = byName[b.parent];
        // If a hand's parent is a lower arm that was not found, the walk goes on to the upper arm
        // and joins the hand to that. The counter ends it even when parents form a circle.
        for (std::size_t guard = 0; at && guard < rig->bones.size(); ++guard) {
            if (auto it = made.find(at->bone); it != made.end()) {
                other = it->second;
                break;
            }
            at = at->parent.empty() ? nullptr : byName[at->parent];
        }
        if (!other) continue;
        auto joint = std::make_unique<CharacterJoint>();
        // The joint sits on the child bone and points to the body above it. Everything is set
        // before addComponent(), so the joint is complete when the bone receives it.
        joint->connectedBody = Ref<Rigidbody>::of(other);
        joint->axis = b.joint.axis;
        joint->swingAxis = b.joint.swingAxis;
        joint->lowTwistLimit = b.joint.lowTwist;
        joint->highTwistLimit = b.joint.highTwist;
        joint->swing1Limit = b.joint.swing1;
        joint->swing2Limit = b.joint.swing2;
        auto* j = static_cast<CharacterJoint*>(own->second->gameObject().addComponent(std::move(joint)));
        joints_.push_back(Ref<CharacterJoint>::of(j));
    }
}

void Ragdoll::fixedUpdate() {
    if (!followAnimator_) return;
    if (Animator* a = animator_.get()) {
        const bool limp = !a->enabled();
        // Acts on a change only, so the bodies are not woken at each step. It also means that a
        // setLimp() call at odds with the Animator is reversed at the next fixed step.
        if (limp != limp_) setLimp(limp);
    }
}

void Ragdoll::setLimp(bool limp) {
    limp_ = limp;
    for (const Ref<Rigidbody>& r : bodies_)
        if (Rigidbody* rb = r.get()) {
            // Limp bodies are moved by the simulation. They are woken as well, since a sleeping
            // body would hang in its pose until something touched it.
            rb->setKinematic(!limp);
            if (limp) rb->wakeUp();
        }
    // A reference whose component is gone gives null and is skipped, so losing a bone does not
    // stop the rest from switching.
    for (const Ref<Collider>& r : colliders_)
        if (Collider* c = r.get()) c->setEnabled(limp);
}
