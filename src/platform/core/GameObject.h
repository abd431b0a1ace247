#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentCast.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class Scene;

// A scene object: name, tag, layer, active flag, a transform and its components (which it owns).
class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }  // 0..31
    void setLayer(int layer) { layer_ = layer < 0 || layer > 31 ? 0 : layer; }
    // The id this object had in its scene or template file (empty for objects made in code).
    const std::string& fileId() const { return fileId_; }
    void setFileId(std::string id) { fileId_ = std::move(id); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Activating wakes (the first time) and enables the components below; deactivating disables them.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return scene_; }

    bool isDestroyed() const { return destroyed_; }
    bool isMarkedForDestroy() const { return markedForDestroy_; }
    const LivenessToken& liveness() const { return life_; }
    Ref<GameObject> ref() { return Ref<GameObject>(this, life_); }

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        addComponent(std::move(component));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->isDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* at = this; at; at = at->parentObject())
            if (T* t = at->getComponent<T>()) return t;
        return nullptr;
    }

    GameObject* parentObject() const {
        return transform_.parent() ? &transform_.parent()->gameObject() : nullptr;
    }

private:
    friend class Scene;
    friend class Transform;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject().collectInChildren(out, includeInactive);
    }
    // Called by the transform after a re-parent, with the activity the object had before it.
    void hierarchyActivationChanged(bool wasActiveInHierarchy);
    // This object's or an ancestor's active flag or parent changed: the cached state is stale here
    // and below.
    void activeChanged();
    // Every active flag from here to the root is set (destruction aside).
    bool activeChain() const;

    Scene& scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string fileId_;
    int layer_ = 0;
    bool activeSelf_ = true;
    // Cached activity of the parent chain (without destruction), valid while activeDirty_ is false;
    // as with world poses, a dirty object's whole subtree is dirty.
    mutable bool activeDirty_ = true;
    mutable bool activeChain_ = true;
    bool markedForDestroy_ = false;
    bool destroyed_ = false;
    bool pending_ = false;  // built by a loader, not yet woken
    bool keepOnLoad_ = false;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    LivenessToken life_ = std::make_shared<Liveness>();
};

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return owner_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
    return owner_->getComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::getComponentsInChildren(bool includeInactive) const {
    return owner_->getComponentsInChildren<T>(includeInactive);
}
