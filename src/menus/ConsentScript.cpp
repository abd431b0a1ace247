/*
 * Shows a Yes/No dialog until it has been answered once, then passes the stored answer to the ad
 * service at each later start. Yes and No meet in answer(), which stores, starts the ads and hides
 * the dialog. The ad service reports back through OnAdsInitialized, which loads a rewarded video.
 */
#include "menus/ConsentScript.h"

#include "level/LevelObjects.h"
#include "menus/PrivacyKeys.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/services/AdService.h"
#include "platform/services/Application.h"
#include "platform/services/KeyValueStore.h"

void ConsentScript::describe(Fields& f) {
    f("PrivacyPolicyLink", PrivacyPolicyLink)("TempPrivacyPolicyLink", TempPrivacyPolicyLink)(
        "TermConditionsLink", TermConditionsLink)("dilog", dilog);
    f.handler("Yes", &ConsentScript::Yes)
        .handler("No", &ConsentScript::No)
        .handler("InitilizedSDKs", &ConsentScript::InitilizedSDKs)
        .handler("OnAdsInitialized", &ConsentScript::OnAdsInitialized)
        .handler("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
        .handler("openTermPolicy", &ConsentScript::openTermPolicy);
}

void ConsentScript::start() {
    const auto& children = transform().children();
    // Replaces whatever dilog held; an object without children leaves it empty.
    dilog = children.empty() ? Ref<GameObject>() : Ref<GameObject>::of(&children.front()->gameObject());
    if (prefs().getInt(privacy::kConsentAcceptedKey, 0) == 0) {
        if (PrivacyPolicyLink.empty()) PrivacyPolicyLink = TempPrivacyPolicyLink;
        level::setShown(dilog, true);
        return;
    }
    // A store from before the answer was kept has none: that counts as a No.
    InitilizedSDKs(prefs().getInt(privacy::kConsentAnswerKey, 0) == 1);
    level::setShown(dilog, false);
}

void ConsentScript::Yes() { answer(true); }
void ConsentScript::No() { answer(false); }

void ConsentScript::answer(bool consent) {
    // Two keys, because a No stores 1 and 0: with the answer alone, a refusal would look the same
    // as no answer yet.
    prefs().setInt(privacy::kConsentAcceptedKey, 1);
    prefs().setInt(privacy::kConsentAnswerKey, consent ? 1 : 0);
    InitilizedSDKs(consent);
    level::setShown(dilog, false);
}

void ConsentScript::InitilizedSDKs(bool consent) {
    AdService* ads = runtime().system<AdService>();
    // Without an ad service nothing is started, but answer() has already stored the choice, so a
    // later start can pass it on.
    if (!ads) return;
    // Subscribed once, and before the start below, so a service that reports from within start()
    // is still heard.
    if (!initialisedSubscription_)
        initialisedSubscription_ = ads->initialised.add(*this, &ConsentScript::OnAdsInitialized);
    ads->start(consent);
    ads->setBigBannerConsent(consent);
}

void ConsentScript::OnAdsInitialized() {
    if (AdService* ads = runtime().system<AdService>()) ads->loadRewardedVideo(privacy::kRewardedPlacement);
}

void ConsentScript::openPrivacyPolicy() {
    if (Application* app = runtime().system<Application>()) app->openUrl(TempPrivacyPolicyLink);
}

void ConsentScript::openTermPolicy() {
    if (Application* app = runtime().system<Application>()) app->openUrl(TermConditionsLink);
}
