#pragma once

#include "platform/core/GameObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Behaviour;
class Runtime;
class Template;

// The loaded scene: owns every scene object, runs the components' lifecycle and frame hooks, and
// defers destruction to the end of the frame so that every hook loop survives objects coming and going.
class Scene {
public:
    explicit Scene(Runtime& runtime);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Runtime& runtime() const { return runtime_; }
    const std::string& name() const { return name_; }

    // A new, active, empty object (woken at once, as everything created during play).
    GameObject* createObject(std::string name, Transform* parent = nullptr);
    // A deep copy of a template or of a live object; references inside the copy point into the copy.
    GameObject* instantiate(const Template& source, Transform* parent = nullptr);
    GameObject* instantiate(const Template& source, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    GameObject* instantiate(GameObject& original, Transform* parent = nullptr);
    GameObject* instantiate(GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);

    // Marks for destruction at the end of this frame, or after `delay` seconds of simulation time.
    void destroy(GameObject* object, float delay = 0);
    void destroy(Component* component);
    // Runs the destroy hooks now; the memory is released at the end of the frame.
    void destroyImmediate(GameObject* object);
    // The object's root stays when another scene loads.
    void dontDestroyOnLoad(GameObject& object);

    // First active object with that name, or null.
    GameObject* find(const std::string& name) const;
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->destroyed_ || o->markedForDestroy_ || (!includeInactive && !o->activeInHierarchy()))
                continue;
            if (T* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->destroyed_ || o->markedForDestroy_ || (!includeInactive && !o->activeInHierarchy()))
                continue;
            for (T* t : o->getComponents<T>()) out.push_back(t);
        }
        return out;
    }
    std::vector<GameObject*> rootObjects() const;
    // Counts writes to transforms that carry static renderers (see Transform::addStaticUser); an
    // index built from their bounds is stale once this moved on.
    std::uint64_t staticMoves() const { return staticMoves_; }
    void staticMoved() { ++staticMoves_; }
    std::size_t objectCount() const { return objects_.size(); }

    // Loader side: objects built from data stay pending (no hooks) until adopted together.
    std::unique_ptr<GameObject> makePending(std::string name);
    void adopt(std::vector<std::unique_ptr<GameObject>> objects);

    // Frame stages, called by the runtime in order.
    void runPendingStarts();
    void runFixedUpdate();
    void runUpdate();
    void runLateUpdate();
    void runOverlay();
    void flushDestroyed();
    // Destroys everything not kept across loads and takes the new scene's name.
    void unloadForSceneChange(const std::string& nextName);
    void setName(std::string name) { name_ = std::move(name); }
    // Destroys everything, kept objects included (runtime shutdown).
    void clear();

private:
    friend class GameObject;
    friend class Component;

    void componentAdded(GameObject& object, Component& component);
    void activationChanged(GameObject& object, bool nowActive);
    void componentEnabledChanged(Component& component);
    void wakeSubtree(GameObject& object);
    void enableSubtree(GameObject& object);
    void disableSubtree(GameObject& object);
    void wake(Component& component);
    void enable(Component& component);
    void disable(Component& component);
    void teardown(GameObject& object);
    void teardown(Component& component);
    void collectSubtree(GameObject& root, std::vector<GameObject*>& out);
    void releaseDestroyed();
    GameObject* instantiateTemplate(const Template& source, Transform* parent, const Vec3* position,
                                    const Quat* rotation);
    GameObject* instantiateCopy(GameObject& original, Transform* parent, const Vec3* position,
                                const Quat* rotation);
    GameObject* placeInstance(GameObject* root, const Vec3* position, const Quat* rotation);

    Runtime& runtime_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;  // every woken behaviour, in wake-up order
    std::vector<Behaviour*> startQueue_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    bool needsRelease_ = false;
    std::uint64_t staticMoves_ = 0;
};
