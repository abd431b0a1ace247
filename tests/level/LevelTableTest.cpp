/*
 * Checks the level table from two sides. The game's own table is loaded through Assets and
 * compared row by row with the expected objectives and limits, and small hand-made documents go
 * straight to the parser to pin down its exact error texts. Both ways in return an optional table
 * and put the reason for a failure in the caller's string.
 */
#include "level/LevelTable.h"
#include "platform/core/Assets.h"

#include <gtest/gtest.h>

using json = nlohmann::json;
using Objective = LevelSetup::Objective;

TEST(LevelTable, TheGamesTableHasEveryLevelWithItsObjectiveLimitAndSomeCharge) {
    std::string error;
    const std::optional<LevelTable> table = LevelTable::load(Assets(VANTREL_ASSETS_DIR), error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->levels().size(), 11u);
    // Limits and objectives as the levels' objective texts state them; the free ride has neither.
    const struct {
        // The position in this list is the level index, so rows must stay in level order. The free
        // ride, index 10, is checked separately below.
        Objective objective;
        float limit;
    } expected[] = {{Objective::Park, 43},
                    {Objective::ChargeThenPark, 80},
                    {Objective::RepairThenPark, 90},
                    {Objective::ChargeThenPark, 90},
                    {Objective::RepairThenPark, 120},
                    {Objective::ChargeThenPark, 120},
                    {Objective::RepairThenPark, 150},
                    {Objective::RepairThenPark, 105},
                    {Objective::ChargeThenPark, 120},
                    {Objective::RepairThenPark, 100}};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const LevelSetup* s = table->find(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->objective, expected[i].objective);
        // The limit is optional in the table. An empty optional never equals a number, so a level
        // that lost its limit fails here too.
        EXPECT_EQ(s->timeLimit, expected[i].limit);
        EXPECT_GT(s->startBattery, 0.0f);
        EXPECT_LE(s->startBattery, 1.0f);
    }
    const LevelSetup* free = table->find(10);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->objective, Objective::FreeRide);
    EXPECT_FALSE(free->timeLimit);
    // The table ends at index 10, and asking for one past it gives null instead of another level.
    EXPECT_EQ(table->find(11), nullptr);
}

TEST(LevelTable, BadDataIsOneLineNamingTheFileTheEntryAndTheField) {
    const json good = {{"index", 0}, {"objective", "park"}, {"startBattery", 0.5}, {"timeLimit", 40}};
    // Copies the valid entry and changes a single field, so each document has one fault to report.
    // A null value removes the field instead of storing null, which is how the case of the missing
    // time limit is made.
    auto with = [&](const char* key, json value) {
        json e = good;
        if (value.is_null())
            e.erase(key);
        else
            e[key] = value;
        return e;
    };
    // The number in a message is the position in the list, not the level index. In the second case
    // both entries have index 0, and the message names levels[1], where the repeat is found.
    const struct {
        json data;
        std::string message;
    } cases[] = {
        {json::array(), "levels.json: expected {\"levels\": [...]}"},
        {{{"levels", {good, with("index", 0)}}}, "levels.json: levels[1]: index: 0 comes twice"},
        {{{"levels", {with("index", 1)}}}, "levels.json: no entry for level index 0"},
        {{{"levels", {with("index", -1)}}}, "levels.json: levels[0]: index: expected a whole number from 0"},
        {{{"levels", {with("index", "0")}}}, "levels.json: levels[0]: index: expected a whole number from 0"},
        {{{"levels", {with("objective", "fly")}}},
         "levels.json: levels[0]: objective: unknown objective \"fly\""},
        {{{"levels", {with("startBattery", 1.5)}}},
         "levels.json: levels[0]: startBattery: must be above 0 and at most 1"},
        {{{"levels", {with("startBattery", 0)}}},
         "levels.json: levels[0]: startBattery: must be above 0 and at most 1"},
        {{{"levels", {with("startBattery", "full")}}},
         "levels.json: levels[0]: startBattery: expected a number"},
        {{{"levels", {with("timeLimit", nullptr)}}}, "levels.json: levels[0]: timeLimit: missing"},
        {{{"levels", {with("timeLimit", -5)}}}, "levels.json: levels[0]: timeLimit: must be above 0"},
        {{{"levels", {with("battery", 0.5)}}}, "levels.json: levels[0]: battery: unknown field"},
        {{{"levels", {42}}}, "levels.json: levels[0]: expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.dump());
        // A new string for each case, so a message left from the case before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(LevelTable::parse(c.data, "levels.json", error));
        EXPECT_EQ(error, c.message);
    }
    // The free ride may leave the limit out.
    std::string error;
    // The charge of 1 is the upper end of the allowed range and is accepted, while 1.5 and 0 are
    // refused above.
    const json free = {{"index", 0}, {"objective", "freeRide"}, {"startBattery", 1}};
    const auto table = LevelTable::parse({{"levels", {free}}}, "levels.json", error);
    ASSERT_TRUE(table) << error;
    EXPECT_FALSE(table->find(0)->timeLimit);
}
