#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() {
    life_->alive = false;
    // Components go first, while the object they point at still exists.
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* at = this; at; at = at->parentObject())
        if (!at->activeSelf_) return false;
    return !destroyed_;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    hierarchyActivationChanged(was);
}

void GameObject::hierarchyActivationChanged(bool wasActiveInHierarchy) {
    if (pending_ || destroyed_) return;
    const bool now = activeInHierarchy();
    if (now != wasActiveInHierarchy) scene_.activationChanged(*this, now);
}

Component* GameObject::addComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner_ = this;
    components_.push_back(std::move(component));
    if (!pending_ && !destroyed_) scene_.componentAdded(*this, *raw);
    return raw;
}
