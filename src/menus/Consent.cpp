/*
 * Asks the player for consent to personalised ads, stores the answer and starts the ad service
 * with it. Start-up decides from the stored value whether to prepare the dialog, with a policy
 * text from the web or the built-in one, or to hide it and start the ads at once. Both answer
 * buttons take the same path: store, hide, start. Once the ad service reports that it is up, a
 * rewarded video is loaded.
 */
#include "menus/Consent.h"

#include "level/LevelObjects.h"
#include "menus/PrivacyKeys.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"
#include "platform/services/Application.h"
#include "platform/services/KeyValueStore.h"
#include "platform/services/WebText.h"
#include "platform/ui/Text.h"

#include <array>
#include <memory>
#include <string_view>

namespace {

constexpr int kDeclined = 1;
constexpr int kAccepted = 2;

// The dialog's lines belong with the ad service's own.
void adsLog(std::string_view line) { Log::info("ads: {}", line); }

// A fetched page rather than a plain-text policy: the words are searched as written, anywhere.
bool looksLikeMarkup(const std::string& text) {
    constexpr std::array<std::string_view, 4> kWords = {"head", "div", "element", "script"};
    for (std::string_view word : kWords)
        if (text.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

void Consent::describe(Fields& f) {
    f("appPackage", appPackage)("enableRemoteValues", enableRemoteValues);
    f("privacyLink", privacyLink)("privacyTextLink", privacyTextLink);
    f("AcceptButton", AcceptButton)("DeclineButton", DeclineButton)("PrivacyPolicyButton",
                                                                    PrivacyPolicyButton);
    f("PolicyText", PolicyText)("mText", mText)("Heading", Heading);
    f.handler("ConsentAccepted", &Consent::ConsentAccepted)
        .handler("ConsentDeclined", &Consent::ConsentDeclined)
        .handler("PrivacyPolicy", &Consent::PrivacyPolicy)
        .handler("setContentValue", &Consent::setContentValue)
        .handler("enableAllButtons", &Consent::enableAllButtons)
        .handler("InitEveryThingAfterConsent", &Consent::InitEveryThingAfterConsent)
        .handler("getTextFromWeb", &Consent::getTextFromWeb)
        .handler("configureConsent", &Consent::configureConsent)
        .handler("onAdsInitialized", &Consent::onAdsInitialized);
}

// A stored 1 prepares the dialog at every start, so a refusal is asked about again. A stored 2 on
// the first start of a launch goes through both branches: the text is requested, then the dialog
// is hidden and the ads start.
void Consent::start() {
    if (Text* heading = Heading.get()) heading->setText("Consent Required!");
    configureConsent();
    // The value is read again for each test, as each logs what it read.
    if (firstRunOnly || getConsentValue() == kDeclined) {
        // Static, so a later start of this dialog in the same launch skips the fetch unless the
        // stored answer is a refusal.
        firstRunOnly = false;
        const Application* app = runtime().system<Application>();
        if (app && app->networkReachable()) {
            getTextFromWeb();
        } else {
            // Offline, the text at hand is shown and the buttons come up at once, so the player
            // can still answer.
            showPolicy(PolicyText);
            enableAllButtons();
        }
    }
    if (getConsentValue() == kAccepted) {
        hideDialog();
        InitEveryThingAfterConsent(kAccepted);
    }
}

void Consent::onApplicationQuit() {
    // Puts the static back, so a start that follows in the same process counts as a first run.
    firstRunOnly = true;
    adsLog("Consent Destroyed.");
}

void Consent::ConsentAccepted() {
    setContentValue(kAccepted);
    hideDialog();
    InitEveryThingAfterConsent(kAccepted);
    adsLog("Consent Accepted.");
}

void Consent::ConsentDeclined() {
    // A refusal still starts the ad service, only without consent.
    setContentValue(kDeclined);
    hideDialog();
    InitEveryThingAfterConsent(kDeclined);
    adsLog("Consent Declined.");
}

void Consent::PrivacyPolicy() {
    if (Application* app = runtime().system<Application>()) app->openUrl(privacyLink);
}

int Consent::getConsentValue() {
    const int value = prefs().getInt(privacy::kConsentValueKey, 0);
    Log::info("ads: Consent Value is {}", value);
    return value;
}

// Stores the status as given, with no range check; start() acts on 1 and 2 only.
void Consent::setContentValue(int status) {
    prefs().setInt(privacy::kConsentValueKey, status);
    adsLog("Consent Set to Status.");
}

void Consent::enableAllButtons() {
    level::setShown(AcceptButton, true);
    level::setShown(DeclineButton, true);
    level::setShown(PrivacyPolicyButton, true);
}

void Consent::InitEveryThingAfterConsent(int ConsentValue) {
    adsLog("InitEveryThingAfterConsent");
    // Without an ad service this only logs. A value other than 1 or 2 subscribes but starts
    // nothing. The subscription id is 0 until the first call, which keeps a second call from
    // adding the handler twice.
    AdService* ads = runtime().system<AdService>();
    // Listening before the start: a service may report that it is up from within the start itself.
    if (ads && !initialisedSubscription_)
        initialisedSubscription_ = ads->initialised.add(*this, &Consent::onAdsInitialized);
    if (ConsentValue == kAccepted) {
        if (ads) ads->start(true);
        adsLog("Status is True");
    } else if (ConsentValue == kDeclined) {
        if (ads) ads->start(false);
        adsLog("Status is False");
    }
    Log::info("ads: Init with Value: {}", ConsentValue);
}

void Consent::getTextFromWeb() {
    WebText* web = runtime().system<WebText>();
    if (!web) {
        adsLog("There was");
        showPolicy(PolicyText);
        enableAllButtons();
        return;
    }
    // The request is passed by value as a shared pointer, so the coroutine holds it alive through
    // its wait.
    startRoutine(downloadPolicy(web->get(privacyTextLink)));
}

Routine Consent::downloadPolicy(std::shared_ptr<WebTextRequest> request) {
    // Suspends until the request is finished; success or failure is told apart only afterwards.
    co_await *request;
    if (!request->succeeded())
        adsLog("There was");
    else if (!looksLikeMarkup(request->text()))
        PolicyText = request->text();
    // Reached on every outcome. A failed download or a page of markup leaves PolicyText as it was,
    // and the buttons appear after the text in each case.
    showPolicy(PolicyText);
    enableAllButtons();
}

void Consent::configureConsent() {
    if (const Application* app = runtime().system<Application>()) appPackage = app->applicationId();
}

// Runs after either answer, since the subscription does not depend on the consent value.
void Consent::onAdsInitialized() {
    if (AdService* ads = runtime().system<AdService>()) ads->loadRewardedVideo(privacy::kRewardedPlacement);
}

void Consent::hideDialog() { gameObject().setActive(false); }

void Consent::showPolicy(const std::string& text) {
    if (Text* widget = mText.get()) widget->setText(text);
}
