/*
 * Follows a repair from the bike's arrival to the end of the cut-scene. The bike is teleported
 * into the garage volume, and the simulation is run to chosen moments after that, just before and
 * just after each expected change. Three cases share these checkpoints and differ only in whether
 * and when the bike leaves. The level and bike index are set in Constant before the scene is
 * loaded.
 */
#include "LevelPlayScene.h"

#include "level/RepairPoint.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace level_test;

namespace {

const json kInGarage = json::array({0, 0.2, 0});
const std::string kRepairLine = "REPAIR++++++++++++++++++++++++++++++++++++++++++++++++++++++++++";

// A garage with its mechanic 1 m from the second bike's spot, and the screen's battery bar (the
// free ride's screen, whose clock leaves the bar alone).
std::vector<json> garageScene() {
    std::vector<json> objects = resultsController();
    objects.push_back(object(
        "gamePlayUI", true,
        json::array({{{"type", "Canvas"}}, {{"type", "GamePlayUIController"}, {"healthh", "#battery"}}})));
    objects.push_back(
        child("battery", "gamePlayUI", true,
              json::array({{{"type", "RectTransform"}},
                           {{"type", "Image"}, {"imageType", "Filled"}, {"fillAmount", 0.3}}})));
    // The particles, like the mechanic's targets below, come in pairs with one entry per bike
    // index. The test picks bike 1 and expects only particles1 to appear.
    objects.push_back(volume("garage", json::array({0, 0, 0}),
                             {{"type", "RepairPoint"},
                              {"Garage_Particles", {"#particles0", "#particles1"}},
                              {"Repair_Point", "#repairPoint"},
                              {"Screen_Fader", "#fader"},
                              {"Panel", "#repairPanel"},
                              {"Man", "#mechanic"}}));
    objects.push_back(child("particles0", "garage", false));
    objects.push_back(child("particles1", "garage", false));
    objects.push_back(child("repairPoint", "garage"));
    objects.push_back(child("fader", "hud", false));
    objects.push_back(child("repairPanel", "hud", false));
    json mechanic =
        child("mechanic", "garage", true,
              json::array({{{"type", "AnimationController"}, {"Target", {"#target0", "#target1"}}}}));
    // The garage stands at the origin, so this position relative to it is also the mechanic's
    // place in the world.
    mechanic["position"] = {1, 0, 1};
    objects.push_back(mechanic);
    json t0 = object("target0");
    // The two targets lie on opposite sides of the mechanic at x = 1, so the direction of the step
    // shows which one was chosen.
    t0["position"] = {-5, 0, 1};
    json t1 = object("target1");
    t1["position"] = {2, 0, 1};
    objects.push_back(t0);
    objects.push_back(t1);
    for (const json& o : bike()) objects.push_back(o);
    return objects;
}

class Garage : public LevelPlayTest {};

TEST_F(Garage, RepairsOnceTheBikeStoodTwoSeconds) {
    // Two seconds in the garage decide the outcome. Leaving at 3 s no longer stops the repair,
    // leaving at 1 s prevents it.
    const struct {
        const char* name;
        float leaveAfter;  // seconds after entering; < 0 stays
        bool repaired;
    } cases[] = {
        {"staying through the repair", -1, true},
        {"leaving during the cut-scene", 3, true},
        {"leaving within 2 s", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Constant::restoreInitialValues();
        Constant::levelControllerVar = 10;
        Constant::bikeIndex = 1;
        LevelPlay play;
        play.load(garageScene());
        play.ctx->stepSeconds(1.5f);  // past the screen's start-up re-arm of the clock
        // Created after the start-up, so only lines written from the bike's arrival on are
        // counted.
        LogCapture log;
        const float fillBefore = play.get<Image>("battery").fillAmount;
        const double entered = play.now();
        play.moveBike(kInGarage);
        bool left = false;
        // Runs to a time counted from the arrival, not from the previous call, so the checkpoints
        // must rise. The bike leaves inside whichever call passes its time: until(1.9) for the
        // case of 1 s, until(7.9) for that of 3 s. The cap of 1000 frames is more than 16 s at 60
        // a second, enough for the last checkpoint.
        auto until = [&](double seconds) {
            for (int frame = 0; frame < 1000 && play.now() - entered < seconds; ++frame) {
                if (!left && c.leaveAfter >= 0 && play.now() - entered >= c.leaveAfter) {
                    play.moveBike(kAway);
                    left = true;
                }
                play.ctx->step();
            }
        };

        // 1.9 and 2.15 enclose the start of the cut-scene at 2 s, with room for the physics to
        // notice the bike.
        until(1.9);
        EXPECT_FALSE(play.shown("repairPanel"));
        until(2.15);
        EXPECT_EQ(play.shown("repairPanel"), c.repaired);
        EXPECT_EQ(play.shown("particles1"), c.repaired);
        EXPECT_FALSE(play.shown("particles0"));
        if (c.repaired) {
            EXPECT_FALSE(Constant::time) << "the clock stands during the cut-scene";
            const Vec3 p = play.at("mechanic").transform().position();
            // The step is 0.3 m from x = 1 towards target1 at x = 2. Going for target0 at x = -5
            // would give a value below 1.
            EXPECT_NEAR(p.x, 1.3f, 1e-4f) << "the mechanic steps towards the chosen bike";
        }
        // The refill falls between 7.9 and 8.2 s, so the bar must still be untouched here even
        // when a repair is under way.
        until(7.9);
        EXPECT_EQ(play.get<Image>("battery").fillAmount, fillBefore);
        until(8.2);
        EXPECT_EQ(play.get<Image>("battery").fillAmount, c.repaired ? 1.0f : fillBefore);
        // Counting the line, and not just finding it, shows that a bike that stays in the garage
        // is not repaired a second time.
        EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), kRepairLine), c.repaired ? 1 : 0);
        EXPECT_EQ(play.shown("mechanic"), !c.repaired);
        EXPECT_EQ(play.shown("repairPoint"), !c.repaired);
        EXPECT_EQ(play.shown("fader"), c.repaired);
        EXPECT_FALSE(play.shown("particles1"));
        EXPECT_EQ(play.get<RepairPoint>("garage").ikwari, !c.repaired);
        // By now the three cases must agree again: the screens are gone and the clock runs,
        // whether or not there was a repair.
        until(10.4);
        EXPECT_FALSE(play.shown("fader"));
        EXPECT_FALSE(play.shown("repairPanel"));
        EXPECT_TRUE(Constant::time);
    }
}

}  // namespace
