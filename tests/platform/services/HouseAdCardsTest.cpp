/*
 * Loads ad cards from JSON, first the game's own file and then small files written into a
 * temporary folder. Bad input must cost only the affected cards, or the whole list if the file has
 * the wrong shape, and be reported in the log.
 */
#include "platform/services/HouseAdCards.h"

#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

TEST(HouseAdCards, TheGamesCardsLoadAndBadOnesAreLeftOutWithALine) {
    const Assets game(VANTREL_ASSETS_DIR);
    const std::vector<HouseAdCard> shipped = loadHouseAdCards(game, game.root() / "ads" / "cards.json");
    ASSERT_GE(shipped.size(), 2u) << "the house ads have something of the game's own to show";
    for (const HouseAdCard& card : shipped) EXPECT_FALSE(card.headline.empty());

    TempDir dir;
    const Assets assets(dir.path());
    EXPECT_TRUE(loadHouseAdCards(assets, dir.path() / "none.json").empty()) << "no file, no line";

    // Each row gives a file's text, the cards that survive and the errors logged. In the second
    // row, three entries lose one without a headline and one with an unreadable color, leaving 1
    // card and 2 errors.
    const struct {
        const char* text;
        std::size_t cards;
        std::size_t errors;
    } cases[] = {
        {R"({"cards": [{"headline": "A", "line": "b", "color": "#ff8000"}]})", 1, 0},
        {R"({"cards": [{"headline": "A"}, {"line": "no headline"}, {"headline": "B", "color": "red"}]})", 1,
         2},
        {R"({"cards": {}})", 0, 1},
        {R"([1, 2])", 0, 1},
        {R"({"cards": [)", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const std::vector<HouseAdCard> cards = loadHouseAdCards(assets, dir.write("cards.json", c.text));
        EXPECT_EQ(cards.size(), c.cards);
        EXPECT_EQ(log.errors().size(), c.errors);
        for (const std::string& e : log.errors()) EXPECT_NE(e.find("cards.json"), std::string::npos) << e;
    }
    const std::vector<HouseAdCard> one = loadHouseAdCards(
        assets, dir.write("cards.json", R"({"cards": [{"headline": "A", "color": "#ff8000"}]})"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].color.r, 1.0f);
    // Hex 80 is 128, so green is 128 / 255, about 0.502.
    EXPECT_NEAR(one[0].color.g, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(one[0].color.b, 0.0f);
}

}  // namespace
