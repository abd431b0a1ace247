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
// wins it; the success panel's Home goes back to the menu, whose front page shows again.
constexpr const char* kLoop = R"(# time  action
0     wait AccetptButton 20
0.3   click AccetptButton
0.3   wait AfterOk 5
0.6   click AfterOk
0.6   wait FirstRunSteer 5
0.9   click FirstRunSteer
0.9   wait MainMenuPlayButton 5
1.2   click MainMenuPlayButton
1.2   wait ForwardArrow 5
1.5   click ForwardArrow
1.5   wait Buy2 5
1.8   click Buy2
1.8   wait BuyYes 5
2.1   click BuyYes
2.1   wait BikeSelectionNextButton 5
2.4   click BikeSelectionNextButton
2.4   wait Level1 5
2.7   click Level1
2.7   wait LevelPlayButton 5
3.0   click LevelPlayButton
3.0   wait SuccessHome 480
3.3   click SuccessHome
3.3   wait MainMenuPlayButton 30
3.6   quit
)";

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
        fmt::format("--headless --scene Splash --autopilot --script '{}' --data-dir '{}' --frames 60000",
                    script.string(), data.path.string())));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("script " + script.string() + ":25: quit"), std::string::npos)
        << "the run ended on the script's quit, not on the frame limit\n"
        << run.output;
    const std::smatch win = [&] {
        std::smatch m;
        std::regex_search(run.output, m, std::regex("LevelComplete 0 stars=([1-3]) coins=\\+([0-9]+)"));
        return m;
    }();
    ASSERT_FALSE(win.empty()) << "the autopilot won level 1\n" << run.output;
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
}

}  // namespace
