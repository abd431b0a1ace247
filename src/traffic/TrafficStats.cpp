#include "traffic/TrafficStats.h"

#include "platform/core/GameObject.h"

TrafficStats::TrafficStats(Runtime& runtime) : runtime_(runtime) {}

void TrafficStats::carSpawned(GameObject& /*car*/) {}

void TrafficStats::carRecycled(GameObject& /*car*/) {}

void TrafficStats::carsTouched(GameObject& /*a*/, GameObject& /*b*/) {}

void TrafficStats::physicsStep(float /*seconds*/) {}

void TrafficStats::sceneUnloading() {}

std::string TrafficStats::line() const { return "traffic:"; }
