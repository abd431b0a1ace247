#pragma once

#include "platform/core/Assets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

// The gameplay scene file as written.
inline nlohmann::json gameplaySceneDocument() {
    return Assets(VANTREL_ASSETS_DIR)
        .readJson(std::filesystem::path(VANTREL_ASSETS_DIR) / "scenes" / "SmallCity.json");
}

// The gameplay scene with a flat ground in place of the city: its level wiring (groups, bikes, spawn
// points, camera, HUD, panels, volumes) loads and runs on its own, and quickly.
inline nlohmann::json gameplaySceneWithoutCity() {
    using json = nlohmann::json;
    json doc = gameplaySceneDocument();
    json& includes = doc["include"];
    includes.erase(std::remove(includes.begin(), includes.end(), json("../city/City.json")), includes.end());
    doc["objects"].push_back({{"id", "testGround"},
                              {"tag", "street"},
                              {"layer", "Ground"},
                              {"position", {0, -0.5, 0}},
                              {"components", {{{"type", "BoxCollider"}, {"size", {800, 1, 800}}}}}});
    return doc;
}
