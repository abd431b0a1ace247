#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class BikeControl;
class Text;

// Ends a level attempt: success on levels 1 to 9, success on the tenth, failure. Silences the bike,
// plays the jingle, shows the panel, pays coins and stars, unlocks the next level, asks for an
// interstitial, reports to analytics and freezes the simulation half a second later. The first
// result of an attempt stands.
class GameController : public Behaviour {
public:
    Ref<GameObject> SuccessPanel;
    Ref<GameObject> Steer;       // on-screen steering control, hidden at every result
    Ref<GameObject> LowBattery;  // low-battery warning, hidden at every result
    Ref<GameObject> FailPanel;
    Ref<GameObject> SuccessPanel1;  // not used
    Ref<GameObject> NextButton;
    Ref<GameObject> Replay;
    Ref<GameObject> ReplayLevel10;  // restart shown in place of next/restart after the last level
    Ref<GameObject> star1, star2, star3;
    Ref<GameObject> starparticles;   // not used
    Ref<Text> scoreCoins;            // coins just earned
    Ref<BikeControl> bikeContsroll;  // not used
    int a = 0;                       // stars of the last finish of the tenth level

    void describe(Fields& f) override;
    void start() override;

    void LevelSuccessFunc();
    void LevelSuccessFunc1();
    void LeveFailFunc();
    void wait();
    void Close();
    // A revive starts a new attempt: its result may be given again.
    void newAttempt();
    // This attempt has its result (a result panel is up until a revive).
    bool decided() const { return decided_; }

private:
    // Hides the riding controls, silences the bike, plays the jingle and marks the attempt as
    // decided; false when it already was.
    bool beginResult(bool success);
    // Pays the tier that the health fraction falls in and returns its star count.
    int payReward(bool logTier);
    void requestResultAds();

    bool decided_ = false;    // this attempt has its result
    bool succeeded_ = false;  // and it was a win (the freeze reports the completion)
};
