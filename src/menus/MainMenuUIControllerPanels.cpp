// The menu's panels and dialogs: options, sound, control mode, store and bonus shells, the exit
// dialog, the video notices, the withdraw question, the store links and the language.
#include "menus/MainMenuUIController.h"

#include "economy/Coins.h"
#include "level/LevelObjects.h"
#include "menus/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"
#include "platform/services/Application.h"
#include "platform/services/KeyValueStore.h"
#include "platform/services/PhraseTable.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

#include <array>
#include <utility>

namespace {

constexpr int kVideoReward = 50;  // coins
// Bounds how much of an unknown language name reaches the log, as the name may come straight from
// the store.
constexpr std::size_t kLoggedNameBytes = 40;

using MenuText = Ref<Text> MainMenuUIController::*;
using M = MainMenuUIController;

// Every text the phrase table fills, with its phrase key, in the order they are written.
const std::array<std::pair<MenuText, const char*>, 58> kMenuTexts = {{
    {&M::_playText, "Play"},
    {&M::_optionText, "Option"},
    {&M::_StoreText, "Store"},
    {&M::_MoreApps, "MoreApps"},
    {&M::_RateUs, "RateUs"},
    {&M::_Next, "Next"},
    {&M::_Back, "Back"},
    {&M::_Vehicle_Select, "Select Vehicle"},
    {&M::_Handle, "Handle"},
    {&M::_Handle1, "Handle"},
    {&M::_Handle2, "Handle"},
    {&M::_Speed, "Speed"},
    {&M::_Speed1, "Speed"},
    {&M::_Speed2, "Speed"},
    {&M::_Brake, "Brake"},
    {&M::_Brake1, "Brake"},
    {&M::_Brake2, "Brake"},
    {&M::_Buy, "Buy"},
    {&M::_Buy1, "Buy"},
    {&M::_yes, "Yes"},
    {&M::_No, "No"},
    {&M::_Would_You_Like_to_Exit, "Would You Like To Exit"},
    {&M::_Ok, "Ok"},
    {&M::_You_Dont_Have_Enough_Coins, "You Dont Have Enough Coins"},
    {&M::_Buy_yes, "Yes"},
    {&M::_Buy_No, "No"},
    {&M::_Would_You_Like_To_Buy_This_Car, "Would You Like To Buy This Bike"},
    {&M::_Level_Selection_Back, "Back"},
    {&M::_Level_Selection_playText, "Play"},
    {&M::_Language_Setting, "Language"},
    {&M::_Sound_Setting, "Sound"},
    {&M::_Language_Back, "Back"},
    {&M::_Bike, "Bike Selection"},
    {&M::_Bike1, "Bike Selection"},
    {&M::_Coins, "Coins"},
    {&M::_Price, "Price"},
    {&M::_Buy_For_Inapp, "Buy"},
    {&M::_Hands, "Hand Of Coins"},
    {&M::_Coins1, "Coins"},
    {&M::_Price1, "Price"},
    {&M::_Buy_For_Inapp1, "Buy"},
    {&M::_Hands1, "Hand Of Coins"},
    {&M::_Coins2, "Coins"},
    {&M::_Price2, "Price"},
    {&M::_Buy_For_Inapp2, "Buy"},
    {&M::_Restore, "Restore"},
    {&M::_Remove_Ads, "Remove Ads"},
    {&M::_Free_Mode, "Free Mode"},
    {&M::_Hands2, "Hand Of Coins"},
    {&M::_Control_Mode, "Control Modes"},
    {&M::_Loading, "Loading"},
    {&M::_CoinsBonus1, "Coins"},
    {&M::_CoinsBonus2, "Coins"},
    {&M::_CoinsBonus3, "Coins"},
    {&M::_CoinsBonus4, "Coins"},
    {&M::_CoinsBonus5, "Coins"},
    {&M::_Level_Selection, "Level Selection"},
    {&M::_Revive, "Revive"},
}};

}  // namespace

// Hiding MenuBikes also takes the back key away from the front page: backKeyTarget() finds it
// inactive and returns None, so the exit dialog does not open over the options.
void MainMenuUIController::option() {
    level::setShown(OptionPanel, true);
    buttonSound();
    level::setShown(MenuBikes, false);
}

// Hides the language panel too, because setting() opens that one without closing the option panel.
// One cancel thus ends both.
void MainMenuUIController::cancel() {
    level::setShown(OptionPanel, false);
    level::setShown(MenuBikes, true);
    buttonSound();
    level::setShown(languageSetting, false);
}

void MainMenuUIController::setting() {
    level::setShown(MenuBikes, false);
    buttonSound();
    level::setShown(languageSetting, true);
}

// Replaces the option panel rather than covering it, so cancel1() leads straight to the front page
// and not back to the options.
void MainMenuUIController::Sounds() {
    level::setShown(OptionPanel, false);
    level::setShown(SoundPanel, true);
    buttonSound();
    level::setShown(MenuBikes, false);
}

void MainMenuUIController::cancel1() {
    buttonSound();
    level::setShown(MenuBikes, true);
    level::setShown(SoundPanel, false);
}

void MainMenuUIController::PressedSounds() {
    buttonSound();
    if (AudioManager* a = sound()) a->PlayAllSounds();
    level::setShown(PressedSound, false);
    level::setShown(UnpressedSound, true);
    // start() reads this flag to choose the visible switch: true shows UnpressedSound, false shows
    // PressedSound. It has to change together with the two objects above.
    Constant::MuteManager = true;
}

void MainMenuUIController::UnpressedSounds() {
    if (AudioManager* a = sound()) a->StopAllSounds();
    level::setShown(PressedSound, true);
    level::setShown(UnpressedSound, false);
    Constant::MuteManager = false;
}

// Leaves MenuBikes as it is, unlike option() and store(), so ControlModeOff() has nothing to bring
// back.
void MainMenuUIController::ControlMode() { level::setShown(ControlModePanel, true); }

void MainMenuUIController::ControlModeOff() {
    buttonSound();
    level::setShown(ControlModePanel, false);
}

// Plays no button sound, unlike Steer() and Accel(). start() calls this for mode 0, so a start in
// that mode makes no click.
void MainMenuUIController::Simple() {
    Constant::ControlModeDecider = 0;
    showControlModeTick();
}

void MainMenuUIController::Steer() {
    buttonSound();
    Constant::ControlModeDecider = 1;
    showControlModeTick();
}

void MainMenuUIController::Accel() {
    buttonSound();
    Constant::ControlModeDecider = 2;
    showControlModeTick();
}

// Callers set the mode first. All three ticks are derived from it, so the old one goes out without
// anyone remembering which it was: mode 1 gives off, on, off.
void MainMenuUIController::showControlModeTick() {
    level::setShown(simpletick, Constant::ControlModeDecider == 0);
    level::setShown(steertick, Constant::ControlModeDecider == 1);
    level::setShown(acceltick, Constant::ControlModeDecider == 2);
}

void MainMenuUIController::store() {
    level::setShown(MenuBikes, false);
    level::setShown(storePanel, true);
    buttonSound();
}

void MainMenuUIController::cancel2() {
    buttonSound();
    level::setShown(MenuBikes, true);
    level::setShown(inapp, false);
}

// An active BonusPanel blocks the back key even while MenuBikes is shown, so hiding it here is
// part of giving the key back to the front page.
void MainMenuUIController::cancel3() {
    buttonSound();
    level::setShown(MenuBikes, true);
    level::setShown(BonusPanel, false);
}

void MainMenuUIController::MoreApps() {
    buttonSound();
    openStorePage("/store/apps/developer?id=Kolva+Games");
}

void MainMenuUIController::RateUs() {
    buttonSound();
    openStorePage("/store/apps/details?id=com.rozuzoriru.vantrel");
}

void MainMenuUIController::Drovik() { openStorePage("/store/apps/details?id=com.rozuzoriru.drovik"); }

// The path must begin with a slash, as those of all three callers do. With no application service
// the link is logged and nothing opens.
void MainMenuUIController::openStorePage(const char* pathAndQuery) {
    Application* app = runtime().system<Application>();
    if (!app) {
        Log::info("MainMenuUIController: no application service to open {}{}", storeHost, pathAndQuery);
        return;
    }
    // A host written with a trailing slash must not double the path's.
    std::string host = storeHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    // A host ending in two slashes has lost both by now, and the path supplies the single one
    // between them.
    app->openUrl(host + pathAndQuery);
}

void MainMenuUIController::YesForEscape() {
    buttonSound();
    if (Application* app = runtime().system<Application>()) app->quit();
}

// Serves the No button and also lateUpdate(), when the back key is pressed with the dialog open.
// That press does not reopen the dialog, because lateUpdate() acts on the target it read
// beforehand.
void MainMenuUIController::NoForEscape() {
    level::setShown(MenuBikes, true);
    buttonSound();
    level::setShown(KeyEscapePopuP, false);
}

void MainMenuUIController::Revive() { buttonSound(); }

void MainMenuUIController::RevivePanelCancel() {
    level::setShown(MenuBikes, true);
    level::setShown(VideoNotAvailAblePanel, false);
}

void MainMenuUIController::ReviveCross() { level::setShown(VideoIsNotAvailable, false); }

// Adds the reward to the stored balance, where a missing key counts as 0. The sum goes through
// economy::addedCoins() instead of a plain addition. The local name hides the method store()
// inside this body.
void MainMenuUIController::RewardAfterVideo() {
    KeyValueStore& store = prefs();
    store.setInt("CoinsController", economy::addedCoins(store.getInt("CoinsController", 0), kVideoReward));
}

// Only asks; consent stays unchanged until OnSettingsYesClicked().
void MainMenuUIController::OnWithdrawButtonClicked() { level::setShown(SettingsPopup, true); }

void MainMenuUIController::OnSettingsYesClicked() {
    level::setShown(SettingsPopup, false);
    level::setShown(GDPRPopup, true);
    level::setShown(AccetptButton, true);
    level::setShown(AfterAccetpt, false);
    level::setShown(OkButton, true);
    level::setShown(AfterOk, false);
    // Withdrawn until confirmed again: the notice comes back at the next start as well.
    prefs().setInt("GDRPEnable", 0);
    // Keeps the flag in memory in step with the stored 0 for the rest of this run.
    Constant::gdrp = false;
    if (AdService* ads = runtime().system<AdService>()) {
        // The big banner has a consent setting of its own, so it is withdrawn by a separate call
        // after the ads are started without consent.
        ads->start(false);
        ads->setBigBannerConsent(false);
    }
}

void MainMenuUIController::OnSettingsNoClicked() { level::setShown(SettingsPopup, false); }

// Moves the tick, hands the name to the phrase table, stores the resulting language and rewrites
// the texts. start() passes the stored name through here, so the name need not be a known one.
void MainMenuUIController::Change_Language(const std::string& language) {
    int match = -1;
    // The comparison is exact: "French" gives 1, while "french" leaves match at -1.
    for (int i = 0; i < kLanguageCount; ++i)
        if (language == kLanguages[i]) match = i;
    PhraseTable* phrases = runtime().system<PhraseTable>();
    // One short line at most, whatever the stored name holds.
    if (match < 0)
        Log::info("MainMenuUIController: language \"{}\" is none of the {}; the ticks stay as they are",
                  Log::printable(language, kLoggedNameBytes), kLanguageCount);
    else if (!phrases)
        Log::info("MainMenuUIController: no phrase table; the language is only stored");
    // Ticks change only on a match; otherwise an unknown name would switch all of them off. This
    // runs before the table is needed, so the tick moves even without one.
    if (match >= 0)
        for (int i = 0; i < kLanguageCount; ++i)
            if (GameObject* tick = level::entry(Tick, i)) tick->setActive(i == match);

    if (!phrases) {
        // With no table to ask, the name is stored as given, and the next start passes it in
        // again. The texts stay as they are.
        prefs().setString("Language", language);
        return;
    }
    phrases->setCurrentLanguage(language);
    // Stores what the table reports and not the argument, so the two agree even if the table
    // settled on another language.
    prefs().setString("Language", phrases->currentLanguage());
    // Has to follow setCurrentLanguage(), since the translations come from the table's current
    // language.
    Update_Text();
}

// Gives one key per text, repeats included: "Buy" appears once for each text that shows it, so the
// position matches the entry in kMenuTexts.
std::vector<std::string> MainMenuUIController::phraseKeys() {
    std::vector<std::string> keys;
    for (const auto& [widget, key] : kMenuTexts) keys.emplace_back(key);
    return keys;
}

void MainMenuUIController::Update_Text() {
    const PhraseTable* phrases = runtime().system<PhraseTable>();
    if (!phrases) return;
    // Each entry holds a pointer to a member, resolved here against this menu. A text the scene
    // left unset is skipped, and the others are still written.
    for (const auto& [widget, key] : kMenuTexts)
        if (Text* text = (this->*widget).get()) text->setText(phrases->translate(key));
}

void MainMenuUIController::loading() {}
