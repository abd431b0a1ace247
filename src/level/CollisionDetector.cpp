#include "level/CollisionDetector.h"

#include "platform/core/Fields.h"
#include "platform/ui/Text.h"

void CollisionDetector::describe(Fields& f) { f("Collisiontext", Collisiontext)("OneTime", OneTime); }
void CollisionDetector::onTriggerEnter(Collider&) {}
void CollisionDetector::wait() {}
void CollisionDetector::a() {}
