#pragma once

#include <nlohmann/json.hpp>

class Scene;

// The game-wide state and what the gameplay screen shows, as one JSON object:
// {"Constant": {every field}, "TimeLeft": s, "battery": fill, "timerText": "mm:ss",
//  "shownPanels": [object names]}. Without a gameplay screen the screen's entries are null.
nlohmann::json stateDump(const Scene& scene);
