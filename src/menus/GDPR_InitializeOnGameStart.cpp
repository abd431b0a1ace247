/*
 * Picks one of two paths at scene start from the value stored under the notice key: show the
 * privacy notice, or start the ads with consent. Later it handles the withdraw question. A yes
 * there shows the notice with its buttons reset, stores 0 and starts the ads without consent, so
 * the next start() takes the notice path again.
 */
#include "menus/GDPR_InitializeOnGameStart.h"

#include "level/LevelObjects.h"
#include "menus/PrivacyKeys.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"
#include "platform/services/KeyValueStore.h"

GDPR_InitializeOnGameStart* GDPR_InitializeOnGameStart::Instance(const Scene& scene) {
    // The search runs only while the reference tests empty; otherwise the cached component is
    // returned, whichever scene the caller passes.
    if (!instance)
        instance =
            Ref<GDPR_InitializeOnGameStart>::of(scene.findObjectOfType<GDPR_InitializeOnGameStart>(true));
    return instance.get();
}

void GDPR_InitializeOnGameStart::describe(Fields& f) {
    f("GDRPSettingPopup", GDRPSettingPopup)("GDPRPopup", GDPRPopup)("IAccetptedButton", IAccetptedButton)(
        "IAcceptedDone", IAcceptedDone)("OkButton", OkButton)("AfterOkButton", AfterOkButton);
    f.handler("OnGDRPClicked", &GDPR_InitializeOnGameStart::OnGDRPClicked)
        .handler("OnGDRPSettingsYesClicked", &GDPR_InitializeOnGameStart::OnGDRPSettingsYesClicked)
        .handler("OnGDRPSettingsNoClicked", &GDPR_InitializeOnGameStart::OnGDRPSettingsNoClicked);
}

void GDPR_InitializeOnGameStart::start() {
    // A missing key reads as 0, so a first launch and a withdrawn consent both end here, with no
    // ads started by this method.
    if (prefs().getInt(privacy::kNoticeKey, 0) == 0) {
        level::setShown(GDPRPopup, true);
        return;
    }
    level::setShown(GDPRPopup, false);
    if (AdService* ads = runtime().system<AdService>()) ads->start(true);
}

void GDPR_InitializeOnGameStart::OnGDRPClicked() { level::setShown(GDRPSettingPopup, true); }

void GDPR_InitializeOnGameStart::OnGDRPSettingsYesClicked() {
    level::setShown(GDRPSettingPopup, false);
    level::setShown(GDPRPopup, true);
    // Both button pairs go back to the state before the tick, so accept and OK must be pressed
    // anew.
    level::setShown(IAccetptedButton, true);
    level::setShown(IAcceptedDone, false);
    level::setShown(OkButton, true);
    level::setShown(AfterOkButton, false);
    // The withdrawal must outlive this launch: the notice asks again until it is confirmed anew.
    prefs().setInt(privacy::kNoticeKey, 0);
    if (AdService* ads = runtime().system<AdService>()) ads->start(false);
}

void GDPR_InitializeOnGameStart::OnGDRPSettingsNoClicked() { level::setShown(GDRPSettingPopup, false); }
