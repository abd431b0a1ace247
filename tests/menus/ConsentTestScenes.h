#pragma once

#include "level/ScriptedInputRunner.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/services/KeyValueStore.h"
#include "support/SceneTestContext.h"
#include "support/ServiceDoubles.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Small dialog scenes for the splash and consent components: widgets on a canvas, buttons bound to
// handlers, a store on disk that outlives restarts of the game, and the service doubles.
namespace consent_test {

using nlohmann::json;

inline json rect(json position = {0, 0}, json size = {320, 110}) {
    return {
        {"type", "RectTransform"}, {"anchoredPosition", std::move(position)}, {"sizeDelta", std::move(size)}};
}

// A plain widget (a picture) under `parent`.
inline json widget(const std::string& id, const std::string& parent, bool active = true,
                   json position = {0, 0}) {
    return {{"id", id},
            {"name", id},
            {"parent", "#" + parent},
            {"active", active},
            {"components", json::array({rect(std::move(position)), {{"type", "Image"}}})}};
}

// A text widget under `parent`.
inline json label(const std::string& id, const std::string& parent) {
    return {{"id", id},
            {"name", id},
            {"parent", "#" + parent},
            {"components",
             json::array({rect({0, 300}, {1200, 200}), {{"type", "Text"}, {"raycastTarget", false}}})}};
}

// A button under `parent` whose click calls `handler` of `component` on object `target`.
inline json button(const std::string& id, const std::string& parent, const std::string& target,
                   const std::string& component, const std::string& handler, bool active = true,
                   json position = {0, 0}, bool interactable = true) {
    json o = widget(id, parent, active, std::move(position));
    o["components"].push_back(
        {{"type", "Button"},
         {"interactable", interactable},
         {"onClick",
          json::array({{{"object", "#" + target}, {"component", component}, {"handler", handler}}})}});
    return o;
}

inline json canvas(const std::string& id, bool active = true, json components = json::array()) {
    json list = json::array();
    list.push_back(json::object({{"type", "Canvas"}}));
    for (json& c : components) list.push_back(std::move(c));
    return {{"id", id}, {"name", id}, {"active", active}, {"components", std::move(list)}};
}

// One install of the game: its saved data lives in a folder, so a restart (the game closed and
// opened again) keeps it.
class Install {
public:
    Install() { fresh(); }

    void restart() {
        ctx->restart();
        services = ServiceDoubles::addTo(ctx->runtime());
    }

    // Loads a scene of `objects` and runs its start-ups.
    void load(const std::vector<json>& objects) {
        json list = json::array();
        for (const json& o : objects) list.push_back(o);
        ctx->loadJson(json{{"scene", "Dialogs"}, {"objects", list}});
        ctx->step(2);
    }

    GameObject& at(const std::string& name) const {
        GameObject* o = ctx->object(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    bool shown(const std::string& name) const { return at(name).activeInHierarchy(); }
    template <class T>
    T& get(const std::string& name) const {
        T* c = at(name).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + name);
        return *c;
    }

    // A finger taps the middle of the widget, as a player would; false when it is not on screen.
    bool tap(const std::string& name) {
        const std::optional<Vec2> point = widgetTapPoint(at(name));
        if (!point) return false;
        InputSystem& input = *ctx->runtime().system<InputSystem>();
        input.scriptTouchDown(kFinger, *point);
        input.scriptTouchUp(kFinger, *point);
        ctx->step();
        return true;
    }

    KeyValueStore& prefs() const { return ctx->prefs(); }
    // The stored value, or nothing when the key is absent.
    std::optional<int> stored(const std::string& key) const {
        if (!prefs().hasKey(key)) return std::nullopt;
        return prefs().getInt(key, 0);
    }

    TempDir dataDir;
    std::unique_ptr<SceneTestContext> ctx;
    ServiceDoubles services;

private:
    static constexpr int kFinger = 3;

    void fresh() {
        SceneTestContext::Setup setup;
        setup.dataDir = dataDir.path();
        ctx = std::make_unique<SceneTestContext>(setup);
        services = ServiceDoubles::addTo(ctx->runtime());
    }
};

}  // namespace consent_test
