#include "platform/anim/Ragdoll.h"

#include "platform/core/Fields.h"

void Ragdoll::describe(Fields& f) { f("rig", rig_)("layer", layer_)("followAnimator", followAnimator_); }
void Ragdoll::awake() {}
void Ragdoll::fixedUpdate() {}
void Ragdoll::setLimp(bool limp) { limp_ = limp; }
