/*
 * Reads the house-ad cards from a JSON list and checks them one by one. A list that cannot be used
 * gives an empty result, while a bad card costs only itself, so the good ones keep their order.
 */
#include "platform/services/HouseAdCards.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/services/ContentList.h"

namespace {

// Writes the colour only on success, so a card without a valid one keeps its default.
bool readColor(const nlohmann::json& j, Color& out) {
    const std::optional<Color> color =
        j.is_string() ? fields_detail::hexColor(j.get<std::string>()) : std::nullopt;
    if (color) out = *color;
    return color.has_value();
}

}  // namespace

std::vector<HouseAdCard> loadHouseAdCards(const Assets& assets, const std::filesystem::path& file) {
    const std::optional<nlohmann::json> cards =
        readContentList(assets, file, "cards", "the house ads show a plain card");
    if (!cards) return {};
    const std::string shown = assets.displayPath(file);
    std::vector<HouseAdCard> out;
    for (std::size_t i = 0; i < cards->size(); ++i) {
        const nlohmann::json& c = (*cards)[i];
        HouseAdCard card;
        // The order matters: the object test guards the lookups, and each key is known to exist
        // before it is indexed, which a const JSON object requires. The colour is stored into the
        // card as part of this test.
        const bool good = c.is_object() && c.contains("headline") && c["headline"].is_string() &&
                          (!c.contains("line") || c["line"].is_string()) &&
                          (!c.contains("color") || readColor(c["color"], card.color));
        if (!good) {
            // The index is the position in the file counted from 0, with left-out cards included.
            Log::error(
                "{}: card {} needs a text \"headline\", an optional text \"line\" and an optional "
                "\"color\" \"#rrggbb\"; it is left out",
                shown, i);
            continue;
        }
        card.headline = c["headline"].get<std::string>();
        if (c.contains("line")) card.line = c["line"].get<std::string>();
        out.push_back(std::move(card));
    }
    return out;
}
