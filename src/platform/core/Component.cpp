/*
 * Reaches the scene, runtime, clock, preferences and scheduler through the owning object, with
 * nothing cached on the component. Those calls dereference owner_ unchecked, so they work only
 * once an object owns the component; setEnabled and isActiveAndEnabled do test it first.
 */
#include "platform/core/Component.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

// Copies of the token outlive the component, so a holder sees alive turn false instead of having
// to touch the freed object.
Component::~Component() { life_->alive = false; }

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
Runtime& Component::runtime() const { return owner_->scene().runtime(); }
const Clock& Component::clock() const { return runtime().clock(); }
KeyValueStore& Component::prefs() const { return runtime().prefs(); }

void Component::describe(Fields&) {}

void Component::setEnabled(bool enabled) {
    // Setting the value it already has stops here, so the scene hears only of real changes.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_) owner_->scene().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

Scheduler& Behaviour::scheduler() const { return runtime().scheduler(); }

void Behaviour::cancelInvoke() { scheduler().cancel(*this, nullptr); }
bool Behaviour::isInvoking() const { return scheduler().isInvoking(*this, nullptr); }

RoutineId Behaviour::startRoutine(Routine routine) { return scheduler().start(*this, std::move(routine)); }
void Behaviour::stopRoutine(RoutineId id) { scheduler().stop(id); }
void Behaviour::stopAllRoutines() { scheduler().stopAll(*this); }
