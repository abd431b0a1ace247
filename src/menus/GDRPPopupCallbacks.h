#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>

class GameObject;

// The privacy notice's own buttons (on the notice object): the accept tick, the OK it unlocks and
// the privacy-policy link.
class GDRPPopupCallbacks : public Behaviour {
public:
    Ref<GameObject> IAccetptedButton;     // the accept tick, unticked
    Ref<GameObject> IAcceptedDoneButton;  // the accept tick, ticked
    Ref<GameObject> OkButton;             // OK before the tick (greyed)
    Ref<GameObject> AfterOkButton;        // OK after the tick
    std::string URL_PrivacyPolicy;

    void describe(Fields& f) override;
    void start() override;

    void IAcceptedButtonClicked();
    // Confirms the notice: stores it and starts the ads with consent.
    void AfterOkButtonClicked();
    void OnPrivacyButtonClicked();
};
