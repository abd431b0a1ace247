/*
 * Keeps an object's effective activity cached and tells the scene when it really changes. A flag
 * change marks the subtree stale, the next query recomputes up the parent chain, and the scene
 * hears only of a differing result.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() {
    life_->alive = false;
    // Components go first, while the object they point at still exists.
    components_.clear();
}

bool GameObject::activeInHierarchy() const { return activeChain() && !destroyed_; }

bool GameObject::activeChain() const {
    if (activeDirty_) {
        const GameObject* parent = parentObject();
        // Asking the parent refreshes its cache first, so a clean object never sits below a stale
        // one.
        activeChain_ = activeSelf_ && (!parent || parent->activeChain());
        activeDirty_ = false;
    }
    return activeChain_;
}

void GameObject::activeChanged() {
    // Already stale means the whole subtree is too, so the walk can stop.
    if (activeDirty_) return;
    activeDirty_ = true;
    for (Transform* child : transform_.children()) child->gameObject().activeChanged();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Must be read before the flag changes; under an inactive parent both readings are false and
    // the scene isn't called.
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    activeChanged();
    hierarchyActivationChanged(was);
}

void GameObject::hierarchyActivationChanged(bool wasActiveInHierarchy) {
    if (pending_ || destroyed_) return;
    const bool now = activeInHierarchy();
    if (now != wasActiveInHierarchy) scene_.activationChanged(*this, now);
}

Component* GameObject::addComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner is set before the scene is told, since component lookups go through it.
    raw->owner_ = this;
    components_.push_back(std::move(component));
    if (!pending_ && !destroyed_) scene_.componentAdded(*this, *raw);
    return raw;
}
