/*
 * Makes writes to the preferences database fail partway through a run and follows the notice that
 * tells the player. The notice is added to the runtime, not to a scene, and so has to survive a
 * scene change. It appears at the first failed write with the store's own reason, hides after
 * showSeconds and stays hidden when later writes fail.
 */
#include "game/SavingNotice.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "support/SceneTestContext.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Counts lines, not occurrences: a line that holds the text twice adds one.
int linesWith(const LogCapture& log, const std::string& text) {
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

// From now on every write to the file fails, as on a full disk.
void refuseWrites(const std::filesystem::path& dir) {
    // A second connection to the same file. Triggers belong to the database's schema, so they also
    // act on the connection the context has open and remain after this one is closed. Both INSERT
    // and UPDATE are covered because a write may add a key or change one.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(raw,
                     "CREATE TRIGGER refuseInsert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk "
                     "full'); END;"
                     "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'disk "
                     "full'); END;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
}

}  // namespace

TEST(SavingNotice, TellsThePlayerOnceWhenProgressStopsBeingSavedAndGoesAfterAFewSeconds) {
    // Declared before the context, so it is destroyed after it and outlives the use of its
    // directory.
    TempDir data;
    SceneTestContext::Setup setup;
    setup.dataDir = data.path();
    SceneTestContext ctx(setup);
    ctx.load("Boot");
    LogCapture log;
    SavingNotice::addTo(ctx.runtime());
    // The message is evaluated just on failure, so an empty list is not indexed.
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    ctx.step(2);
    SavingNotice* notice = ctx.find<SavingNotice>();
    ASSERT_TRUE(notice);
    GameObject* panel = notice->panel.get();
    ASSERT_TRUE(panel && notice->reason);
    ctx.prefs().setInt("CoinsController", 5);
    ctx.step();
    EXPECT_FALSE(panel->activeInHierarchy()) << "nothing to tell while every write is saved";

    refuseWrites(data.path());
    ctx.prefs().setInt("CoinsController", 6);
    ctx.step();
    EXPECT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(notice->reason->text, ctx.prefs().notSavingReason());
    EXPECT_NE(notice->reason->text.find("disk full"), std::string::npos) << notice->reason->text;
    EXPECT_EQ(linesWith(log, "progress is not being saved"), 1);

    // It stays across a scene load, and goes after its time.
    ctx.load("UiShowcase");
    ctx.step();
    ASSERT_EQ(ctx.find<SavingNotice>(), notice);
    EXPECT_TRUE(panel->activeInHierarchy());
    ctx.stepSeconds(notice->showSeconds);
    EXPECT_FALSE(panel->activeInHierarchy());

    // Another key and another failing write, after the notice has gone: neither the panel nor the
    // log line may come back.
    ctx.prefs().setInt("Total_Bonus_Given", 1);
    ctx.stepSeconds(1);
    EXPECT_FALSE(panel->activeInHierarchy()) << "told once a launch, not once a write";
    EXPECT_EQ(linesWith(log, "progress is not being saved"), 1);
}
