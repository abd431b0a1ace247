/*
 * Checks how a bike copes with damaged template data, and how the camera, the bike switch and the
 * police lights follow the ridden bike. The damaged-data test edits the template JSON in memory,
 * adds its own ground, loads the result, rides for three seconds and then compares the logged
 * errors and the bike's state. The other two tests load a ready scene and hand control to Bike5
 * before they look at its companions.
 */
#include "BikeTestScene.h"
#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "bike/BikeSwitch.h"
#include "bike/PoliceLights.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using bike_test::addGeneratedSounds;
using nlohmann::json;

// Parses the file anew on each call, so one case's patch cannot leak into the next.
json bikeObjects() {
    std::ifstream in(std::string(VANTREL_ASSETS_DIR) + "/templates/Bike1.json");
    return json::parse(in)["objects"];
}

// Returns a reference into the given tree, not a copy, so the caller's edits end up in the scene
// that gets loaded.
json& controlOf(json& objects) {
    for (json& c : objects[0]["components"])
        if (c["type"] == "BikeControl") return c;
    throw std::runtime_error("no BikeControl in Bike1");
}

TEST(BikeBadInput, BrokenTuningOrMissingOptionalPartsLoadAndRideWithoutThatPiece) {
    // The patch edits the JSON before loading; the check sees the live component after the ride.
    // An empty error text demands that no error was logged at all.
    struct Case {
        const char* name;
        std::function<void(json&)> patch;
        const char* error;  // expected in an error line, or "" for none
        std::function<void(BikeControl&)> check;
    } cases[] = {
        {"empty gear table", [](json& c) { c["bikeSetting"]["gears"] = json::array(); }, "gears is empty",
         [](BikeControl& b) { EXPECT_EQ(b.bikeSetting.gears.size(), 6u); }},
        {"zero efficiency step", [](json& c) { c["efficiencyTableStep"] = 0; }, "efficiencyTableStep",
         [](BikeControl& b) { EXPECT_EQ(b.efficiencyTableStep, 250); }},
        {"empty efficiency table", [](json& c) { c["efficiencyTable"] = json::array(); },
         "efficiencyTable is empty", [](BikeControl& b) { EXPECT_EQ(b.efficiencyTable.size(), 22u); }},
        {"no handlebar", [](json& c) { c["bikeSetting"].erase("bikeSteer"); }, "",
         [](BikeControl& b) { EXPECT_GT(b.speed, 5); }},
        {"no particle template", [](json& c) { c["bikeParticles"].erase("brakeParticlePrefab"); }, "",
         [](BikeControl& b) {
             EXPECT_FALSE(b.Particle[0]);
             EXPECT_FALSE(b.Particle[1]);
         }},
        {"no engine layers", [](json& c) { c.erase("bikeSounds"); }, "",
         [](BikeControl& b) { EXPECT_GT(b.speed, 5); }},
        {"no front wheel", [](json& c) { c["bikeWheels"]["wheels"].erase("wheelFront"); },
         "missing wheelFront",
         [](BikeControl& b) {
             // Without a wheel the whole assembly is refused, not just that wheel, and the ride
             // must still run through.
             EXPECT_FALSE(b.isAssembled());
             EXPECT_TRUE(b.wheels.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestContext::Setup s;
        s.frameTime = 0.02f;
        SceneTestContext ctx(s);
        bike_test::addGeneratedSounds(ctx);
        json objects = bikeObjects();
        json& control = controlOf(objects);
        // The throttle and steering fields written below count only on an active bike in control
        // mode 2. Both are set before the patch, so a case could override them.
        control["activeControl"] = true;
        control["controlMode"] = 2;
        c.patch(control);
        objects[0]["position"] = {0, 0.05, 0};
        // A box 1 high centred at -0.5 has its top at height 0, just under the bike's start at
        // 0.05.
        objects.push_back(
            {{"id", "ground"},
             {"tag", "street"},
             {"position", {0, -0.5, 0}},
             {"components", json::array({{{"type", "BoxCollider"}, {"size", {100, 1, 100}}}})}});
        // Starts before the load, so errors from loading and from riding both count.
        LogCapture log;
        ctx.loadJson(json{{"objects", objects}});
        auto* bike = ctx.object("Bike1")->getComponent<BikeControl>();
        bike->accelFwd = 1;
        bike->steerAmount = 0.3f;
        ctx.stepSeconds(3);
        bool found = false;
        for (const std::string& e : log.errors()) found = found || e.find(c.error) != std::string::npos;
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        if (*c.error)
            EXPECT_TRUE(found) << "no error line naming " << c.error;
        else
            EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        c.check(*bike);
    }
}

TEST(BikeCompanions, SwitchingTheRiddenBikeMovesTheCameraAndTheInput) {
    Constant::restoreInitialValues();
    SceneTestContext ctx;
    bike_test::addGeneratedSounds(ctx);
    ctx.load("RideTest");
    auto* bikeSwitch = ctx.find<BikeSwitch>();
    auto* camera = ctx.find<BikeCamera>();
    ASSERT_TRUE(bikeSwitch && camera);
    // A value other than 0 shows that the switch really returns the camera to the follow view.
    camera->Switch = 2;
    LogCapture log;
    // The index counts from 0 while the object names count from 1, so 4 means Bike5.
    bikeSwitch->CurrentBikeActive(4);
    EXPECT_TRUE(log.contains("CurrentBikeActive"));
    EXPECT_EQ(camera->target.get(), &ctx.object("Bike5")->transform());
    EXPECT_EQ(camera->Switch, 0);
    EXPECT_EQ(camera->BikerMan.get(),
              ctx.object("Bike5")->getComponent<BikeControl>()->bikeSetting.bikerMan.get());
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ctx.object("Bike" + std::to_string(i))->getComponent<BikeControl>()->activeControl, i == 5);
    }
    // The target changes within the call, but bikeScript is checked only after the camera has had
    // a step.
    ctx.step();
    EXPECT_EQ(camera->bikeScript.get(), ctx.object("Bike5")->getComponent<BikeControl>());
}

TEST(BikeCompanions, PoliceLightsFlashRedThenBlueAndTheSwitchTogglesThem) {
    Constant::restoreInitialValues();
    SceneTestContext::Setup s;
    s.frameTime = 0.05f;  // one flash phase per frame
    SceneTestContext ctx(s);
    bike_test::addGeneratedSounds(ctx);
    ctx.load("RideTest");
    auto* camera = ctx.find<BikeCamera>();
    ctx.find<BikeSwitch>()->CurrentBikeActive(4);
    auto* lights = ctx.object("Bike5")->getComponent<PoliceLights>();
    ASSERT_NE(lights, nullptr);
    EXPECT_FALSE(lights->activeLight);  // the template starts them off
    camera->PoliceLightSwitch();
    EXPECT_EQ(camera->PLValue, 1);
    EXPECT_TRUE(lights->activeLight);
    Light* red = lights->RedLights[0].get();
    Light* blue = lights->BlueLights[0].get();
    std::string seen;
    // Twelve samples leave room for up to four before the first R and still give the eight
    // compared below. An X would show both lamps lit at once.
    for (int i = 0; i < 12; ++i) {
        ctx.step();
        seen += red->enabled() ? (blue->enabled() ? "X" : "R") : (blue->enabled() ? "B" : ".");
    }
    // Phases from 1: red, off, red, off, blue, off, blue, off, then four held off.
    EXPECT_EQ(seen.substr(seen.find('R'), 8), "R.R.B.B.");
    camera->PoliceLightSwitch();
    EXPECT_EQ(camera->PLValue, 0);
    ctx.step();
    EXPECT_FALSE(red->enabled());
    EXPECT_FALSE(blue->enabled());
    EXPECT_TRUE(lights->policeAudioSource->mute);
}

}  // namespace
