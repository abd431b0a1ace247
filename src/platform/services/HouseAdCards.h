#pragma once

#include "platform/core/Assets.h"
#include "platform/services/HouseAds.h"

#include <filesystem>
#include <vector>

// What the house ads advertise, as content: {"cards": [{"headline": "...", "line": "...",
// "color": "#rrggbb" or "#rrggbbaa"}, ...]}. A file that is missing gives no cards (a plain card is shown);
// one that cannot be read is one error line naming it, and gives no cards either.
std::vector<HouseAdCard> loadHouseAdCards(const Assets& assets, const std::filesystem::path& file);
