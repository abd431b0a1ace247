// The eleven languages on the real menu and gameplay scenes: the language panel's buttons, the ticks,
// the stored "Language", the menu's 58 texts, the gameplay captions and the scene's own texts, with a
// phrase table made in the test so that every expected text is known.
#include "level/GamePlayUIController.h"
#include "level/GameplaySceneDocument.h"
#include "menus/BikeSelectionUI.h"
#include "menus/FirstRunControlMode.h"
#include "menus/MainMenuUIController.h"
#include "platform/core/GameObject.h"
#include "platform/services/JsonPhraseTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using M = MainMenuUIController;
using MenuText = Ref<Text> M::*;

// The menu's texts and their phrase keys.
const std::vector<std::pair<MenuText, std::string>> kMenuKeys = {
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
};

// The prefix keeps a translation different from its key, so "Play" must become "한국어 Play" and a
// text left in English cannot pass for Korean.
std::string korean(const std::string& key) { return "한국어 " + key; }

// Each test gets a fresh scene context whose runtime holds a phrase table built here instead of a
// shipped one. Tests switch language through the menu or gameplay controller, then read back the
// ticks, the stored "Language", the controllers' texts and what the UI draws.
class Languages : public ::testing::Test {
protected:
    void SetUp() override {
        // These are statics and outlive a test, so they are reset here and again in TearDown;
        // otherwise a mode or bike left by another test would leak in.
        Constant::restoreInitialValues();
        BikeSelectionUI::bikeNumber = 0;
        // Korean for every menu key, for the scene's own texts and for one gameplay caption; English
        // has every key as its text.
        PhraseBook book;
        // Several fields share a key, such as the three "Handle" texts; they just write the same
        // entry again.
        for (const auto& [field, key] : kMenuKeys) book["Korean"][key] = korean(key);
        for (const char* key : {"Music and effects", "PAUSED", "Resume", "Restart", "Home", "Settings"})
            book["Korean"][key] = korean(key);
        // Walks a copy because the body inserts "English" into the book itself. The temporary copy
        // lives until the loop ends.
        for (const auto& [language, texts] : PhraseBook(book))
            for (const auto& [key, text] : texts) book["English"][key] = key;
        auto table = std::make_unique<JsonPhraseTable>(std::move(book));
        UiSystem* ui = ctx.runtime().system<UiSystem>();
        // Passes each language change on to the UI system, whose language decides what drawn()
        // returns. It is set before the table is moved into the runtime.
        table->languageChanged = [ui](const std::string& name) { ui->setLanguage(name); };
        // The runtime takes ownership; phrases is only a view of the table for the tests. The cast
        // holds because the system added is the JsonPhraseTable made above.
        phrases = &static_cast<JsonPhraseTable&>(ctx.runtime().addSystem<PhraseTable>(std::move(table)));
    }
    void TearDown() override { Constant::restoreInitialValues(); }

    // Stores a confirmed notice and a control mode already chosen, so that no first-run panel is
    // offered over the menu. The half second also takes the menu past its delayed start-up at 0.4
    // s.
    void loadMenu() {
        ctx.prefs().setInt("GDRPEnable", 1);
        ctx.prefs().setInt(FirstRunControlMode::kChoiceKey, 0);
        ctx.load("MainMenu");
        ctx.stepSeconds(0.5f);
    }
    M& menu() { return *ctx.find<M>(); }
    // Reads each tick's own active flag, so it works with the language panel closed too. Comparing
    // the result with {8} proves both that tick 8 is on and that the others are off.
    std::vector<int> ticksShown() {
        std::vector<int> shown;
        for (int i = 0; i < M::kLanguageCount; ++i)
            if (menu().Tick.at(static_cast<std::size_t>(i))->activeSelf()) shown.push_back(i);
        return shown;
    }
    // A failed ASSERT leaves only this helper, not the calling test. The button must be active in
    // an open panel, so callers open that panel first.
    void click(const std::string& name) {
        GameObject* o = ctx.object(name);
        ASSERT_NE(o, nullptr) << name;
        Button* b = o->getComponent<Button>();
        ASSERT_TRUE(b && b->isActiveAndEnabled()) << name << " is not on screen";
        b->click();
        ctx.step();
    }
    // What a text widget draws now.
    std::string drawn(Text& text) { return text.shownText(*ctx.runtime().system<UiSystem>()); }

    SceneTestContext ctx;
    JsonPhraseTable* phrases = nullptr;
};

TEST_F(Languages, KoreanShowsOnlyItsTickIsStoredAndEveryMenuTextIsKorean) {
    loadMenu();
    menu().option();
    menu().setting();
    click("Lang_Korean");
    EXPECT_EQ(ticksShown(), std::vector<int>{8});
    EXPECT_EQ(ctx.prefs().getString("Language", ""), "Korean");
    int wired = 0;
    for (const auto& [field, key] : kMenuKeys) {
        SCOPED_TRACE(key);
        Text* text = (menu().*field).get();
        // A field the scene leaves unset is skipped here, and the count below keeps the loop from
        // passing with few or no texts checked.
        if (!text) continue;  // the panels still to come
        ++wired;
        EXPECT_EQ(text->text, korean(key));
        // The drawn text is compared as well as the stored one: a string that is already Korean
        // must come through the UI's own lookup unchanged.
        EXPECT_EQ(drawn(*text), korean(key));
    }
    EXPECT_GT(wired, 35);

    // A launch with "Korean" stored comes up in Korean.
    ctx.load("MainMenu");
    // Nothing sets the language again here; the store kept by the context is the only source of
    // "Korean" for this load.
    ctx.step();
    EXPECT_EQ(ticksShown(), std::vector<int>{8});
    EXPECT_EQ(menu()._playText->text, korean("Play"));
}

TEST_F(Languages, AnUnknownNameKeepsTheTicksIsStoredAndShowsEnglishWithOneLineInAll) {
    loadMenu();
    menu().Change_Language("Korean");
    // Capture starts after the switch to Korean, so only the two Klingon rounds are counted.
    LogCapture log;
    for (int round = 0; round < 2; ++round) menu().Change_Language("Klingon");
    EXPECT_EQ(ticksShown(), std::vector<int>{8});
    EXPECT_EQ(ctx.prefs().getString("Language", ""), "Klingon");
    for (const auto& [field, key] : kMenuKeys)
        if (Text* text = (menu().*field).get()) {
            SCOPED_TRACE(key);
            // In the fixture's book the English text equals the key, so the bare key is the
            // expected fallback.
            EXPECT_EQ(text->text, key);
        }
    // A name the table has no texts for is one line in all, not one a key: a stored name is outside
    // input, and a key-by-key report would flood the log.
    const auto count = [&](const char* part) {
        return std::count_if(log.lines().begin(), log.lines().end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_EQ(count("no Klingon texts at all"), 1) << "however often it is shown";
    // The two messages part after "text": "texts at all" does not contain "text for", so neither
    // count picks up the other's lines.
    EXPECT_EQ(count("no Klingon text for"), 0);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(Languages, SwitchingWhileAPanelIsOpenUpdatesItsTextsAtOnce) {
    loadMenu();
    menu().Sounds();  // the sound panel, with a text of the scene's own
    Text* own = nullptr;
    // The search can also return texts on closed panels, hence the check that the object is active
    // in the hierarchy.
    for (Text* t : ctx.scene().findObjectsOfType<Text>(true))
        if (t->text == "Music and effects" && t->gameObject().activeInHierarchy()) own = t;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(drawn(*own), "Music and effects");
    menu().Change_Language("Korean");
    // No frame is stepped after the switch, so the change must be visible as soon as the call
    // returns.
    EXPECT_EQ(drawn(*own), korean("Music and effects"));
    EXPECT_EQ(menu()._Sound_Setting->text, korean("Sound"));
    menu().Change_Language("English");
    // Going back to English shows that the first switch did not lose the key the scene's text is
    // looked up by.
    EXPECT_EQ(drawn(*own), "Music and effects");
    EXPECT_EQ(menu()._Sound_Setting->text, "Sound");
}

TEST_F(Languages, TheGameplayStartUpAppliesTheStoredLanguageAndAPausedPanelFollowsASwitch) {
    // Stored before the load, since the gameplay start-up is what has to read it and hand it to
    // the phrase table.
    ctx.prefs().setString("Language", "Korean");
    ctx.loadJson(gameplaySceneWithoutCity());
    ctx.step(2);
    GamePlayUIController& screen = *ctx.find<GamePlayUIController>();
    EXPECT_EQ(phrases->currentLanguage(), "Korean");
    EXPECT_EQ(ctx.prefs().getString("Language", ""), "Korean");
    ASSERT_TRUE(screen._Paused && screen._Resume);
    EXPECT_EQ(screen._Paused->text, korean("PAUSED"));
    EXPECT_EQ(screen._Resume->text, korean("Resume"));
    // A caption Korean lacks shows the English.
    ASSERT_TRUE(screen._Level_Success);
    EXPECT_EQ(screen._Level_Success->text, "Level Success");

    screen.Pause();
    ctx.step();
    screen.Change_Language("English");
    // Checked without another step: a paused screen must take the new caption within the call
    // itself.
    EXPECT_EQ(screen._Paused->text, "PAUSED");
    EXPECT_EQ(ctx.prefs().getString("Language", ""), "English");
}

}  // namespace
