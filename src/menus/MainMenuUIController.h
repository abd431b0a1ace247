#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class AudioManager;
class Text;

// The menu scene's front page: the option, sound, language and control-mode panels, the store and
// bonus shells, the exit dialog, the withdraw question, the store links, and the way into the bike
// page. Browsing and buying bikes belong to BikeSelectionUI and upperbar.
class MainMenuUIController : public Behaviour {
public:
    // The eleven display languages in the order of their ticks in `Tick`.
    static constexpr int kLanguageCount = 11;
    static constexpr int kEnglishTick = 10;
    static const char* const kLanguages[kLanguageCount];

    // Front page.
    Ref<GameObject> MainMenuPlayButton, RateUsButton, MoreAppsButton, Store, Option, logo, removeAds, restore;
    // The front page and the bike display together; hidden while a panel or dialog covers it.
    Ref<GameObject> MenuBikes;
    // Shown 0.4 s after start-up once the privacy notice has been confirmed.
    Ref<GameObject> Bikes;

    // Bike page.
    Ref<GameObject> BikeSelectionNextButton, BackButton, ForwardArrow, BackwardArrow, BGimage;
    std::vector<Ref<GameObject>> BikesSpecifications;  // stat card per bike index 0..4
    // Lock overlay, buy button and price label of bike index 1..4.
    Ref<GameObject> BikeLock2, BikeLock3, BikeLock4, BikeLock5;
    Ref<GameObject> Buy2, Buy3, Buy4, Buy5;
    Ref<GameObject> Bike2Price, Bike3Price, Bike4Price, Bike5Price;

    // Panels and dialogs.
    Ref<GameObject> OptionPanel, SoundPanel, languageSetting, ControlModePanel, storePanel, inapp, BonusPanel;
    Ref<GameObject> KeyEscapePopuP;  // the exit dialog
    Ref<GameObject> VideoNotAvailAblePanel, VideoIsNotAvailable;
    // Sound switch: exactly one of the two is visible.
    Ref<GameObject> PressedSound, UnpressedSound;
    Ref<GameObject> simpletick, steertick, acceltick;
    std::vector<Ref<GameObject>> Tick;  // language ticks, in kLanguages order

    // Privacy: the withdraw question and the notice with its two-step buttons.
    Ref<GameObject> SettingsPopup, GDPRPopup, AccetptButton, AfterAccetpt, OkButton, AfterOk;

    // Texts the phrase table fills.
    Ref<Text> _playText, _optionText, _StoreText, _MoreApps, _RateUs, _Next, _Back, _Vehicle_Select, _Handle,
        _Handle1, _Handle2, _Speed, _Speed1, _Speed2, _Brake, _Brake1, _Brake2, _Buy, _Buy1, _yes, _No,
        _Would_You_Like_to_Exit, _Ok, _You_Dont_Have_Enough_Coins, _Buy_yes, _Buy_No,
        _Would_You_Like_To_Buy_This_Car, _Level_Selection_Back, _Level_Selection_playText, _Language_Setting,
        _Sound_Setting, _Language_Back, _Bike, _Bike1, _Coins, _Price, _Buy_For_Inapp, _Hands, _Coins1,
        _Price1, _Buy_For_Inapp1, _Hands1, _Coins2, _Price2, _Buy_For_Inapp2, _Restore, _Remove_Ads,
        _Free_Mode, _Hands2, _Control_Mode, _Loading, _CoinsBonus1, _CoinsBonus2, _CoinsBonus3, _CoinsBonus4,
        _CoinsBonus5, _Level_Selection, _Revive;

    // Scheme and host of the app store the three links open.
    std::string storeHost = "https://play.vantrel.example";

    void describe(Fields& f) override;
    void start() override;
    // The back key on the front page and on its exit dialog.
    void lateUpdate() override;

    // Front page to the bike page.
    void Play();

    void option();
    void cancel();
    void setting();
    void Sounds();
    void cancel1();
    void PressedSounds();
    void UnpressedSounds();
    void ControlMode();
    void ControlModeOff();
    void Simple();
    void Steer();
    void Accel();
    void store();
    void cancel2();
    void cancel3();

    void MoreApps();
    void RateUs();
    void Drovik();

    void YesForEscape();
    void NoForEscape();

    void Revive();
    void RevivePanelCancel();
    void ReviveCross();
    void RewardAfterVideo();

    void OnWithdrawButtonClicked();
    void OnSettingsYesClicked();
    void OnSettingsNoClicked();

    void Change_Language(const std::string& language);
    // Writes all 58 texts in the phrase table's current language.
    void Update_Text();
    // The phrase keys Update_Text writes, in its order.
    static std::vector<std::string> phraseKeys();
    // Shows `Bikes` when the privacy notice has been confirmed.
    void wait();
    void loading();

private:
    static AudioManager* sound();
    void buttonSound();
    // Only the tick of the chosen control mode shows.
    void showControlModeTick();
    void openStorePage(const char* pathAndQuery);
    void showLockOf(int bikeIndex, bool owned);
    void enableTurntable();
    // What the menu's own back key acts on: the front page (opens the exit dialog), the exit dialog
    // (closes it), or nothing because a page or panel covers the front page.
    enum class BackKeyTarget { None, FrontPage, ExitDialog };
    BackKeyTarget backKeyTarget() const;

    // The target at the end of the last frame. The key acts only when it is still the target, so a
    // panel's own back button taking the same key (KeyButtons) wins alone.
    BackKeyTarget backKeyTargetBefore_ = BackKeyTarget::None;
};
