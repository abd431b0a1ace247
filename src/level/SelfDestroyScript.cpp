#include "level/SelfDestroyScript.h"

#include "platform/core/Scene.h"

namespace {
constexpr float kLifetime = 3;  // seconds of simulation time
}  // namespace

void SelfDestroyScript::start() { scene().destroy(&gameObject(), kLifetime); }
