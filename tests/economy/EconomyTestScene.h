#pragma once

#include "platform/services/LocalClock.h"
#include "support/SceneTestContext.h"
#include "support/ServiceDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Scenes for the economy's components, built in the test: a _DataManager (unless asked without), the
// purchases with the game's catalogue, the daily gift with its panel of five buttons and a coin
// shower, and the booster panel. The store is a file, so that a relaunch finds what the last one wrote.
class EconomyTest : public ::testing::Test {
protected:
    using json = nlohmann::json;

    static constexpr float kFrame = 0.05f;  // seconds

    EconomyTest() : ctx(setup(data.path())) { addServices(); }

    static SceneTestContext::Setup setup(const std::filesystem::path& dataDir) {
        SceneTestContext::Setup s;
        s.frameTime = kFrame;
        s.dataDir = dataDir;
        return s;
    }

    // A new launch of the game: a new runtime on the same store, its services and the clock where
    // the last launch left it.
    void relaunch() {
        const LocalDateTime at = clock ? clock->now() : start();
        ctx.restart();
        addServices(at);
    }
    void addServices(LocalDateTime at = start()) {
        doubles = ServiceDoubles::addTo(ctx.runtime());
        clock = static_cast<FixedLocalClock*>(
            &ctx.runtime().addSystem<LocalClock>(std::make_unique<FixedLocalClock>(at)));
    }
    static LocalDateTime start() { return {2026, 12, 24, 9, 5, 0}; }

    static json object(const std::string& id, json components = json::array(), json children = json::array(),
                       bool active = true) {
        json o{{"id", id}, {"name", id}, {"active", active}};
        if (!components.empty()) o["components"] = std::move(components);
        if (!children.empty()) o["children"] = std::move(children);
        return o;
    }
    static json gameState(bool withDataManager = true) {
        json components = json::array({{{"type", "Constant"}}});
        if (withDataManager) components.push_back({{"type", "_DataManager"}});
        return object("GameState", components);
    }

    bool shown(const std::string& name) const {
        const GameObject* o = ctx.object(name);
        return o && o->activeInHierarchy();
    }
    int coins() { return ctx.prefs().getInt("CoinsController", 0); }
    static bool logged(const LogCapture& log, const std::string& line) {
        const auto& lines = log.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static int countLogged(const LogCapture& log, const std::string& part) {
        int n = 0;
        for (const std::string& l : log.lines()) n += l.find(part) != std::string::npos;
        return n;
    }

    TempDir data;
    SceneTestContext ctx;
    ServiceDoubles doubles;
    FixedLocalClock* clock = nullptr;
};
