#include "level/LevelsManager.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using json = nlohmann::json;

namespace {

class LevelsManagerStart : public ::testing::Test {
protected:
    void SetUp() override { Constant::restoreInitialValues(); }
    void TearDown() override { Constant::restoreInitialValues(); }

    // `groups` holds the scene's active flag of each group; a null entry leaves that slot empty.
    // Formatted: GCC 12 warns falsely (-Wrestrict) on "g" + std::to_string(i) when inlined.
    static std::string groupId(std::size_t i) { return fmt::format("g{}", i); }
    void load(const std::vector<std::optional<bool>>& groups) {
        json objects = json::array();
        json slots = json::array();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (!groups[i]) {
                slots.push_back(nullptr);
                continue;
            }
            objects.push_back({{"id", groupId(i)}, {"active", *groups[i]}});
            slots.push_back(fmt::format("#g{}", i));
        }
        objects.push_back(
            {{"id", "manager"}, {"components", {{{"type", "LevelsManager"}, {"level", slots}}}}});
        ctx.loadJson(json{{"scene", "Levels"}, {"objects", objects}});
        ctx.step();
    }
    std::vector<bool> active(std::size_t count) const {
        std::vector<bool> out;
        for (std::size_t i = 0; i < count; ++i) {
            const GameObject* g = ctx.object(groupId(i));
            out.push_back(g && g->activeSelf());
        }
        return out;
    }

    SceneTestContext ctx;
};

TEST_F(LevelsManagerStart, ShowsTheLevelsGroupHidesTheOneBeforeAndLogsTheIndex) {
    const struct {
        int index;
        std::vector<std::optional<bool>> scene;
        std::vector<bool> after;
    } cases[] = {
        {0, {false, false, false}, {true, false, false}},
        {2, {false, false, false}, {false, false, true}},
        // the group before the level's is hidden even when the scene left it on; others stay as they are
        {2, {true, true, false}, {true, false, true}},
        {1, {true, false, true}, {false, true, true}},
        // an index past the list, or an empty slot, shows nothing and the scene still runs
        {5, {false, false, false}, {false, false, false}},
        {1, {false, std::nullopt, false}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Constant::levelControllerVar = c.index;
        LogCapture log;
        load(c.scene);
        EXPECT_EQ(active(c.scene.size()), c.after);
        const std::string line = "GamePlay     " + std::to_string(c.index);
        EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), line), log.lines().end());
        // A level without its group cannot be won: that is worth an error line, and only then.
        const bool missing = c.index >= static_cast<int>(c.scene.size()) ||
                             !c.scene[static_cast<std::size_t>(c.index)].has_value();
        EXPECT_EQ(log.errors().size(), missing ? 1u : 0u);
    }
}

}  // namespace
