/*
 * Drives a ChargingPoint by moving the bike into and out of its volume and letting time pass. The
 * fixture loads a scene with a partly filled battery bar and runs it past start-up; the tests then
 * check the charger's flags, the shared Constant flags and which objects are shown. Two things
 * decide the outcome: whether the bike stays for three seconds, which starts charging, and whether
 * the bar is full, which spends the charger.
 */
#include "LevelPlayScene.h"

#include "level/ChargingPoint.h"
#include "level/GamePlayUIController.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

using namespace level_test;

namespace {

// Inside the charger's volume, which chargerScene() centres on the origin; kAway is its
// counterpart outside.
const json kInCharger = json::array({0, 0.2, 0});

// The gameplay screen with its battery bar and charging messages. Its level is the free ride, whose
// clock never drains the bar or fails, so only the volumes act on it.
std::vector<json> screen(float batteryFill) {
    // The property names are keys into GamePlayUIController and have to be spelt as they are here,
    // "healthh" included.
    return {
        object("gamePlayUI", true,
               json::array({{{"type", "Canvas"}},
                            {{"type", "GamePlayUIController"},
                             {"healthh", "#battery"},
                             {"Refueling", "#refueling"},
                             {"RefuelingPopup", "#refuelingPopup"},
                             {"ChargingFullPopup", "#chargingFullPopup"},
                             {"LowCharging", "#lowCharging"}}})),
        child("battery", "gamePlayUI", true,
              json::array({{{"type", "RectTransform"}},
                           {{"type", "Image"}, {"imageType", "Filled"}, {"fillAmount", batteryFill}}})),
        child("refuelingPopup", "gamePlayUI", false),
        child("refueling", "refuelingPopup", true,
              json::array({{{"type", "RectTransform"}},
                           {{"type", "Image"}, {"imageType", "Filled"}, {"fillAmount", 0}}})),
        child("chargingFullPopup", "gamePlayUI", false),
        child("lowCharging", "gamePlayUI", false),
    };
}

// The bar starts at 0.3 because a full one would spend the charger at once. The waves start hidden
// while the battery point and boosters start shown, so the start of charging is visible as a
// change in both directions.
std::vector<json> chargerScene() {
    std::vector<json> objects = resultsController();
    for (const json& o : screen(0.3f)) objects.push_back(o);
    objects.push_back(volume("charger", json::array({0, 0, 0}),
                             {{"type", "ChargingPoint"},
                              {"RechargingPoint", "#rechargingPoint"},
                              {"Battery_Particles", "#batteryParticles"},
                              {"Charging_Waves", "#chargingWaves"},
                              {"Battery_Point", "#batteryPoint"},
                              {"Boosters", {"#booster0", "#booster1"}}}));
    objects.push_back(child("rechargingPoint", "charger"));
    objects.push_back(child("batteryParticles", "charger"));
    objects.push_back(child("chargingWaves", "charger", false));
    objects.push_back(child("batteryPoint", "charger"));
    objects.push_back(child("booster0", "charger"));
    objects.push_back(child("booster1", "charger"));
    for (const json& o : bike()) objects.push_back(o);
    return objects;
}

class Charger : public LevelPlayTest {
protected:
    void SetUp() override {
        LevelPlayTest::SetUp();
        // Set before the load, so that the scene already starts as the free ride.
        Constant::levelControllerVar = 10;
        play.load(chargerScene());
        play.ctx->stepSeconds(1.5f);  // past the screen's start-up re-arm of the clock
    }
    ChargingPoint& charger() { return play.get<ChargingPoint>("charger"); }
    Image& battery() { return play.get<Image>("battery"); }

    // GoogleTest builds a new fixture for each test, so every test gets its own scene and an
    // unspent charger.
    LevelPlay play;
};

TEST_F(Charger, LeavingWithinThreeSecondsChargesNothing) {
    EXPECT_EQ(charger().gpui.get(), &play.get<GamePlayUIController>("gamePlayUI")) << "found at start-up";
    play.moveBike(kInCharger);
    play.ctx->stepSeconds(0.1f);
    EXPECT_FALSE(Constant::time) << "the clock waits while the bike stands at the charger";
    // Opened by hand, so that the last check proves that leaving closes it.
    play.at("refuelingPopup").setActive(true);
    // The stay adds up to 2.6 s, short of the three needed. The 2 s after leaving bring the total
    // to 4.6 s, so a countdown that kept running without the bike would have started charging by
    // the time of the checks.
    play.ctx->stepSeconds(2.5f);
    play.moveBike(kAway);
    play.ctx->stepSeconds(2);
    EXPECT_FALSE(charger().control);
    EXPECT_TRUE(charger().ikwari);
    EXPECT_FALSE(play.shown("chargingWaves"));
    EXPECT_TRUE(play.shown("batteryPoint"));
    EXPECT_TRUE(Constant::time);
    EXPECT_TRUE(Constant::Charging);
    EXPECT_FALSE(play.shown("refuelingPopup"));
}

TEST_F(Charger, ChargingGoesOnAfterLeavingUntilTheBarIsFull) {
    play.moveBike(kInCharger);
    // Just past the three seconds: charging has begun, the clock runs again and the boosters are
    // hidden until the bar is full.
    play.ctx->stepSeconds(3.1f);
    EXPECT_TRUE(charger().control);
    EXPECT_TRUE(Constant::time);
    EXPECT_TRUE(play.shown("chargingWaves"));
    EXPECT_FALSE(play.shown("batteryPoint"));
    EXPECT_FALSE(play.shown("booster0"));
    EXPECT_FALSE(play.shown("booster1"));
    EXPECT_FALSE(charger().ikwari);

    play.moveBike(kAway);
    play.ctx->stepSeconds(0.2f);
    EXPECT_TRUE(charger().control) << "leaving does not stop it";
    EXPECT_TRUE(play.shown("rechargingPoint"));

    // The test fills the bar itself instead of waiting for the charger to do it. One frame is then
    // enough for the charger to notice, stop and bring the boosters back.
    battery().setFillAmount(1);
    play.ctx->step();
    EXPECT_FALSE(charger().control);
    EXPECT_FALSE(charger().kwari);
    EXPECT_FALSE(play.shown("rechargingPoint"));
    EXPECT_FALSE(play.shown("batteryParticles"));
    EXPECT_FALSE(play.shown("chargingWaves"));
    EXPECT_TRUE(play.shown("booster0"));
    EXPECT_TRUE(play.shown("booster1"));

    // A later visit with the bar still full starts no endless charging.
    play.ctx->stepSeconds(0.5f);
    play.moveBike(kInCharger);
    // Longer than the 3.1 s that started charging on the first visit. A new start would hide the
    // boosters again, so their staying visible shows that the charger remains spent.
    play.ctx->stepSeconds(3.2f);
    EXPECT_FALSE(charger().control);
    EXPECT_FALSE(play.shown("rechargingPoint"));
    EXPECT_TRUE(play.shown("booster0"));
}

TEST_F(Charger, AFullBarSpendsTheChargerEvenWithoutAVisit) {
    battery().setFillAmount(1);
    // Filled elsewhere (the garage, a time extension): the charger has nothing left to give.
    play.ctx->step();
    // The same end state as after a completed charge, reached with the bike never having been
    // moved into the volume.
    EXPECT_FALSE(charger().kwari);
    EXPECT_FALSE(play.shown("rechargingPoint"));
    EXPECT_TRUE(play.shown("booster0"));
}

TEST_F(Charger, NoChargingWhileTheScreenForbidsIt) {
    Constant::Charging = false;
    play.moveBike(kInCharger);
    // Without the flag, 3.1 s would have been enough to start charging, so it is the flag that
    // holds it back. The clock is only looked at after the full 3.5 s; the check says nothing
    // about the time before.
    play.ctx->stepSeconds(3.5f);
    EXPECT_FALSE(charger().control);
    EXPECT_TRUE(charger().ikwari);
    EXPECT_TRUE(Constant::time);
    play.moveBike(kAway);
    play.ctx->stepSeconds(0.1f);
    EXPECT_TRUE(Constant::Charging) << "leaving allows it again";
}

}  // namespace
