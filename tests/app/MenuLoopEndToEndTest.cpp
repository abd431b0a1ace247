#include "app/EndToEndSupport.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>

namespace {

namespace fs = std::filesystem;

// A first launch played through, as a finger would: the splash, the privacy notice ticked and
// confirmed, the steering wheel picked on the first-run panel, Play, bike 2 browsed to and bought
// with the starting coins, Next, level 1 chosen and started. The autopilot takes the level over and
// wins it; the success panel's Home goes back to the menu, whose front page shows again, and Play
// and Next open the level list once more. Each wait comes 0.2 s after the tap before it, so that it
// sees what the tap brought up.
constexpr const char* kLoop = R"(# time  action
0     wait AccetptButton 20
0.2   click AccetptButton
0.4   wait AfterOk 5
0.6   click AfterOk
0.8   wait FirstRunSteer 5
1     click FirstRunSteer
1.2   wait MainMenuPlayButton 5
1.4   click MainMenuPlayButton
1.6   wait ForwardArrow 5
1.8   click ForwardArrow
2     wait Buy2 5
2.2   click Buy2
2.4   wait BuyYes 5
2.6   click BuyYes
2.8   wait BikeSelectionNextButton 5
3     click BikeSelectionNextButton
3.2   wait Level1 5
3.4   click Level1
3.6   wait LevelPlayButton 5
3.8   click LevelPlayButton
4     wait SuccessHome 480
4.2   click SuccessHome
4.4   wait MainMenuPlayButton 30
4.6   click MainMenuPlayButton
4.8   wait BikeSelectionNextButton 5
5     click BikeSelectionNextButton
5.2   wait LevelPlayButton 5
5.4   quit
)";

// The line of the script's quit, as the run names it.
int quitLine() {
    const std::string loop = kLoop;
    int line = 1;
    for (std::size_t i = 0; i < loop.find(" quit"); ++i) line += loop[i] == '\n';
    return line;
}

// The one line of --dump-state in the run's output.
nlohmann::json dumpIn(const std::string& output) {
    const std::size_t at = output.find("{\"Constant\"");
    if (at == std::string::npos) return nullptr;
    return nlohmann::json::parse(output.substr(at, output.find('\n', at) - at), nullptr, false);
}

// The price the bike page asks for a bike index: the `price` of the menu scene's BikeSelectionUI.
std::optional<int> bikePrice(int bike) {
    std::optional<int> found;
    std::function<void(const nlohmann::json&)> search = [&](const nlohmann::json& j) {
        if (found) return;
        if (j.is_object()) {
            if (j.value("type", "") == "BikeSelectionUI" && j.contains("price") && j["price"].is_array() &&
                j["price"].size() > static_cast<std::size_t>(bike)) {
                found = j["price"][static_cast<std::size_t>(bike)].get<int>();
                return;
            }
            for (const auto& [key, value] : j.items()) search(value);
        } else if (j.is_array()) {
            for (const auto& value : j) search(value);
        }
    };
    const fs::path scenes = fs::path(VANTREL_ASSETS_DIR) / "scenes";
    for (const fs::path& file : {scenes / "MainMenu.json", scenes / "parts"}) {
        if (fs::is_regular_file(file)) search(nlohmann::json::parse(std::ifstream(file), nullptr, false));
        if (!fs::is_directory(file)) continue;
        for (const auto& entry : fs::directory_iterator(file))
            if (entry.path().filename().string().rfind("Menu", 0) == 0)
                search(nlohmann::json::parse(std::ifstream(entry.path()), nullptr, false));
    }
    return found;
}

TEST(MenuLoopEndToEnd, AFirstLaunchBuysBike2WinsLevel1AndTheStoreHoldsIt) {
    TempFolder data;
    ASSERT_FALSE(data.path.empty());
    const fs::path script = data.path / "loop.txt";
    std::ofstream(script) << kLoop;
    const CommandResult run = runCommand(vantrel(
        fmt::format("--headless --scene Splash --autopilot --script '{}' --data-dir '{}' --frames 60000 "
                    "--dump-state",
                    script.string(), data.path.string())));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(fmt::format("script {}:{}: quit", script.string(), quitLine())),
              std::string::npos)
        << "the run ended on the script's quit, not on the frame limit\n"
        << run.output;
    const std::smatch win = [&] {
        std::smatch m;
        std::regex_search(run.output, m, std::regex("LevelComplete 0 stars=([1-3]) coins=\\+([0-9]+)"));
        return m;
    }();
    ASSERT_FALSE(win.empty()) << "the autopilot won level 1\n" << run.output;
    EXPECT_EQ(run.output.find("bike index 0 is ridden"), std::string::npos) << "the bought bike is ridden";
    const int reward = std::stoi(win[2]);
    EXPECT_EQ(reward, 50 * std::stoi(win[1])) << "a level pays 50 coins a star";

    const std::optional<int> price = bikePrice(1);
    ASSERT_TRUE(price) << "the menu scene gives bike 2 a price";
    const std::string dir = fmt::format(" --data-dir '{}'", data.path.string());
    auto stored = [&](const std::string& key) {
        const CommandResult get = runCommand(vantrel("prefs get " + key + dir));
        return get.exitCode == 0 ? get.output : "(absent)\n";
    };
    EXPECT_EQ(stored("CoinsController"), fmt::format("{}\n", 1000 - *price + reward));
    EXPECT_GE(std::stoi(stored("Stars0")), 1);
    EXPECT_EQ(stored("LevelController"), "2\n");
    EXPECT_EQ(stored("Bike2"), "1\n");
    EXPECT_EQ(stored("GDRPEnable"), "1\n");
    EXPECT_EQ(stored("ControlModeChoice"), "1\n");

    // The menu it came back to shows that progress: the coin bar, the second bike owned, level 1
    // with its stars and level 2 open. The bike page opens on the first bike again while the
    // gameplay keeps the bike bought, and the mode picked on the first run stays.
    const nlohmann::json state = dumpIn(run.output);
    ASSERT_TRUE(state.is_object()) << run.output;
    const nlohmann::json& menu = state.at("menu");
    ASSERT_TRUE(menu.is_object()) << state.dump();
    EXPECT_EQ(menu.at("coinsText").get<std::string>() + "\n", stored("CoinsController"));
    EXPECT_EQ(menu.at("bikesOwned"), nlohmann::json({true, true, false, false, false}));
    EXPECT_EQ(menu.at("bikeNumber"), 0);
    EXPECT_EQ(state.at("Constant").at("bikeIndex"), 1);
    EXPECT_EQ(state.at("Constant").at("ControlModeDecider"), 1);
    const nlohmann::json& levels = menu.at("levels");
    ASSERT_EQ(levels.size(), 10u) << menu.dump();
    EXPECT_EQ(levels[0].at("stars").get<int>(), std::stoi(win[1]));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE("level index " + std::to_string(i));
        EXPECT_EQ(levels[i].at("open"), i < 2);
        if (i > 0) {
            EXPECT_EQ(levels[i].at("stars"), 0);
        }
    }
}

// The takeover needs no menu: from the development screen's Ride, the autopilot wins level 1, the
// success panel's Next loads level 2, which a fresh autopilot plays and wins; the quit comes as the
// second result shows, and that result still stands.
TEST(MenuLoopEndToEnd, EachGameplayLoadGetsAFreshAutopilot) {
    TempFolder data;
    ASSERT_FALSE(data.path.empty());
    const fs::path script = data.path / "next.txt";
    // As the level list stores it on its first showing.
    ASSERT_EQ(runCommand(
                  vantrel(fmt::format("prefs set-int LevelController 1 --data-dir '{}'", data.path.string())))
                  .exitCode,
              0);
    std::ofstream(script) << "0.5 wait RideButton 10\n0.7 click RideButton\n"
                             "0.9 wait SuccessNext 480\n1.1 click SuccessNext\n"
                             "1.3 wait SuccessNext 480\n1.3 quit\n";
    const CommandResult run =
        runCommand(vantrel(fmt::format("--headless --scene Boot --autopilot --script '{}' --data-dir '{}'",
                                       script.string(), data.path.string())));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::size_t first = run.output.find("LevelComplete 0 stars=");
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("LevelComplete 1 stars=", first), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("autopilot: taking over level 1"), std::string::npos) << run.output;
    EXPECT_EQ(
        runCommand(vantrel(fmt::format("prefs get LevelController --data-dir '{}'", data.path.string())))
            .output,
        "3\n");
}

}  // namespace
