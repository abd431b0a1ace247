#include "app/EndToEndSupport.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class EconomyEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(data.path.empty());
        // The privacy notice and the first-run choice are done.
        for (const char* key : {"GDRPEnable", "ControlModeChoice"})
            ASSERT_EQ(run(fmt::format("prefs set-int {} 1", key)).exitCode, 0);
    }
    CommandResult run(const std::string& arguments) {
        return runCommand(vantrel(fmt::format("{} --data-dir '{}'", arguments, data.path.string())));
    }
    // Runs the menu headless with the script's lines.
    CommandResult menu(const std::string& name, const std::string& lines, const std::string& options = "") {
        const fs::path script = data.path / (name + ".txt");
        std::ofstream(script) << lines;
        return run(fmt::format("--headless --scene MainMenu --frames 600 --script '{}' {}", script.string(),
                               options));
    }
    std::string stored(const std::string& key) {
        const CommandResult get = run("prefs get " + key);
        return get.exitCode == 0 ? get.output : "(absent)\n";
    }
    TempFolder data;
};

// A coin pack bought through the store's confirmation: the coins arrive, and a second launch does
// not grant the same payment again.
TEST_F(EconomyEndToEnd, ACoinPackBoughtFromTheStoreIsGrantedOnce) {
    const char* buy = "0.3 wait Store 10\n0.4 click Store\n1.0 click BuyPack2\n2 quit\n";
    const CommandResult first = menu("buy", buy, "--purchase-answer confirm");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("*** Purchased + + + + + +  + : 1500 Coins"), std::string::npos)
        << first.output;
    EXPECT_EQ(stored("CoinsController"), "2500\n");

    const CommandResult again = menu("look", "0.3 wait Store 10\n1 quit\n");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(stored("CoinsController"), "2500\n");

    const CommandResult cancelled = menu("cancel", buy, "--purchase-answer cancel");
    ASSERT_EQ(cancelled.exitCode, 0) << cancelled.output;
    EXPECT_NE(cancelled.output.find("PurchaseFailureReason: UserCancelled"), std::string::npos)
        << cancelled.output;
    EXPECT_EQ(stored("CoinsController"), "2500\n");
}

// --clock-offset moves the daily gift's clock: a start 25 hours on offers the day's gift.
TEST_F(EconomyEndToEnd, TheClockOffsetBringsTheDaysGift) {
    ASSERT_EQ(menu("first", "0.3 wait Store 10\n0.5 quit\n").exitCode, 0);
    EXPECT_EQ(stored("CoinsController"), "1000\n");
    const CommandResult soon = menu("soon", "0.3 wait Store 10\n0.5 quit\n", "--clock-offset 23");
    ASSERT_EQ(soon.exitCode, 0) << soon.output;
    EXPECT_NE(soon.output.find("No time to give bonus right now"), std::string::npos) << soon.output;

    // 25 h after the first start, 2 h after the last one: not yet.
    const CommandResult early = menu("early", "0.3 wait Store 10\n0.5 quit\n", "--clock-offset 25");
    EXPECT_NE(early.output.find("Days0"), std::string::npos) << early.output;

    const CommandResult due =
        menu("due", "0.3 wait Bonus1 10\n0.5 click Bonus1\n1 quit\n", "--clock-offset 49");
    ASSERT_EQ(due.exitCode, 0) << due.output;
    EXPECT_EQ(stored("CoinsController"), "1100\n");
    EXPECT_EQ(stored("BONUS_0"), "1\n");
}

}  // namespace
