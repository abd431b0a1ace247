#include "level/CollisionDetector.h"

#include "level/GameController.h"
#include "level/LevelObjects.h"
#include "menus/AudioManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

namespace {
constexpr float kFailDelay = 1.5f;  // seconds from the contact to the failure
constexpr float kSoundRearm = 2;    // seconds before the hit sound may play again
constexpr int kFreeRideIndex = 10;  // the free ride never fails
}  // namespace

void CollisionDetector::describe(Fields& f) { f("Collisiontext", Collisiontext)("OneTime", OneTime); }

void CollisionDetector::onTriggerEnter(Collider& other) {
    if (!level::isPlayer(other)) return;
    Constant::SuccessandFail = false;
    invoke(&CollisionDetector::wait, kFailDelay);
    if (!OneTime) return;
    if (AudioManager* audio = AudioManager::instance.get()) audio->PlayCollisionSound();
    OneTime = false;
    invoke(&CollisionDetector::a, kSoundRearm);
}

void CollisionDetector::a() { OneTime = true; }

void CollisionDetector::wait() {
    if (Constant::levelControllerVar == kFreeRideIndex) return;
    // Every contact fails on its own; the results controller keeps the attempt's first result.
    if (GameController* results = scene().findObjectOfType<GameController>(true)) results->LeveFailFunc();
    Constant::time = false;
}
