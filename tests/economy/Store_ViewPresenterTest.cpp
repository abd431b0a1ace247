/*
 * Runs a booster store, built from JSON, against a coin balance kept in the preferences. The scene
 * holds a booster panel with one item, a coin-pack panel that starts hidden and a game state.
 * Loading it and stepping once lets start-up store its settings; calling Buy on the item then
 * either swaps the two panels or leaves them alone. The checks read the panels and the preferences
 * afterwards.
 */
#include "economy/EconomyTestScene.h"

#include "economy/Store_Item.h"
#include "economy/Store_ViewPresenter.h"
#include "platform/services/KeyValueStore.h"

namespace {

class BoosterStoreTest : public EconomyTest {
protected:
    // Passing false builds the game state without its data manager. The multipliers 3, 4 and 5
    // differ so that a mix-up between them would show, and the timer switch is the one left off.
    void loadStore(bool withDataManager = true) {
        json store = object(
            "Boosters",
            json::array({{{"type", "Store_ViewPresenter"},
                          {"_useHealthBooster", true},
                          {"_useSpeedBooster", true},
                          {"_useEnemyDamageBooster", true},
                          {"_useShieldBooster", true},
                          {"_useTimerBooster", false},
                          {"_healthMultiplier", 3},
                          {"_speedMultiplier", 4},
                          {"_enemyDamageMultiplier", 5},
                          {"Booster_Panel", "#Boosters"},
                          {"RealCurrency_Panel", "#CoinPacks"}}}),
            json::array({object(
                "Shield", json::array({{{"type", "Store_Item"}, {"_type", "Shield"}, {"price", 100}}}))}));
        json packs = object("CoinPacks", {}, {}, false);
        ctx.loadJson(json{{"objects", json::array({gameState(withDataManager), store, packs})}});
        ctx.step();
    }
};

// The balance against the price: short by one sends the player to the coin packs; enough buys
// nothing and takes nothing.
TEST_F(BoosterStoreTest, AShortBalanceOpensTheCoinPacks) {
    // The item costs 100, so 99 is one short and 100 is just enough; a negative balance counts as
    // short too.
    const struct {
        int balance;
        bool packsShown;
    } cases[] = {{99, true}, {100, false}, {5000, false}, {-20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        ctx.prefs().setInt("CoinsController", c.balance);
        // Loading again puts the panels back to their starting state; otherwise the packs opened
        // by the 99 case would still be shown in the 100 case.
        loadStore();
        ctx.find<Store_Item>()->Buy();
        EXPECT_EQ(shown("CoinPacks"), c.packsShown);
        EXPECT_EQ(shown("Boosters"), !c.packsShown);
        EXPECT_EQ(coins(), c.balance);
    }
}

// Start-up stores the three multipliers and the shield and timer switches, and nothing else.
TEST_F(BoosterStoreTest, StartUpStoresFiveSettings) {
    loadStore();
    std::vector<std::string> keys;
    // The whole list is compared, so one extra stored key fails the test.
    for (const auto& e : ctx.prefs().entries()) keys.push_back(e.key + "=" + std::to_string(e.intValue));
    EXPECT_EQ(keys, (std::vector<std::string>{"EnemyDamage_Multiplier=5", "Health_Multiplier=3",
                                              "Shield_Booster=1", "Speed_Multiplier=4", "Timer_Booster=0"}));
}

TEST_F(BoosterStoreTest, WithoutADataManagerNothingIsStoredOrBought) {
    // A balance of 0 is short of the price, so the booster panel staying open shows that Buy
    // stopped before it switched panels.
    ctx.prefs().setInt("CoinsController", 0);
    LogCapture log;
    loadStore(false);
    EXPECT_EQ(ctx.prefs().entries().size(), 1u) << "only the balance";
    ctx.find<Store_Item>()->Buy();
    EXPECT_TRUE(shown("Boosters"));
    EXPECT_TRUE(log.contains("no _DataManager"));
}

}  // namespace
