#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "support/SceneTestContext.h"
#include "traffic/AIVehicle.h"
#include "traffic/VehicleControl.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace car_test {

using nlohmann::json;

// A car built like the traffic templates (root on the ground between the axles, forward +z, four
// visible wheels, brake and reverse lights, an engine sound) on a flat "street" 400 m square. The
// driver sits on the car but is switched off, so the tests set its outputs themselves. One fixed step
// per frame.
class CarFixture : public ::testing::Test {
protected:
    CarFixture() : ctx(setup()) {}

    static SceneTestContext::Setup setup() {
        SceneTestContext::Setup s;
        s.frameTime = 0.02f;
        return s;
    }

    static json wheelObject(const std::string& id, float x, float z) {
        return {{"id", id},
                {"name", id == "wheelFR"   ? "WheelFR"
                         : id == "wheelFL" ? "WheelFL"
                         : id == "wheelRR" ? "WheelRR"
                                           : "WheelRL"},
                {"position", {x, 0.35, z}}};
    }
    static json lamp(const std::string& id, float z) {
        return {{"id", id},
                {"name", id},
                {"position", {0, 0.8, z}},
                {"components", json::array({{{"type", "Light"}, {"intensity", 0}, {"range", 1.5}}})}};
    }

    // The stock tuning of the tests: the one recommended for the templates.
    static json tuning() {
        return {{"carWheels",
                 {{"wheels",
                   {{"frontRight", "#wheelFR"},
                    {"frontLeft", "#wheelFL"},
                    {"backRight", "#wheelRR"},
                    {"backLeft", "#wheelRL"},
                    {"frontWheelDrive", false},
                    {"backWheelDrive", true}}},
                  {"setting", {{"Radius", 0.35}, {"Weight", 40}, {"Distance", 0.2}}}}},
                {"carLights", {{"brakeLights", {"#brakeLight"}}, {"reverseLights", {"#reverseLight"}}}},
                {"carSounds", {{"IdleEngine", "#engineSound"}, {"horn", "#hornSound"}}},
                {"carParticles", {{"brakeParticlePerfab", "BikeWheelParticle"}}},
                {"carSetting",
                 {{"hitGround", json::array({{{"tag", "street"}, {"grounded", false}}})},
                  {"springs", 75000},
                  {"dampers", 5000}}}};
    }

    // `control` is merged into the car's VehicleControl fields and `driver` into its AIVehicle;
    // `drop` lists children left out ("wheelRL", ...) and components left out ("AIVehicle", ...).
    void load(json control = json::object(), json driver = json::object(), json drop = json::array()) {
        auto dropped = [&](const std::string& name) {
            for (const json& d : drop)
                if (d == name) return true;
            return false;
        };
        json vc = tuning();
        if (control.is_object()) vc.merge_patch(control);
        vc["type"] = "VehicleControl";
        json ai = {{"type", "AIVehicle"}, {"enabled", false}, {"vehicleStatus", "AI"}, {"forwardSpeed", 3}};
        if (driver.is_object()) ai.merge_patch(driver);
        json components = json::array();
        if (!dropped("Rigidbody")) components.push_back({{"type", "Rigidbody"}, {"mass", mass}});
        components.push_back({{"type", "BoxCollider"}, {"center", {0, 0.95, 0}}, {"size", {1.8, 0.9, 4.2}}});
        if (!dropped("AIVehicle")) components.push_back(ai);
        components.push_back(vc);
        json children = json::array();
        for (const json& w : {wheelObject("wheelFR", 0.8f, 1.35f), wheelObject("wheelFL", -0.8f, 1.35f),
                              wheelObject("wheelRR", 0.8f, -1.35f), wheelObject("wheelRL", -0.8f, -1.35f)})
            if (!dropped(w["id"])) children.push_back(w);
        children.push_back(lamp("brakeLight", -2.1f));
        children.push_back(lamp("reverseLight", -2.1f));
        children.push_back({{"id", "engineSound"},
                            {"name", "EngineSound"},
                            {"components", json::array({{{"type", "AudioSource"}, {"loop", true}}})}});
        children.push_back(
            {{"id", "hornSound"},
             {"name", "HornSound"},
             {"components", json::array({{{"type", "AudioSource"}, {"playOnAwake", false}}})}});
        const json car = {{"id", "car"},
                          {"name", "Car"},
                          {"tag", "Vehicle"},
                          {"layer", 12},
                          {"position", {0, 0.02, 0}},
                          {"components", components},
                          {"children", children}};
        const json ground = {
            {"id", "street"},
            {"name", "Street"},
            {"tag", "street"},
            {"layer", 10},
            {"position", {0, -0.5, 0}},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {400, 1, 400}}}})}};
        ctx.loadJson(json{{"scene", "CarTest"},
                          {"layers",
                           {"Default", "", "", "", "", "", "", "", "Player", "Wall", "Ground", "Node",
                            "Vehicle", "Human", "Volume"}},
                          {"objects", json::array({ground, car})}});
        car_ = ctx.object("Car")->getComponent<VehicleControl>();
    }

    VehicleControl& car() { return *car_; }
    AIVehicle& driver() { return *car_->AIVScript; }
    Rigidbody& body() { return *car_->myRigidbody; }
    WheelCollider& wheel(std::size_t i) { return *car_->wheels[i].collider; }
    // Gives the body a speed (in the car's speed unit) along its own forward axis.
    void setSpeed(float speed) { body().setVelocity(car_->transform().forward() * (speed / 2.7f)); }
    // Lets the car settle on its wheels with no input.
    void settle(float seconds = 1.0f) { ctx.stepSeconds(seconds); }
    // No gear changes from now on.
    void holdGear(int gear) {
        car_->currentGear = gear;
        car_->shiftDelay = 1e9f;
    }
    // Forward speed along the car's own axis, m/s.
    float forwardSpeed() { return glm::dot(body().velocity(), car_->transform().forward()); }

    SceneTestContext ctx;
    float mass = 1500;

private:
    VehicleControl* car_ = nullptr;
};

}  // namespace car_test
