#pragma once

#include "platform/core/Ref.h"

#include <memory>
#include <vector>

class Clock;
class Fields;
class GameObject;
class KeyValueStore;
class Runtime;
class Scene;
class Transform;

// A part of a scene object. The object owns it; the scene calls its lifecycle hooks.
class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;
    Runtime& runtime() const;
    const Clock& clock() const;
    KeyValueStore& prefs() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }
    const LivenessToken& liveness() const { return life_; }

    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    // Declares the fields a scene file sets and the handlers a button can bind (see Fields).
    virtual void describe(Fields& fields);

    // Lifecycle hooks. Wake-up runs once, when the object is first active; every wake-up of a scene
    // load runs before any start-up.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class GameObject;
    friend class Scene;

    GameObject* owner_ = nullptr;
    LivenessToken life_ = std::make_shared<Liveness>();
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableDelivered_ = false;  // onEnable ran and onDisable has not yet
    bool destroyed_ = false;
    bool markedForDestroy_ = false;

protected:
    // Set by Behaviour: the component takes part in the frame loop.
    bool isBehaviour_ = false;
    bool started_ = false;
    bool startQueued_ = false;
};
