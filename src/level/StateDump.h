#pragma once

#include <nlohmann/json.hpp>

class Scene;

// The game-wide state and what the gameplay screen shows, as one JSON object:
// {"Constant": {every field}, "TimeLeft": s, "battery": fill, "timerText": "mm:ss",
//  "shownPanels": [object names],
//  "menu": {"coinsText": the coin bar, "bikeNumber": b, "bikesOwned": [as the bike page has it],
//           "levels": [{"open": unlocked and tappable, "stars": the star image shown, 0..3}]}}.
// Without a gameplay screen the screen's entries are null; outside the menu "menu" is null.
nlohmann::json stateDump(const Scene& scene);
