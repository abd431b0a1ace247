/*
 * Links the revive button to the ad service and the gameplay screen. The button only requests the
 * video; the revive itself happens in RewardedVideoComplete, which is subscribed to the service's
 * completion event while this component is enabled.
 */
#include "level/Revive_Script.h"

#include "level/GamePlayUIController.h"
#include "menus/AudioManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"

namespace {
constexpr int kRevivePlacement = 4;  // the rewarded video's placement
}  // namespace

void Revive_Script::describe(Fields& f) {
    f.handler("Revive_My_Health", &Revive_Script::Revive_My_Health)
        .handler("RewardedVideoComplete", &Revive_Script::RewardedVideoComplete);
}

void Revive_Script::onEnable() {
    AdService* ads = runtime().system<AdService>();
    // A nonzero subscription_ means the handler is registered, so a repeated enable does not add
    // it twice.
    if (!ads || subscription_) return;
    subscription_ = ads->rewardedVideoCompleted.add(*this, &Revive_Script::RewardedVideoComplete);
}

void Revive_Script::onDisable() {
    if (!subscription_) return;
    if (AdService* ads = runtime().system<AdService>()) ads->rewardedVideoCompleted.remove(subscription_);
    // Back to zero, or the next onEnable would return early and completed videos would no longer
    // reach this component.
    subscription_ = 0;
}

void Revive_Script::Revive_My_Health() {
    if (AudioManager* audio = AudioManager::instance.get()) audio->PlayButtonSound();
    if (AdService* ads = runtime().system<AdService>()) ads->showRewardedVideo(kRevivePlacement);
}

void Revive_Script::RewardedVideoComplete() {
    if (GamePlayUIController* screen = GamePlayUIController::instance.get()) screen->RewardAfterVideo();
}
