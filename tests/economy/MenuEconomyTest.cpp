// The economy in the real menu scene "MainMenu": the store's buttons buy the catalogue entries they
// show, the bonus panel opens with the day's gift and rains coins, and the booster panel sends a
// player short of coins to the coin packs.
#include "economy/EconomyTestScene.h"

#include "economy/BonusButton.h"
#include "economy/CoinShower.h"
#include "economy/InAppPurchases.h"
#include "economy/Store_Item.h"
#include "menus/FirstRunControlMode.h"
#include "platform/core/HandlerBinding.h"
#include "platform/input/InputSystem.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

class MenuEconomyTest : public EconomyTest {
protected:
    void loadMenu() {
        ctx.prefs().setInt("GDRPEnable", 1);
        ctx.prefs().setInt(FirstRunControlMode::kChoiceKey, 0);
        ctx.load("MainMenu");
        ctx.stepSeconds(0.5f);
    }
    void click(const std::string& name) {
        GameObject* o = ctx.object(name);
        ASSERT_NE(o, nullptr) << name;
        Button* b = o->getComponent<Button>();
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isActiveAndEnabled()) << name << " is not on screen";
        b->click();
        ctx.step();
    }
    // The text the gift's first child shows.
    std::string statusOf(const std::string& gift) {
        return ctx.object(gift)->getComponent<BonusButton>()->_bonusText->text;
    }
};

// Each store button buys the entry whose price and coins it shows, and the grant lands in the store.
TEST_F(MenuEconomyTest, TheStoreButtonsBuyWhatTheyShow) {
    ctx.prefs().setInt("CoinsController", 1000);
    loadMenu();
    doubles.purchasing->succeedInitialization();
    EXPECT_EQ(doubles.purchasing->registered.size(), 4u);
    const struct {
        const char* button;
        const char* id;
        int coins, removeAds;
    } cases[] = {
        {"BuyPack1", "com.rozuzoriru.vantrel.500coins", 1500, 0},
        {"BuyPack2", "com.rozuzoriru.vantrel.1500coins", 3000, 0},
        {"BuyPack3", "com.rozuzoriru.vantrel.2500coins", 5500, 0},
        {"BuyRemoveAds", "com.rozuzoriru.vantrel.removeads", 5500, 1},
    };
    click("Store");
    const auto& items = ctx.find<InAppPurchases>()->In_App_items;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.button);
        click(c.button);
        EXPECT_EQ(doubles.purchasing->calls.back(), std::string("purchase ") + c.id);
        doubles.purchasing->completePurchase(c.id);
        EXPECT_EQ(coins(), c.coins);
        EXPECT_EQ(ctx.prefs().getInt("RemoveAds", 0), c.removeAds);
        EXPECT_EQ(items[i].IAP_ID, c.id);
    }
    // The labels agree with the catalogue.
    EXPECT_EQ(items[0].Rewarded_Coins, 500);
    for (const char* shownPrice : {"$0.99", "$1.99", "$2.99"}) {
        bool found = false;
        for (Text* t : ctx.scene().findObjectsOfType<Text>(true)) found = found || t->text == shownPrice;
        EXPECT_TRUE(found) << shownPrice;
    }
}

// The front page's two purchase buttons.
TEST_F(MenuEconomyTest, TheFrontPageRemovesAdsAndRestores) {
    loadMenu();
    doubles.purchasing->succeedInitialization();
    LogCapture log;
    click("removeAds");
    EXPECT_EQ(doubles.purchasing->calls.back(), "purchase com.rozuzoriru.vantrel.removeads");
    click("restore");
    EXPECT_TRUE(logged(log, "RestorePurchases FAIL. Not supported on this platform. Current = Linux"));
}

// Two days after the last start the panel opens with the first gift; the tap adds its coins and
// the shower's coins fall across the screen, then the shower hides again.
TEST_F(MenuEconomyTest, TheBonusPanelOffersTheDaysGiftAndRainsCoins) {
    ctx.prefs().setInt("CoinsController", 1000);
    ctx.prefs().setString("GAME_LAST_OPENED", "2026-12-22T09:05:00");
    loadMenu();
    ASSERT_TRUE(shown("BonusPanel"));
    EXPECT_TRUE(ctx.object("Bonus1")->getComponent<Button>()->isInteractable());
    EXPECT_FALSE(ctx.object("Bonus2")->getComponent<Button>()->isInteractable());
    EXPECT_EQ(statusOf("Bonus1"), "");
    EXPECT_EQ(statusOf("Bonus2"), "Locked");
    click("Bonus1");
    EXPECT_EQ(coins(), 1100);
    ASSERT_TRUE(shown("CoinShower"));
    ctx.stepSeconds(0.8f);
    const CoinShower& shower = *ctx.find<CoinShower>();
    int onScreen = 0;
    for (const auto& coin : shower.coins) {
        ASSERT_TRUE(coin);
        const auto corners = coin->getWorldCorners();
        onScreen += corners[0].y > 0 && corners[0].y < 1080;
    }
    EXPECT_GT(onScreen, 10) << "most coins are falling through the screen";
    ctx.stepSeconds(2.5f);
    EXPECT_FALSE(shown("CoinShower"));
    click("BonusClose");
    EXPECT_FALSE(shown("BonusPanel"));
    EXPECT_TRUE(shown("MenuBikes"));
}

// The panel opens over the front page without hiding it; the back key still only closes the panel.
TEST_F(MenuEconomyTest, TheBackKeyClosesTheBonusPanelAlone) {
    ctx.prefs().setString("GAME_LAST_OPENED", "2026-12-22T09:05:00");
    loadMenu();
    ASSERT_TRUE(shown("BonusPanel"));
    InputSystem& input = *ctx.runtime().system<InputSystem>();
    input.scriptKey(KeyCode::Escape, true);
    ctx.step();
    input.scriptKey(KeyCode::Escape, false);
    ctx.step();
    EXPECT_FALSE(shown("BonusPanel"));
    EXPECT_FALSE(shown("KeyEscapePopuP"));
    EXPECT_TRUE(shown("MenuBikes"));
}

TEST_F(MenuEconomyTest, ABoosterShortOfCoinsOpensTheCoinPacks) {
    ctx.prefs().setInt("CoinsController", 1000);
    loadMenu();
    click("Store");
    EXPECT_FALSE(ctx.prefs().hasKey("Shield_Booster")) << "the panel is created when first shown";
    click("OpenBoosters");
    ASSERT_TRUE(shown("BoosterPanel"));
    EXPECT_EQ(ctx.prefs().getInt("Shield_Booster", -1), 1) << "its settings are stored at its start";
    click("BuyShield");  // 800: affordable, and so nothing happens
    EXPECT_TRUE(shown("BoosterPanel"));
    EXPECT_EQ(coins(), 1000);
    click("BuyFreez_Timer");  // 1200
    EXPECT_FALSE(shown("BoosterPanel"));
    EXPECT_TRUE(shown("inapp"));
    click("OpenBoosters");
    click("BoosterBack");
    EXPECT_FALSE(shown("BoosterPanel"));
    EXPECT_TRUE(shown("inapp"));
}

}  // namespace
