#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <memory>
#include <string>

class GameObject;
class Text;
class WebTextRequest;

// The consent dialog (on its own object): a policy text fetched from the web, Accept, Decline and a
// privacy-policy link. Its answer is stored under "ConsentValue" (0 not asked, 1 declined,
// 2 accepted) and starts the ads with or without consent. Its log lines go to the ads' log.
class Consent : public Behaviour {
public:
    // True at each launch; the web text is fetched only at the first showing in a launch.
    static inline bool firstRunOnly = true;

    std::string appPackage;           // the application's identifier, filled at start-up
    bool enableRemoteValues = false;  // kept for the scene; not read
    std::string privacyLink;          // the privacy page, opened by the link
    std::string privacyTextLink;      // the plain-text policy shown in the dialog
    Ref<GameObject> AcceptButton;
    Ref<GameObject> DeclineButton;
    Ref<GameObject> PrivacyPolicyButton;
    std::string PolicyText =
        "To make this game more fun to you we track how to play it. For example we track when you complete "
        "or Fail a specific level /tWe also want to show you some personalized Advertisements but we need "
        "yout consent for it. Please make a choice.";
    Ref<Text> mText;  // the policy
    Ref<Text> Heading;

    void describe(Fields& f) override;
    void start() override;
    void onApplicationQuit() override;

    void ConsentAccepted();
    void ConsentDeclined();
    void PrivacyPolicy();
    // The stored answer (absent = 0).
    int getConsentValue();
    void setContentValue(int status);
    void enableAllButtons();
    void InitEveryThingAfterConsent(int ConsentValue);
    void getTextFromWeb();
    void configureConsent();
    void onAdsInitialized();

private:
    // Waits for the policy text, then shows it (or the built-in one) and the buttons.
    Routine downloadPolicy(std::shared_ptr<WebTextRequest> request);
    void hideDialog();
    void showPolicy(const std::string& text);

    std::uint64_t initialisedSubscription_ = 0;
};
