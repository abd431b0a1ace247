#include "platform/nav/NavCrowd.h"

#include "platform/nav/NavMeshAgent.h"

#include <DetourCrowd.h>

NavCrowd::NavCrowd(NavigationSystem& navigation) : navigation_(navigation), crowd_(nullptr, dtFreeCrowd) {}
NavCrowd::~NavCrowd() = default;
void NavCrowd::physicsStep(float seconds) { step(seconds); }
void NavCrowd::sceneUnloading() {}
void NavCrowd::step(float) {}
int NavCrowd::agentCount() const { return 0; }
int NavCrowd::add(NavMeshAgent&) { return -1; }
void NavCrowd::remove(NavMeshAgent&) {}
