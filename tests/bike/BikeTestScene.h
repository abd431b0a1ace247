#pragma once

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Math.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace bike_test {

using nlohmann::json;

// The clips the sound generator made at build time.
inline void addGeneratedSounds(SceneTestContext& ctx) {
#ifdef VANTREL_SOUND_DIR
    if (auto* audio = ctx.runtime().system<AudioSystem>()) audio->addClipFolder(VANTREL_SOUND_DIR);
#else
    (void)ctx;
#endif
}

// A flat "street" with a "dirt" strip beside it, the stock Bike1 on it (touch controls, active), and
// a following camera. One fixed step per frame.
class RideFixture : public ::testing::Test {
protected:
    RideFixture() : ctx(setup()) {
        Constant::restoreInitialValues();
        BikeControl::sound = false;
        addGeneratedSounds(ctx);
    }
    ~RideFixture() override { Constant::restoreInitialValues(); }

    static SceneTestContext::Setup setup() {
        SceneTestContext::Setup s;
        s.frameTime = 0.02f;
        return s;
    }
    static json ground(const std::string& id, const std::string& tag, json position, json size) {
        return {{"id", id},
                {"name", id},
                {"tag", tag},
                {"position", position},
                {"components", json::array({{{"type", "BoxCollider"}, {"size", size}}})}};
    }
    static json widget(const std::string& id, const std::string& type) {
        return {{"id", id},
                {"name", id},
                {"components", json::array({{{"type", "RectTransform"}}, {{"type", type}}})}};
    }
    // `bike` is merged into the bike's BikeControl fields; `extra` objects are added to the scene.
    void load(json bike = json::object(), json position = json::array({0, 0.05, 0}),
              json rotation = json::array({0, 0, 0}), json extra = json::array()) {
        json control = {{"activeControl", true}, {"controlMode", 2}};
        control.update(bike);
        const json player = {{"id", "player"},
                             {"template", bikeTemplate},
                             {"position", position},
                             {"rotation", rotation},
                             {"overrides", {{"bike", {{"BikeControl", control}}}}}};
        const json camera = {{"id", "camera"},
                             {"name", "Camera"},
                             {"position", {0, 2, -6}},
                             {"components", json::array({{{"type", "Camera"}},
                                                         {{"type", "TiltSource"}},
                                                         {{"type", "BikeCamera"},
                                                          {"target", "#player"},
                                                          {"lineOfSightMask", 512},
                                                          {"tiltSource", "#camera"},
                                                          {"BikeUI",
                                                           {{"tachometerNeedle", "#needle"},
                                                            {"barShiftGUI", "#bar"},
                                                            {"speedText", "#speed"},
                                                            {"GearText", "#gear"}}}}})}};
        json objects = json::array({ground("street", "street", {0, -0.5, 0}, {200, 1, 200}),
                                    ground("dirt", "dirt", {0, -0.5, 400}, {40, 1, 200})});
        // RideTest lists the camera before the bike, so their frame hooks run in that order.
        objects.push_back(cameraFirst ? camera : player);
        objects.push_back(cameraFirst ? player : camera);
        objects.push_back({{"id", "dash"},
                           {"name", "Dash"},
                           {"components", json::array({{{"type", "Canvas"}}})},
                           {"children", json::array({widget("needle", "Image"), widget("bar", "Image"),
                                                     widget("speed", "Text"), widget("gear", "Text")})}});
        for (const json& o : extra) objects.push_back(o);
        ctx.loadJson(json{{"scene", "BikeTest"},
                          {"layers", {"Default", "", "", "", "", "", "", "", "Player", "Wall"}},
                          {"objects", objects}});
        bike_ = ctx.object(bikeTemplate)->getComponent<BikeControl>();
        camera_ = ctx.object("Camera")->getComponent<BikeCamera>();
    }
    BikeControl& bike() { return *bike_; }
    BikeCamera& camera() { return *camera_; }
    Rigidbody& body() { return *bike_->myRigidbody; }
    WheelCollider& front() { return *bike_->wheels[0].collider; }
    WheelCollider& rear() { return *bike_->wheels[1].collider; }
    // Gives the body a speed (in the bike's speed unit) along its own forward axis.
    void setSpeed(float speed) { body().setVelocity(bike_->transform().forward() * (speed / 2.7f)); }
    // Lets the bike settle on its wheels with no input.
    void settle(float seconds = 1.0f) { ctx.stepSeconds(seconds); }
    // No gear changes from now on (the gearbox refuses while scene time < shiftDelay).
    void holdGear(int gear) {
        bike_->currentGear = gear;
        bike_->shiftDelay = 1e9f;
    }

    // Lays the bike on its back on the street and lets it come to rest there.
    void overturn() {
        body().teleport(bike_->transform().position() + Vec3(0, 1.2f, 0), math::fromEuler({0, 0, 180}));
        ctx.stepSeconds(2);
    }

    SceneTestContext ctx;
    std::string bikeTemplate = "Bike1";
    bool cameraFirst = true;

private:
    BikeControl* bike_ = nullptr;
    BikeCamera* camera_ = nullptr;
};

}  // namespace bike_test
