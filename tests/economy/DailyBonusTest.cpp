/*
 * Tests the daily gift from a menu start to the coins in the store, then the date text and
 * wall-clock arithmetic on their own. The fixture builds the menu scene as JSON; a later start is
 * a relaunch on the same store, with the fixed clock moved and the scene loaded again. What
 * carries over between starts is therefore the stored keys, such as GAME_LAST_OPENED, and the
 * clock's time. Tests ask which gifts can be tapped, tap them, and check coins, keys and log
 * lines. The menu has to be loaded first, because the helpers look up buttons in the current
 * scene.
 */
#include "economy/EconomyTestScene.h"

#include "economy/BonusButton.h"
#include "economy/BonusPanel_ViewPresenter.h"
#include "economy/DailyBonus.h"
#include "economy/DailyBonusManager.h"
#include "economy/LocalDateText.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

// Coins by entry index. The amounts all differ, so a coin total also shows which gift was paid:
// 1000 to 1100 is gift 0, and 1100 to 1250 is gift 1.
constexpr int kRewards[] = {100, 150, 200, 300, 500};

// Loads the menu scene, moves it from start to start and reads back what the player would see.
// Scene objects belong to one launch, so references from gift() must not be kept across
// startAfter().
class DailyBonusTest : public EconomyTest {
protected:
    // The menu's part of the daily gift: the manager with five entries, the panel (hidden) with a
    // button per entry whose first child is its text, and the coin shower (hidden).
    void loadMenu(std::vector<bool> used = {true, true, true, true, true}, bool withDataManager = true) {
        // One entry per flag in `used`. The loop also indexes kRewards, so `used` must hold at
        // most five flags.
        json entries = json::array();
        for (std::size_t i = 0; i < used.size(); ++i)
            entries.push_back({{"_useBonus", used[i]}, {"_coinsReward", kRewards[i]}});
        // The buttons start out not interactable, so one that offered() reports was enabled by the
        // code under test. Their list follows the entries' order, and no _bonusId is set here: the
        // ids that a later test finds have to come from the components.
        json buttons = json::array(), list = json::array();
        for (int i = 0; i < 5; ++i) {
            const std::string name = "Gift" + std::to_string(i);
            json label = object(name + "Text", json::array({{{"type", "Text"}, {"text", "Locked"}}}));
            buttons.push_back(object(name,
                                     json::array({{{"type", "Button"},
                                                   {"interactable", false},
                                                   {"onClick", json::array({{{"object", "#" + name},
                                                                             {"component", "BonusButton"},
                                                                             {"handler", "Avail"}}})}},
                                                  {{"type", "BonusButton"}}}),
                                     json::array({label})));
            list.push_back("#" + name);
        }
        // The duration of one second is what the shower test steps past. It starts inactive, so
        // seeing it active means that a tap started it.
        json shower = object("Shower", json::array({{{"type", "CoinShower"}, {"duration", 1.0}}}), {}, false);
        json panel = object("BonusPanel",
                            json::array({{{"type", "BonusPanel_ViewPresenter"},
                                          {"_bonusButtonList", list},
                                          {"_coinShowerParticles", "#Shower"}}}),
                            buttons, false);
        json manager =
            object("Bonus",
                   json::array(
                       {{{"type", "DailyBonusManager"}, {"_useDailyBonus", true}, {"_dailyBonuses", entries}},
                        {{"type", "DailyBonus"},
                         {"BonusPanel", "#BonusPanel"},
                         {"_bonusPanelObject", "#BonusPanel"}}}));
        // The step runs a frame after loading, so callers see the scene after its start-up work.
        ctx.loadJson(json{{"objects", json::array({manager, panel, shower, gameState(withDataManager)})}});
        ctx.step();
    }
    // The next menu start, `hours` after the last one, in a new launch.
    void startAfter(double hours, std::vector<bool> used = {true, true, true, true, true}) {
        // The relaunch replaces the object behind `clock` and carries its time over. The clock
        // must be moved before the menu loads, because the start compares the stored date with the
        // time at that moment.
        relaunch();
        clock->advanceHours(hours);
        loadMenu(std::move(used));
    }
    Button& gift(int i) { return *ctx.object("Gift" + std::to_string(i))->getComponent<Button>(); }
    // The gifts the player could tap now.
    std::vector<int> offered() {
        // A hidden panel gives an empty list whatever state its buttons are in, so the result
        // needs both an open panel and an enabled button.
        std::vector<int> ids;
        if (!shown("BonusPanel")) return ids;
        for (int i = 0; i < 5; ++i)
            if (gift(i).isInteractable()) ids.push_back(i);
        return ids;
    }
    void tap(int i) {
        gift(i).click();
        ctx.step();
    }
    // A missing key reads as 0, just like a stored 0. Tests that care about the difference ask
    // hasKey instead.
    int stored(const std::string& key) { return ctx.prefs().getInt(key, 0); }
    std::string lastOpened() { return ctx.prefs().getString("GAME_LAST_OPENED", ""); }
};

TEST_F(DailyBonusTest, FirstLaunchStoresTheDateAndGivesNothing) {
    // The balance is set so that the final check can tell "nothing added" from "nothing stored".
    ctx.prefs().setInt("CoinsController", 1000);
    LogCapture log;
    loadMenu();
    EXPECT_TRUE(logged(log, "Awake of DailyBonusManager called"));
    EXPECT_TRUE(logged(log, "Days0"));
    EXPECT_TRUE(logged(log, "No time to give bonus right now"));
    EXPECT_FALSE(log.contains("not same")) << "a first start compares the same text";
    EXPECT_FALSE(shown("BonusPanel"));
    EXPECT_EQ(lastOpened(), "2026-12-24T09:05:00");
    EXPECT_EQ(coins(), 1000);
}

// The series over several starts: hours since the previous start, what is offered, what a tap adds.
TEST_F(DailyBonusTest, AGiftNeedsAWholeDaySinceTheLastStart) {
    ctx.prefs().setInt("CoinsController", 1000);
    loadMenu();
    // Each row builds on the one before, as store and clock carry on. The menu loaded above is at
    // 24 December 09:05; the rows then go to 25 December 08:05, 26 December 07:05 and 27 December
    // 08:05. The third is the first to lie a full day after its predecessor, so gift 0 comes there
    // and not earlier.
    const struct {
        double hours;
        std::vector<int> offered;
        int coinsAfterTap;
    } starts[] = {
        {23, {}, 1000},                    // not a day yet, and the next day counts from here
        {23, {}, 1000},                    // 46 h since the first start, but 23 h since the last
        {25, {0}, 1100}, {24, {1}, 1250},  // exactly a day
        {1, {}, 1250},   {-48, {}, 1250},  // the clock set back two days
        {30, {2}, 1450},                   // a day after the set-back time
        {72, {3}, 1750},                   // three days: still one gift
        {24, {4}, 2250}, {24, {}, 2250},   // the series is over
    };
    // Counts the gifts over all rows so far, to compare with the running total in the store. Rows
    // without a gift must leave that total alone.
    int given = 0;
    for (const auto& s : starts) {
        SCOPED_TRACE("after " + std::to_string(s.hours) + " h");
        LogCapture log;
        startAfter(s.hours);
        EXPECT_EQ(offered(), s.offered);
        for (int id : s.offered) tap(id);
        EXPECT_EQ(coins(), s.coinsAfterTap);
        given += static_cast<int>(s.offered.size());
        EXPECT_EQ(stored("Total_Bonus_Given"), given);
        for (int id : s.offered) EXPECT_EQ(stored("BONUS_" + std::to_string(id)), 1);
        // The date moves on starts without a gift too. That is why two gaps of 23 hours don't add
        // up to a day.
        EXPECT_EQ(lastOpened(), LocalDateText::format(clock->now())) << "the date moves to every start";
        // A clock set back gives a negative count, here -48 / 24 = -2, which is logged as it is
        // and brings no gift.
        if (s.hours < 0) {
            EXPECT_TRUE(logged(log, "Days-2"));
        }
        // Two reasons for an empty offer, told apart by the log: less than a day has passed, or,
        // in the last row, a day has passed but no entry is left.
        if (s.offered.empty()) {
            EXPECT_TRUE(logged(log, s.hours < 24 ? "No time to give bonus right now" : "Days1"));
        }
    }
    // The scene sets this flag to true at each load, so finding it false shows that it was cleared
    // during this last start.
    EXPECT_FALSE(ctx.find<DailyBonusManager>()->_useDailyBonus)
        << "switched off for the scene after the last";
}

// The count of gifts given, edited up to the store's limit, stays there instead of wrapping round.
TEST_F(DailyBonusTest, TheGiftCountStopsAtTheStoresLimit) {
    ctx.prefs().setInt("CoinsController", 1000);
    loadMenu();
    // The largest 32-bit int, so adding one more would overflow. It is written after the first
    // start and read back by the next.
    ctx.prefs().setInt("Total_Bonus_Given", 2147483647);
    startAfter(25);
    // Still the first gift, although the count is huge: the choice of entry does not follow from
    // Total_Bonus_Given.
    ASSERT_EQ(offered(), std::vector<int>{0});
    tap(0);
    EXPECT_EQ(coins(), 1100);
    EXPECT_EQ(stored("Total_Bonus_Given"), 2147483647);
}

TEST_F(DailyBonusTest, EntriesSwitchedOffAreNeverGiven) {
    const std::vector<bool> used = {false, true, false, true, false};
    loadMenu(used);
    std::vector<int> order;
    // Four starts for two usable entries: the first two give 1 and 3, and the other two show that
    // the series ends there without falling back to an entry that is switched off.
    for (int day = 0; day < 4; ++day) {
        startAfter(25, used);
        for (int id : offered()) {
            order.push_back(id);
            tap(id);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    for (int id : {0, 2, 4}) EXPECT_FALSE(ctx.prefs().hasKey("BONUS_" + std::to_string(id))) << id;
}

// The panel closed without the tap: the same gift comes back at every start until it is tapped,
// without counting it twice or giving a second one.
TEST_F(DailyBonusTest, AnUntappedGiftIsOfferedAgainUntilTapped) {
    ctx.prefs().setInt("CoinsController", 1000);
    loadMenu();
    startAfter(25);
    EXPECT_EQ(offered(), std::vector<int>{0});
    ctx.object("BonusPanel")->setActive(false);  // closed, as the panel's close button does
    ctx.step();

    // Neither gap changes the offer. After 1 hour no new gift is due, and after 30 hours one would
    // be, but the waiting gift takes its place. The total stays at 1 because gift 0 was counted
    // when it was first offered, before any tap.
    for (double hours : {1.0, 30.0}) {
        SCOPED_TRACE(hours);
        LogCapture log;
        startAfter(hours);
        EXPECT_EQ(offered(), std::vector<int>{0});
        EXPECT_TRUE(logged(log, "Pending bonus offered again: 0"));
        EXPECT_EQ(stored("Total_Bonus_Given"), 1);
        EXPECT_EQ(coins(), 1000);
    }
    // Taps in the scene of the last start in the loop, which shows that a gift offered again still
    // pays in full.
    tap(0);
    EXPECT_EQ(coins(), 1100);
    EXPECT_FALSE(ctx.prefs().hasKey(DailyBonus::PENDING_BONUS));
    EXPECT_TRUE(shown("Shower"));

    // With the waiting gift gone the normal rule applies again: nothing after 1 hour, then the
    // next entry after 25.
    startAfter(1);
    EXPECT_EQ(offered(), std::vector<int>{});
    startAfter(25);
    EXPECT_EQ(offered(), std::vector<int>{1});
    EXPECT_EQ(ctx.object("Gift0Text")->getComponent<Text>()->text, "Collected")
        << "taken at an earlier start";
    EXPECT_EQ(ctx.object("Gift2Text")->getComponent<Text>()->text, "Locked");
}

TEST_F(DailyBonusTest, ATapAddsItsCoinsOnceAndRainsCoins) {
    ctx.prefs().setInt("CoinsController", 1000);
    loadMenu();
    startAfter(25);
    LogCapture log;
    tap(0);
    EXPECT_TRUE(logged(log, "Avail Bonus called"));
    EXPECT_EQ(coins(), 1100);
    EXPECT_FALSE(gift(0).isInteractable());
    EXPECT_TRUE(shown("Shower"));
    // A second call for the spent button (a binding, a script) adds nothing.
    ctx.find<BonusPanel_ViewPresenter>()->Avail_Bonus(*ctx.object("Gift0")->getComponent<BonusButton>());
    EXPECT_EQ(coins(), 1100);
    // At 0.05 s a frame this runs about 22 frames, just past the shower's one second.
    ctx.stepSeconds(1.1f);
    EXPECT_FALSE(shown("Shower")) << "the shower hides itself when it is done";
}

TEST_F(DailyBonusTest, TheOfferedGiftLosesItsTextAndTheOthersKeepTheirs) {
    loadMenu();
    LogCapture log;
    startAfter(25);
    EXPECT_TRUE(logged(log, "Activate Bonus called"));
    EXPECT_EQ(ctx.object("Gift0Text")->getComponent<Text>()->text, "");
    EXPECT_EQ(ctx.object("Gift1Text")->getComponent<Text>()->text, "Locked");
    // The ids match the buttons' places in _bonusButtonList, though the scene gives none. A tap
    // finds its reward through this number.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ctx.object("Gift" + std::to_string(i))->getComponent<BonusButton>()->_bonusId, i);
}

// What the store may hold under the daily gift's keys, from older versions or edits.
TEST_F(DailyBonusTest, StoredValuesOfEveryForm) {
    const struct {
        const char* name;
        const char* lastOpened;    // null: absent
        int unlockIndex;           // stored "UNLOCK_ITEM_INDEX"
        int pending;               // stored "PENDING_BONUS"; -100: absent
        std::vector<int> offered;  // at 2026-12-25 10:05:00
        const char* line;          // logged once
    } cases[] = {
        {"the ISO form", "2026-12-24T09:05:00", 0, -100, {0}, "Days1"},
        {"the older default form", "12/24/2026 9:05:00 AM", 0, -100, {0}, "Days1"},
        {"the older form after noon", "12/24/2026 11:05:01 PM", 0, -100, {}, "Days0"},
        {"a 24-hour older form", "12/24/2026 10:05:00", 0, -100, {0}, "Days1"},
        {"a word",
         "yesterday",
         0,
         -100,
         {},
         "DailyBonus: \"GAME_LAST_OPENED\" holds \"yesterday\", which is no date and time; counted as now"},
        {"a date that does not exist",
         "2026-02-30T10:00:00",
         0,
         -100,
         {},
         "DailyBonus: \"GAME_LAST_OPENED\" holds \"2026-02-30T10:00:00\", which is no date and time; counted "
         "as now"},
        {"a negative progress index", "2026-12-24T09:05:00", -5, -100, {0}, "Days1"},
        {"a pending id outside the series",
         "2026-12-24T09:05:00",
         0,
         9,
         {0},
         "DailyBonus: \"PENDING_BONUS\" holds 9, which is no entry of the series; dropped"},
        {"a negative pending id",
         "2026-12-25T10:00:00",
         0,
         -5,
         {},
         "DailyBonus: \"PENDING_BONUS\" holds -5, which is no entry of the series; dropped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The relaunch comes first because it renews both the store access and the clock. Clearing
        // the store then keeps the keys of one case out of the next.
        relaunch();
        ctx.prefs().deleteAll();
        // Fixes the "now" that the table counts from. From 24 December 09:05 it is 25 hours, so
        // one day; from 11:05:01 PM it is 10:59:59, so none; from 10:05:00 it is exactly 24 hours,
        // which counts as a day.
        clock->set({2026, 12, 25, 10, 5, 0});
        if (c.lastOpened) ctx.prefs().setString("GAME_LAST_OPENED", c.lastOpened);
        ctx.prefs().setInt("UNLOCK_ITEM_INDEX", c.unlockIndex);
        if (c.pending != -100) ctx.prefs().setInt(DailyBonus::PENDING_BONUS, c.pending);
        LogCapture log;
        loadMenu();
        EXPECT_EQ(offered(), c.offered);
        EXPECT_EQ(countLogged(log, c.line), 1);
        EXPECT_EQ(lastOpened(), "2026-12-25T10:05:00") << "rewritten in the culture-independent form";
        EXPECT_EQ(ctx.find<DailyBonus>()->unlockIndex, c.unlockIndex) << "read, and used for nothing";
        // Compares values instead of asking for a missing key: where gift 0 is offered in the same
        // start, the key may by then hold that gift's id.
        if (c.pending != -100) {
            EXPECT_NE(ctx.prefs().getInt(DailyBonus::PENDING_BONUS, -100), c.pending) << "dropped";
        }
    }
}

// Without a _DataManager nothing is stored as given and a tap adds nothing; the gift keeps waiting.
TEST_F(DailyBonusTest, WithoutADataManagerTheGiftKeepsWaiting) {
    ctx.prefs().setInt("CoinsController", 1000);
    // Exactly 24 hours before the fixture's start time, so a gift is due at the first load.
    ctx.prefs().setString("GAME_LAST_OPENED", "2026-12-23T09:05:00");
    loadMenu({true, true, true, true, true}, false);
    EXPECT_EQ(offered(), std::vector<int>{0});
    tap(0);
    EXPECT_EQ(coins(), 1000);
    EXPECT_TRUE(gift(0).isInteractable());
    // The clock stands still here, so no new day has passed since the last start. Gift 0 can come
    // back only because it was left waiting.
    relaunch();
    loadMenu();
    EXPECT_EQ(offered(), std::vector<int>{0});
    tap(0);
    EXPECT_EQ(coins(), 1100);
}

TEST(LocalDateText, FormatsAndReadsBack) {
    // Day and month are both below 13, so a parser that swapped them would return 3 September and
    // fail the slash forms below.
    const LocalDateTime t{2026, 3, 9, 7, 4, 5};
    EXPECT_EQ(LocalDateText::format(t), "2026-03-09T07:04:05");
    EXPECT_EQ(LocalDateText::parse("2026-03-09T07:04:05"), t);
    EXPECT_EQ(LocalDateText::parse("2026-03-09 07:04:05"), t);
    EXPECT_EQ(LocalDateText::parse("3/9/2026 7:04:05 AM"), t);
    EXPECT_EQ(LocalDateText::parse("03/09/2026 07:04:05"), t);
    // The 12-hour clock's special cases: 12 AM is hour 0 and 12 PM stays 12, while 1 PM becomes
    // 13.
    EXPECT_EQ(LocalDateText::parse("12/31/2026 12:00:00 AM"), (LocalDateTime{2026, 12, 31, 0, 0, 0}));
    EXPECT_EQ(LocalDateText::parse("12/31/2026 12:30:00 PM"), (LocalDateTime{2026, 12, 31, 12, 30, 0}));
    EXPECT_EQ(LocalDateText::parse("2/29/2028 1:00:00 PM"), (LocalDateTime{2028, 2, 29, 13, 0, 0}));
    // Near misses that must be refused whole instead of being read in part: month 13, 29 February
    // in a common year, hour 24, missing seconds, a zone suffix, hours 0 and 13 with AM or PM, a
    // lower-case marker, a two-digit year and a trailing space.
    for (const char* bad :
         {"", "yesterday", "2026-13-01T00:00:00", "2027-02-29T00:00:00", "2026-03-09T24:00:00",
          "2026-03-09T07:04", "2026-03-09T07:04:05Z", "13/9/2026 7:04:05", "3/9/2026 0:04:05 AM",
          "3/9/2026 13:04:05 PM", "3/9/2026 7:04:05 am", "3/9/26 7:04:05", "9.3.2026 07:04:05",
          "2026-03-09T07:04:05 "})
        EXPECT_FALSE(LocalDateText::parse(bad)) << bad;
}

TEST(LocalDateText, SpansAsDaysAndClockTime) {
    // The day part appears only when it isn't zero: 90000 s is 86400 + 3600, so "1.01:00:00",
    // while 82800 s stays "23:00:00". The sign stands before the whole text, even for -1 s, where
    // there are no days to carry it.
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},
                 {82800, "23:00:00"},
                 {90000, "1.01:00:00"},
                 {-172800, "-2.00:00:00"},
                 {3 * 86400 + 61, "3.00:01:01"},
                 {-1, "-00:00:01"}};
    for (const auto& c : cases) EXPECT_EQ(LocalDateText::spanText(c.seconds), c.text) << c.seconds;
}

TEST(LocalDateTime, WallSecondsRoundTripAcrossMonthsAndLeapYears) {
    // Includes the last second of a leap day and a time before 1970, where rounding towards zero
    // could land on the wrong day.
    for (const LocalDateTime t :
         {LocalDateTime{1970, 1, 1, 0, 0, 0}, LocalDateTime{2024, 2, 29, 23, 59, 59},
          LocalDateTime{2026, 12, 31, 12, 0, 0}, LocalDateTime{1969, 12, 31, 23, 0, 0}})
        EXPECT_EQ(LocalDateTime::fromWallSeconds(t.wallSeconds()), t);
    // 2026 is no leap year, so 1 March follows 28 February directly and the difference is one day
    // of 86400 s.
    EXPECT_EQ((LocalDateTime{2026, 3, 1, 0, 0, 0}).wallSeconds() -
                  (LocalDateTime{2026, 2, 28, 0, 0, 0}).wallSeconds(),
              86400);
    EXPECT_FALSE((LocalDateTime{2026, 2, 29, 0, 0, 0}).valid());
    EXPECT_TRUE((LocalDateTime{2028, 2, 29, 0, 0, 0}).valid());
}

}  // namespace
