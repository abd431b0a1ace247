// The menu's scene fields and bindable handlers.
#include "menus/MainMenuUIController.h"

#include "platform/core/Fields.h"
#include "platform/ui/Text.h"

using M = MainMenuUIController;

// Pairs members and methods with the text names they are known by outside the C++ code. The
// strings are independent of the identifiers: renaming a member leaves its name as it was, while
// correcting an odd spelling in a string changes the name that has to be matched.
void MainMenuUIController::describe(Fields& f) {
    // MenuBikes and Bikes are switched separately. Panels hide MenuBikes, and backKeyTarget()
    // tests it; Bikes is set by wait() from the stored privacy confirmation.
    f("MainMenuPlayButton", MainMenuPlayButton)("RateUsButton", RateUsButton)(
        "MoreAppsButton", MoreAppsButton)("Store", Store)("Option", Option)("logo", logo)(
        "removeAds", removeAds)("restore", restore)("MenuBikes", MenuBikes)("Bikes", Bikes);
    // BikesSpecifications is indexed from 0, but the lock, buy and price members are numbered from
    // 2. Bike index 1 therefore uses BikeLock2, Buy2 and Bike2Price, a mapping that showLockOf()
    // keeps.
    f("BikeSelectionNextButton", BikeSelectionNextButton)("BackButton", BackButton)(
        "ForwardArrow", ForwardArrow)("BackwardArrow", BackwardArrow)("BGimage", BGimage)(
        "BikesSpecifications", BikesSpecifications)("BikeLock2", BikeLock2)("BikeLock3", BikeLock3)(
        "BikeLock4", BikeLock4)("BikeLock5", BikeLock5)("Buy2", Buy2)("Buy3", Buy3)("Buy4", Buy4)(
        "Buy5", Buy5)("Bike2Price", Bike2Price)("Bike3Price", Bike3Price)("Bike4Price", Bike4Price)(
        "Bike5Price", Bike5Price);
    // Tick has to follow the order of kLanguages, because Change_Language() uses one index for
    // both; English, for example, is entry 10. KeyEscapePopuP and BonusPanel also steer the back
    // key through backKeyTarget().
    f("OptionPanel", OptionPanel)("SoundPanel", SoundPanel)("languageSetting", languageSetting)(
        "ControlModePanel", ControlModePanel)("storePanel", storePanel)("inapp", inapp)(
        "BonusPanel", BonusPanel)("KeyEscapePopuP", KeyEscapePopuP)(
        "VideoNotAvailAblePanel", VideoNotAvailAblePanel)("VideoIsNotAvailable", VideoIsNotAvailable)(
        "PressedSound", PressedSound)("UnpressedSound", UnpressedSound)("simpletick", simpletick)(
        "steertick", steertick)("acceltick", acceltick)("Tick", Tick);
    // The last four form two pairs, before and after the tick, which OnSettingsYesClicked() puts
    // back to the first state.
    f("SettingsPopup", SettingsPopup)("GDPRPopup", GDPRPopup)("AccetptButton", AccetptButton)(
        "AfterAccetpt", AfterAccetpt)("OkButton", OkButton)("AfterOk", AfterOk);
    // The texts Update_Text() fills. A new one needs an entry here and another in kMenuTexts with
    // its phrase key; with only the first, it would never be translated. Several members may share
    // one phrase, as _Buy and _Buy1 do.
    f("_playText", _playText)("_optionText", _optionText)("_StoreText", _StoreText)("_MoreApps", _MoreApps)(
        "_RateUs", _RateUs)("_Next", _Next)("_Back", _Back)("_Vehicle_Select", _Vehicle_Select)(
        "_Handle", _Handle)("_Handle1", _Handle1)("_Handle2", _Handle2)("_Speed", _Speed)("_Speed1", _Speed1)(
        "_Speed2", _Speed2)("_Brake", _Brake)("_Brake1", _Brake1)("_Brake2", _Brake2)("_Buy", _Buy)(
        "_Buy1", _Buy1)("_yes", _yes)("_No", _No)("_Would_You_Like_to_Exit", _Would_You_Like_to_Exit)(
        "_Ok", _Ok)("_You_Dont_Have_Enough_Coins", _You_Dont_Have_Enough_Coins)("_Buy_yes", _Buy_yes)(
        "_Buy_No", _Buy_No)("_Would_You_Like_To_Buy_This_Car", _Would_You_Like_To_Buy_This_Car)(
        "_Level_Selection_Back", _Level_Selection_Back)(
        "_Level_Selection_playText", _Level_Selection_playText)("_Language_Setting", _Language_Setting)(
        "_Sound_Setting", _Sound_Setting)("_Language_Back", _Language_Back)("_Bike", _Bike)("_Bike1", _Bike1)(
        "_Coins", _Coins)("_Price", _Price)("_Buy_For_Inapp", _Buy_For_Inapp)("_Hands", _Hands)(
        "_Coins1", _Coins1)("_Price1", _Price1)("_Buy_For_Inapp1", _Buy_For_Inapp1)("_Hands1", _Hands1)(
        "_Coins2", _Coins2)("_Price2", _Price2)("_Buy_For_Inapp2", _Buy_For_Inapp2)("_Restore", _Restore)(
        "_Remove_Ads", _Remove_Ads)("_Free_Mode", _Free_Mode)("_Hands2", _Hands2)(
        "_Control_Mode", _Control_Mode)("_Loading", _Loading)("_CoinsBonus1", _CoinsBonus1)(
        "_CoinsBonus2", _CoinsBonus2)("_CoinsBonus3", _CoinsBonus3)("_CoinsBonus4", _CoinsBonus4)(
        "_CoinsBonus5", _CoinsBonus5)("_Level_Selection", _Level_Selection)("_Revive", _Revive);
    // May end in a slash or not, since openStorePage() strips trailing ones before it adds the
    // path.
    f("storeHost", storeHost);
    // Case matters in these names: "store" and "option" are handlers, while "Store" and "Option"
    // are objects above. Change_Language is the only handler here that takes an argument, the
    // language name. Some are also called from code: start() runs Simple, Steer or Accel and
    // schedules wait, and lateUpdate() calls NoForEscape.
    f.handler("Play", &M::Play)
        .handler("option", &M::option)
        .handler("cancel", &M::cancel)
        .handler("setting", &M::setting)
        .handler("Sounds", &M::Sounds)
        .handler("cancel1", &M::cancel1)
        .handler("PressedSounds", &M::PressedSounds)
        .handler("UnpressedSounds", &M::UnpressedSounds)
        .handler("ControlMode", &M::ControlMode)
        .handler("ControlModeOff", &M::ControlModeOff)
        .handler("Simple", &M::Simple)
        .handler("Steer", &M::Steer)
        .handler("Accel", &M::Accel)
        .handler("store", &M::store)
        .handler("cancel2", &M::cancel2)
        .handler("cancel3", &M::cancel3)
        .handler("MoreApps", &M::MoreApps)
        .handler("RateUs", &M::RateUs)
        .handler("Drovik", &M::Drovik)
        .handler("YesForEscape", &M::YesForEscape)
        .handler("NoForEscape", &M::NoForEscape)
        .handler("Revive", &M::Revive)
        .handler("RevivePanelCancel", &M::RevivePanelCancel)
        .handler("ReviveCross", &M::ReviveCross)
        .handler("RewardAfterVideo", &M::RewardAfterVideo)
        .handler("OnWithdrawButtonClicked", &M::OnWithdrawButtonClicked)
        .handler("OnSettingsYesClicked", &M::OnSettingsYesClicked)
        .handler("OnSettingsNoClicked", &M::OnSettingsNoClicked)
        .handler("Change_Language", &M::Change_Language)
        .handler("Update_Text", &M::Update_Text)
        .handler("wait", &M::wait)
        .handler("loading", &M::loading);
}
