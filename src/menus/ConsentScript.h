#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <string>

class GameObject;

// A plain Yes/No consent dialog (its first child). "ConsentAccepted" = 1 records that it was
// answered and "ConsentAnswer" the answer (1 yes, 0 no), which later starts hand to the ads.
class ConsentScript : public Behaviour {
public:
    std::string PrivacyPolicyLink;
    std::string TempPrivacyPolicyLink = "https://www.rozuzoriru.com/vantrel/privacy-policy.html";
    std::string TermConditionsLink;
    Ref<GameObject> dilog;  // taken from the first child at start-up

    void describe(Fields& f) override;
    void start() override;

    void Yes();
    void No();
    // Starts the ads and hands the same answer to the big banner's network.
    void InitilizedSDKs(bool consent);
    void OnAdsInitialized();
    void openPrivacyPolicy();
    void openTermPolicy();

private:
    void answer(bool consent);

    std::uint64_t initialisedSubscription_ = 0;
};
