#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class GameObject;
class Scene;

// Shows the privacy notice at scene start until it was confirmed (else starts the ads with
// consent), and runs the withdraw question.
class GDPR_InitializeOnGameStart : public Behaviour {
public:
    // The component of the scene, found on the first request (and again once that one is gone).
    static inline Ref<GDPR_InitializeOnGameStart> instance;
    static GDPR_InitializeOnGameStart* Instance(const Scene& scene);

    Ref<GameObject> GDRPSettingPopup;  // the withdraw question
    Ref<GameObject> GDPRPopup;         // the privacy notice
    Ref<GameObject> IAccetptedButton;
    Ref<GameObject> IAcceptedDone;
    Ref<GameObject> OkButton;
    Ref<GameObject> AfterOkButton;

    void describe(Fields& f) override;
    void start() override;

    void OnGDRPClicked();
    // Withdraws consent: the notice is back in its first state until confirmed again.
    void OnGDRPSettingsYesClicked();
    void OnGDRPSettingsNoClicked();
};
