/*
 * Owns the scene's objects and delivers the life-cycle hooks of their components. A component is
 * woken, then enabled, and a behaviour is then queued for its start; the per-frame hooks reach
 * only behaviours that have started and are active. Destruction has two stages: teardown runs the
 * hooks and marks objects dead, while a later release frees the memory. Raw pointers in the lists
 * and in running loops rely on that gap. Flags on each component record which hooks it has had, so
 * hooks that call back into the scene do not make it deliver one twice.
 */
#include "platform/core/Scene.h"

#include "platform/core/Assets.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneError.h"
#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <exception>

namespace {
// Starts may create objects whose starts run in the same pass; this bounds a runaway chain.
constexpr int kMaxStartRounds = 64;
// Destroy hooks may queue further destruction, and each round handles what the previous one
// queued. What is left after the last round waits for the next flush.
constexpr int kMaxDestroyRounds = 64;
} // namespace

Scene::Scene(Runtime& runtime) : runtime_(runtime) {}
Scene::~Scene() { clear(); }

namespace {
// The component is still read after its hook has failed, so it must not be freed by then. Teardown
// meets this by only marking it; the memory goes in `releaseDestroyed`.
template <class F>
void guarded(Runtime& runtime, Component& c, const char* hook, F&& body) {
    // No exception escapes a hook: it is logged once with the object and the component, and the frame goes on.
    try {
        body();
    } catch (const std::exception& e) {
        std::string type = runtime.registry().nameOf(c);
        Log::error("{} of {} on '{}' failed: {}", hook, type.empty() ? "a component" : type, c.gameObject().name(),
                   e.what());
    } catch (...) {
        Log::error("{} on '{}' failed with an unknown exception", hook, c.gameObject().name());
    }
}
} // namespace

GameObject* Scene::createObject(std::string name, Transform* parent) {
    auto made = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = made.get();
    objects_.push_back(std::move(made));
    if (parent) raw->transform().setParent(parent, false);
    return raw;
}

// The object is not yet in `objects_`: the caller owns it and searches cannot find it until
// `adopt` takes it over.
std::unique_ptr<GameObject> Scene::makePending(std::string name) {
    auto made = std::make_unique<GameObject>(*this, std::move(name));
    made->pending_ = true;
    return made;
}

void Scene::adopt(std::vector<std::unique_ptr<GameObject>> objects) {
    // Hooks below may create objects and so grow `objects_`, which would invalidate iterators into
    // it. This separate list of pointers stays fixed and covers just the batch.
    std::vector<GameObject*> added;
    added.reserve(objects.size());
    for (auto& o : objects) {
        o->pending_ = false;
        added.push_back(o.get());
        objects_.push_back(std::move(o));
    }
    // Every wake-up of the batch runs before any of its enables (and starts come later still).
    for (GameObject* o : added) {
        // Checked again for each object, since a hook of an earlier one may have destroyed or
        // deactivated it. Inactive objects are woken later, when they are activated.
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        // Walked by index with the size read each time, because a wake-up hook may add a component
        // to its own object and reallocate the list.
        for (std::size_t i = 0; i < o->components_.size(); ++i) wake(*o->components_[i]);
    }
    for (GameObject* o : added) {
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) enable(*o->components_[i]);
    }
}

// Runs before `adopt`, so wake-up and enable hooks already see the requested position and
// rotation. A null pointer leaves what the loader set.
GameObject* Scene::placeInstance(GameObject* root, const Vec3* position, const Quat* rotation) {
    if (root && position) root->transform().setPosition(*position);
    if (root && rotation) root->transform().setRotation(*rotation);
    return root;
}

GameObject* Scene::instantiate(const Template& source, Transform* parent) {
    return instantiateTemplate(source, parent, nullptr, nullptr);
}

GameObject* Scene::instantiate(const Template& source, const Vec3& position, const Quat& rotation, Transform* parent) {
    return instantiateTemplate(source, parent, &position, &rotation);
}

// Failure to build is logged and gives nullptr, so callers have to check the result. On success
// the first object in the list is the root, whose pointer is taken before `adopt` empties the
// list.
GameObject* Scene::instantiateTemplate(const Template& source, Transform* parent, const Vec3* position,
                                       const Quat* rotation) {
    std::vector<std::unique_ptr<GameObject>> objects;
    try {
        objects = runtime_.loader().buildTemplate(source, parent);
    } catch (const SceneError& e) {
        Log::error("cannot create from template \"{}\": {}", source.name(), e.what());
        return nullptr;
    }
    GameObject* root = placeInstance(objects.front().get(), position, rotation);
    adopt(std::move(objects));
    return root;
}

GameObject* Scene::instantiate(GameObject& original, Transform* parent) {
    return instantiateCopy(original, parent, nullptr, nullptr);
}

GameObject* Scene::instantiate(GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
    return instantiateCopy(original, parent, &position, &rotation);
}

GameObject* Scene::instantiateCopy(GameObject& original, Transform* parent, const Vec3* position,
                                   const Quat* rotation) {
    std::vector<std::unique_ptr<GameObject>> objects;
    try {
        objects = runtime_.loader().copyObject(original, parent);
    } catch (const SceneError& e) {
        Log::error("cannot copy '{}': {}", original.name(), e.what());
        return nullptr;
    }
    GameObject* root = placeInstance(objects.front().get(), position, rotation);
    adopt(std::move(objects));
    return root;
}

void Scene::wake(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    // Set before the hook runs, so a hook that leads back here cannot wake the component twice.
    c.awoken_ = true;
    // Behaviours join the list in the order they wake, and the per-frame hooks later run in that
    // same order.
    if (c.isBehaviour_) behaviours_.push_back(static_cast<Behaviour*>(&c));
    guarded(runtime_, c, "wake-up", [&] { c.awake(); });
}

void Scene::enable(Component& c) {
    // `enableDelivered_` pairs the hooks: a second enable without a disable in between does
    // nothing, and a component that has not been woken cannot be enabled.
    if (!c.awoken_ || c.destroyed_ || !c.enabled_ || c.enableDelivered_ || !c.owner_->activeInHierarchy()) return;
    c.enableDelivered_ = true;
    guarded(runtime_, c, "enable", [&] { c.onEnable(); });
    // The hook above may have destroyed the component, so that is checked again. `started_` lasts
    // for the component's whole life, so disabling and enabling it later does not start it a
    // second time.
    if (c.isBehaviour_ && !c.started_ && !c.startQueued_ && !c.destroyed_) {
        c.startQueued_ = true;
        startQueue_.push_back(static_cast<Behaviour*>(&c));
    }
}

void Scene::disable(Component& c) {
    // A component that never got its enable hook, or already got the matching disable, is left
    // alone. Callers can therefore call this without checking first.
    if (!c.enableDelivered_) return;
    c.enableDelivered_ = false;
    guarded(runtime_, c, "disable", [&] { c.onDisable(); });
}

void Scene::componentAdded(GameObject& object, Component& component) {
    // On an inactive object the component is left as it is; both hooks come when the object is
    // activated.
    if (!object.activeInHierarchy()) return;
    wake(component);
    enable(component);
}

void Scene::componentEnabledChanged(Component& component) {
    // Changing the flag before the wake-up runs no hook. The flag is read when the component is
    // first enabled.
    if (!component.awoken_ || component.destroyed_) return;
    if (component.enabled_) {
        enable(component);
    } else {
        disable(component);
    }
}

void Scene::activationChanged(GameObject& object, bool nowActive) {
    if (nowActive) {
        // The whole subtree is woken before any part of it is enabled, the same order `adopt`
        // keeps, so an enable hook can use its woken neighbours.
        wakeSubtree(object);
        enableSubtree(object);
    } else {
        disableSubtree(object);
    }
}

void Scene::wakeSubtree(GameObject& object) {
    if (object.destroyed_ || !object.activeInHierarchy()) return;
    for (std::size_t i = 0; i < object.components_.size(); ++i) wake(*object.components_[i]);
    // A copy, because hooks in the subtree may attach or detach children while this loop runs.
    const std::vector<Transform*> children = object.transform().children();
    for (Transform* child : children) wakeSubtree(child->gameObject());
}

void Scene::enableSubtree(GameObject& object) {
    if (object.destroyed_ || !object.activeInHierarchy()) return;
    for (std::size_t i = 0; i < object.components_.size(); ++i) enable(*object.components_[i]);
    const std::vector<Transform*> children = object.transform().children();
    for (Transform* child : children) enableSubtree(child->gameObject());
}

// Does not test activity, since the object is already inactive when this runs. Children that were
// inactive before have no delivered enable, so `disable` passes over them.
void Scene::disableSubtree(GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        disable(c);
        // Routines end with their object's activity; timed calls do not.
        if (c.isBehaviour_) runtime_.scheduler().stopAll(c);
    }
    const std::vector<Transform*> children = object.transform().children();
    for (Transform* child : children) disableSubtree(child->gameObject());
}

// Lists a parent ahead of its children, which sets the order of the hooks during teardown.
void Scene::collectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) collectSubtree(child->gameObject(), out);
}

// Works in separate passes over the subtree: disable everything, run the destroy hooks, then mark
// everything dead. A destroy hook can thus still reach the other objects of the subtree through
// their Refs, which read as empty only after the last pass.
void Scene::teardown(GameObject& root) {
    if (root.destroyed_) return;
    std::vector<GameObject*> subtree;
    collectSubtree(root, subtree);
    for (GameObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            disable(*o->components_[i]);
            runtime_.scheduler().stopAll(*o->components_[i]);
        }
    for (GameObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // Components that were never woken, such as those on objects that stayed inactive, get
            // no destroy hook.
            if (c.awoken_ && !c.destroyed_) guarded(runtime_, c, "destroy", [&] { c.onDestroy(); });
        }
    for (GameObject* o : subtree) {
        o->destroyed_ = true;
        o->life_->alive = false;
        for (auto& c : o->components_) {
            c->destroyed_ = true;
            c->life_->alive = false;
        }
    }
    // Unlinks the root from a parent that may live on; otherwise that parent would keep a pointer
    // to freed memory after the release.
    root.transform().detachFromParent();
    needsRelease_ = true;
}

// The same sequence for one component, whose object lives on. It stays in the object's list,
// marked dead, until the next release.
void Scene::teardown(Component& c) {
    if (c.destroyed_) return;
    disable(c);
    runtime_.scheduler().stopAll(c);
    if (c.awoken_) guarded(runtime_, c, "destroy", [&] { c.onDestroy(); });
    c.destroyed_ = true;
    c.life_->alive = false;
    needsRelease_ = true;
}

void Scene::destroy(GameObject* object, float delay) {
    if (!object || object->destroyed_) return;
    if (delay > 0) {
        // The timed call holds a Ref instead of the raw pointer. If the object is gone when the
        // delay ends, `get` gives null and `destroy` returns at once.
        Ref<GameObject> target = object->ref();
        runtime_.scheduler().after(delay, object->liveness(), [this, target] { destroy(target.get()); });
        return;
    }
    // A second request in the same frame is dropped, so the object enters the queue only once. It
    // stays fully alive until the flush at the end of the frame.
    if (object->markedForDestroy_) return;
    object->markedForDestroy_ = true;
    destroyQueue_.push_back(object);
}

void Scene::destroy(Component* component) {
    if (!component || component->destroyed_ || component->markedForDestroy_) return;
    component->markedForDestroy_ = true;
    componentDestroyQueue_.push_back(component);
}

// Runs the hooks and empties all Refs before returning, but the memory stays until the next
// release, so loops further up the call stack can still read the object's flags.
void Scene::destroyImmediate(GameObject* object) {
    if (!object) return;
    object->markedForDestroy_ = true;
    teardown(*object);
}

// Unloading looks at the flag on root objects only, so it is set on the root; the whole tree the
// object belongs to survives with it.
void Scene::dontDestroyOnLoad(GameObject& object) { object.transform().root().gameObject().keepOnLoad_ = true; }

// Returns the earliest match in the scene's object order. Inactive objects and those already
// queued for destruction are passed over, even though the latter still exist.
GameObject* Scene::find(const std::string& name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->markedForDestroy_ && o->name_ == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Scene::findWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->markedForDestroy_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->markedForDestroy_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

// Unlike the searches above, this includes inactive roots and roots waiting for destruction.
std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->transform().parent()) out.push_back(o.get());
    return out;
}

void Scene::runPendingStarts() {
    for (int round = 0; round < kMaxStartRounds && !startQueue_.empty(); ++round) {
        std::vector<Behaviour*> queue;
        // Swapping empties the member first, so behaviours queued by the starts below land in a
        // fresh list for the next round. If the rounds run out, they stay queued for the next
        // call.
        queue.swap(startQueue_);
        // A stable sort keeps queue order among equals: start orders 5, 0, 5 run as 0, then the
        // first 5, then the second.
        std::stable_sort(queue.begin(), queue.end(),
                         [](const Behaviour* x, const Behaviour* y) { return x->startOrder() < y->startOrder(); });
        for (Behaviour* b : queue) {
            b->startQueued_ = false;
            if (b->started_ || !b->isActiveAndEnabled()) continue;  // queued again when enabled
            // Set before the call, so a behaviour that is disabled and enabled again inside its
            // own start is not queued once more.
            b->started_ = true;
            guarded(runtime_, *b, "start-up", [&] { b->start(); });
        }
    }
}

namespace {
template <class Hook>
void runHook(Runtime& runtime, std::vector<Behaviour*>& list, const char* name, Hook hook) {
    // By index: hooks may add behaviours (they are not started yet, so they wait for the next frame).
    for (std::size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b->hasStarted() || !b->isActiveAndEnabled()) continue;
        guarded(runtime, *b, name, [&] { hook(*b); });
    }
}
} // namespace

void Scene::runFixedUpdate() { runHook(runtime_, behaviours_, "physics step", [](Behaviour& b) { b.fixedUpdate(); }); }
void Scene::runUpdate() { runHook(runtime_, behaviours_, "frame", [](Behaviour& b) { b.update(); }); }
void Scene::runLateUpdate() { runHook(runtime_, behaviours_, "after-frame", [](Behaviour& b) { b.lateUpdate(); }); }
void Scene::runOverlay() { runHook(runtime_, behaviours_, "overlay", [](Behaviour& b) { b.onOverlay(); }); }

void Scene::flushDestroyed() {
    for (int round = 0; round < kMaxDestroyRounds && (!destroyQueue_.empty() || !componentDestroyQueue_.empty());
         ++round) {
        std::vector<GameObject*> objects;
        objects.swap(destroyQueue_);
        // Objects go before components. A component queued together with its object is then
        // already dead, and its own teardown returns at once.
        for (GameObject* o : objects) teardown(*o);
        std::vector<Component*> components;
        components.swap(componentDestroyQueue_);
        for (Component* c : components) teardown(*c);
    }
    if (needsRelease_) releaseDestroyed();
}

// The order matters: the pointer lists are filtered first because their tests read the objects
// they point to. Freeing components or objects earlier would leave those tests reading freed
// memory.
void Scene::releaseDestroyed() {
    std::erase_if(behaviours_, [](Behaviour* b) { return b->isDestroyed(); });
    std::erase_if(startQueue_, [](Behaviour* b) { return b->isDestroyed(); });
    std::erase_if(destroyQueue_, [](GameObject* o) { return o->destroyed_; });
    std::erase_if(componentDestroyQueue_, [](Component* c) { return c->destroyed_; });
    // Dead objects are skipped because their components are freed along with them below.
    for (auto& o : objects_)
        if (!o->destroyed_) std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
    needsRelease_ = false;
}

void Scene::unloadForSceneChange(const std::string& nextName) {
    // Roots are gathered before any teardown, since destroy hooks may add objects to `objects_`.
    // Children need no entry of their own because teardown covers the whole subtree.
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->transform().parent() && !o->keepOnLoad_) roots.push_back(o.get());
    for (GameObject* root : roots) teardown(*root);
    // Releases at once instead of waiting for the end of the frame, so the old objects are freed
    // before the new scene's are adopted.
    releaseDestroyed();
    name_ = nextName;
}

// Also takes the objects kept across scene changes. The runtime's destructor calls it while the
// systems still exist, and the scene's own destructor calls it again.
void Scene::clear() {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->transform().parent()) roots.push_back(o.get());
    for (GameObject* root : roots) teardown(*root);
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    releaseDestroyed();
}
