/*
 * Runs the privacy notice in two steps. The accept click only swaps the two button pairs; the OK
 * revealed by it then hides the notice, stores 1 under the notice key and starts the ads with
 * consent. GDPR_InitializeOnGameStart reads that same key at scene start.
 */
#include "menus/GDRPPopupCallbacks.h"

#include "level/LevelObjects.h"
#include "menus/PrivacyKeys.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"
#include "platform/services/Application.h"
#include "platform/services/KeyValueStore.h"

void GDRPPopupCallbacks::describe(Fields& f) {
    f("IAccetptedButton", IAccetptedButton)("IAcceptedDoneButton", IAcceptedDoneButton)("OkButton", OkButton)(
        "AfterOkButton", AfterOkButton)("URL_PrivacyPolicy", URL_PrivacyPolicy);
    f.handler("IAcceptedButtonClicked", &GDRPPopupCallbacks::IAcceptedButtonClicked)
        .handler("AfterOkButtonClicked", &GDRPPopupCallbacks::AfterOkButtonClicked)
        .handler("OnPrivacyButtonClicked", &GDRPPopupCallbacks::OnPrivacyButtonClicked);
}

void GDRPPopupCallbacks::start() {
    // Only a missing key is written, so a confirmation stored earlier survives.
    if (!prefs().hasKey(privacy::kNoticeKey)) prefs().setInt(privacy::kNoticeKey, 0);
}

void GDRPPopupCallbacks::IAcceptedButtonClicked() {
    // Nothing is stored at this step: a player who ticks and then quits is still unconfirmed.
    level::setShown(IAccetptedButton, false);
    level::setShown(IAcceptedDoneButton, true);
    level::setShown(OkButton, false);
    level::setShown(AfterOkButton, true);
}

void GDRPPopupCallbacks::AfterOkButtonClicked() {
    gameObject().setActive(false);
    prefs().setInt(privacy::kNoticeKey, 1);
    if (AdService* ads = runtime().system<AdService>()) ads->start(true);
}

void GDRPPopupCallbacks::OnPrivacyButtonClicked() {
    if (Application* app = runtime().system<Application>()) app->openUrl(URL_PrivacyPolicy);
}
