#pragma once

#include "level/GameController.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"
#include "support/ServiceDoubles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Small level scenes for the results controller and the objective volumes: the results controller
// with its panels, a bike (a kinematic box tagged "Player") that the test moves in and out of trigger
// volumes on layer "Volume", and the service doubles.
namespace level_test {

using nlohmann::json;

// Where the bike waits, far from every volume.
inline const json kAway = json::array({0, 1, -60});

inline json object(const std::string& id, bool active = true, json components = json::array()) {
    return {{"id", id}, {"name", id}, {"active", active}, {"components", std::move(components)}};
}

inline json child(const std::string& id, const std::string& parent, bool active = true,
                  json components = json::array()) {
    json o = object(id, active, std::move(components));
    o["parent"] = "#" + parent;
    return o;
}

// A 4 x 2 x 4 m trigger box whose floor is at `position`.
inline json volume(const std::string& id, json position, json component) {
    json o = object(
        id, true,
        json::array(
            {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {4, 2, 4}}},
             std::move(component)}));
    o["layer"] = "Volume";
    o["position"] = std::move(position);
    return o;
}

// The results controller and the panels it names, as a scene leaves them before a result.
inline std::vector<json> resultsController() {
    std::vector<json> out;
    out.push_back(object("gameController", true,
                         json::array({{{"type", "GameController"},
                                       {"SuccessPanel", "#SuccessPanel"},
                                       {"Steer", "#Steer"},
                                       {"LowBattery", "#LowBattery"},
                                       {"FailPanel", "#FailPanel"},
                                       {"NextButton", "#NextButton"},
                                       {"Replay", "#Replay"},
                                       {"ReplayLevel10", "#ReplayLevel10"},
                                       {"star1", "#star1"},
                                       {"star2", "#star2"},
                                       {"star3", "#star3"},
                                       {"scoreCoins", "#scoreCoins"}}})));
    out.push_back(object("hud", true, json::array({{{"type", "Canvas"}}})));
    out.push_back(child("Steer", "hud"));
    out.push_back(child("LowBattery", "hud"));
    out.push_back(child("SuccessPanel", "hud", false));
    out.push_back(child("NextButton", "SuccessPanel"));
    out.push_back(child("Replay", "SuccessPanel"));
    out.push_back(child("ReplayLevel10", "SuccessPanel", false));
    for (const char* star : {"star1", "star2", "star3"}) out.push_back(child(star, "SuccessPanel", false));
    out.push_back(child("scoreCoins", "SuccessPanel", true,
                        json::array({{{"type", "RectTransform"}}, {{"type", "Text"}}})));
    out.push_back(child("FailPanel", "hud", false));
    return out;
}

// The bike: a kinematic body tagged "Player" on layer "Player", with an engine-sound child.
inline std::vector<json> bike(json position = kAway) {
    json body =
        object("bike", true,
               json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                            {{"type", "BoxCollider"}, {"center", {0, 0.8, 0}}, {"size", {0.5, 0.5, 1.9}}}}));
    body["tag"] = "Player";
    body["layer"] = "Player";
    body["position"] = std::move(position);
    return {body};
}

// A level scene: everything in `objects`, on the game's layer names.
class LevelPlay {
public:
    explicit LevelPlay(float frameTime = 1.0f / 60.0f) { fresh(frameTime); }

    // A new runtime in place of this one. The old one goes first: the store the game-wide state
    // writes to is the newest runtime's, handed back to the one before when it goes.
    void fresh(float frameTime = 1.0f / 60.0f) {
        ctx.reset();
        SceneTestContext::Setup setup;
        setup.frameTime = frameTime;
        ctx = std::make_unique<SceneTestContext>(setup);
        services = ServiceDoubles::addTo(ctx->runtime());
    }

    void load(const std::vector<json>& objects) {
        json list = json::array();
        for (const json& o : objects) list.push_back(o);
        ctx->loadJson(
            json{{"scene", "LevelPlay"},
                 {"layers", {"Default", "", "", "", "", "", "", "", "Player", "", "", "", "", "", "Volume"}},
                 {"objects", list}});
        ctx->step();  // start-ups (the results controller resets the game-wide flags here)
    }

    GameObject& at(const std::string& id) const {
        GameObject* o = ctx->object(id);
        if (!o) throw std::runtime_error("no object " + id);
        return *o;
    }
    bool shown(const std::string& id) const { return at(id).activeSelf(); }
    template <class T>
    T& get(const std::string& id) const {
        T* t = at(id).getComponent<T>();
        if (!t) throw std::runtime_error("no such component on " + id);
        return *t;
    }
    GameController& results() const { return get<GameController>("gameController"); }

    // Puts the bike somewhere at once (it is seen there from the next physics step on).
    void moveBike(const json& position) {
        const Vec3 p(position[0].get<float>(), position[1].get<float>(), position[2].get<float>());
        get<Rigidbody>("bike").teleport(p, Quat(1, 0, 0, 0));
    }

    double now() const { return ctx->runtime().clock().timeExact(); }
    float timeScale() const { return ctx->runtime().clock().timeScale(); }
    int coins() { return ctx->prefs().getInt("CoinsController", 0); }

    std::unique_ptr<SceneTestContext> ctx;
    ServiceDoubles services;
};

// Puts the game-wide state back before and after every test, as a fresh game would have it.
class LevelPlayTest : public ::testing::Test {
protected:
    void SetUp() override { Constant::restoreInitialValues(); }
    void TearDown() override { Constant::restoreInitialValues(); }
};

}  // namespace level_test
