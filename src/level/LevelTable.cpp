/*
 * Turns the JSON level list into a checked table or a one-line error. load reads the file and
 * hands it to parse, which has readEntry build one LevelSetup per array element. readEntry and
 * number report bad data by throwing BadEntry, and parse catches it and puts the file and the
 * array position in front of the text. The first fault ends the parse, so no partly filled table
 * is returned.
 */
#include "level/LevelTable.h"

#include "platform/core/Assets.h"
#include "platform/core/SceneError.h"

#include <array>
#include <cmath>
#include <set>

namespace {

using Objective = LevelSetup::Objective;
// readEntry recognises only the objectives listed here, so a new enum value needs an entry in this
// array as well as a case in objectiveName.
constexpr std::array<Objective, 4> kObjectives = {Objective::Park, Objective::ChargeThenPark,
                                                  Objective::RepairThenPark, Objective::FreeRide};
const std::set<std::string> kKeys = {"index", "objective", "startBattery", "timeLimit"};

struct BadEntry {
    std::string what;
};

// The key must already be known to exist: indexing a const JSON object with a missing key is
// undefined, so callers test contains first.
float number(const nlohmann::json& entry, const char* key) {
    const nlohmann::json& v = entry[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw BadEntry{std::string(key) + ": expected a number"};
    return v.get<float>();
}

LevelSetup readEntry(const nlohmann::json& entry) {
    if (!entry.is_object()) throw BadEntry{"expected an object"};
    // Unknown keys are refused, so a misspelt optional field such as timeLimit is reported instead
    // of being silently ignored.
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (!kKeys.count(it.key())) throw BadEntry{it.key() + ": unknown field"};
    LevelSetup s;
    // The range 0 to 1000 is tested on the 64-bit value, before the narrowing to int below could
    // change it.
    if (!entry.contains("index") || !entry["index"].is_number_integer() ||
        entry["index"].get<std::int64_t>() < 0 || entry["index"].get<std::int64_t>() > 1000)
        throw BadEntry{"index: expected a whole number from 0"};
    s.index = entry["index"].get<int>();
    if (!entry.contains("objective") || !entry["objective"].is_string())
        throw BadEntry{"objective: expected one of park, chargeThenPark, repairThenPark, freeRide"};
    const std::string name = entry["objective"].get<std::string>();
    bool known = false;
    for (Objective o : kObjectives)
        if (name == objectiveName(o)) s.objective = o, known = true;
    if (!known) throw BadEntry{"objective: unknown objective \"" + name + "\""};
    if (!entry.contains("startBattery")) throw BadEntry{"startBattery: missing"};
    s.startBattery = number(entry, "startBattery");
    // An empty bar fails the level on its first step, so a level starts with some charge.
    if (s.startBattery <= 0 || s.startBattery > 1)
        throw BadEntry{"startBattery: must be above 0 and at most 1"};
    if (entry.contains("timeLimit")) {
        s.timeLimit = number(entry, "timeLimit");
        if (*s.timeLimit <= 0) throw BadEntry{"timeLimit: must be above 0"};
    } else if (s.objective != Objective::FreeRide) {
        throw BadEntry{"timeLimit: missing"};
    }
    return s;
}

}  // namespace

const char* objectiveName(LevelSetup::Objective objective) {
    switch (objective) {
        case Objective::Park:
            return "park";
        case Objective::ChargeThenPark:
            return "chargeThenPark";
        case Objective::RepairThenPark:
            return "repairThenPark";
        case Objective::FreeRide:
            return "freeRide";
    }
    return "";
}

std::optional<LevelTable> LevelTable::parse(const nlohmann::json& data, const std::string& file,
                                            std::string& error) {
    if (!data.is_object() || !data.contains("levels") || !data["levels"].is_array()) {
        error = file + ": expected {\"levels\": [...]}";
        return std::nullopt;
    }
    LevelTable table;
    std::set<int> seen;
    const nlohmann::json& list = data["levels"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        try {
            LevelSetup s = readEntry(list[i]);
            if (!seen.insert(s.index).second)
                throw BadEntry{"index: " + std::to_string(s.index) + " comes twice"};
            table.levels_.push_back(s);
        } catch (const BadEntry& bad) {
            error = file + ": levels[" + std::to_string(i) + "]: " + bad.what;
            return std::nullopt;
        }
    }
    // The indices are distinct and not negative, so finding 0 to size - 1 proves there are no
    // gaps. With indices 0, 1 and 3 the size is 3, the loop tests 0, 1 and 2, and 2 is reported.
    // The order in the file does not matter.
    for (int index = 0; index < static_cast<int>(table.levels_.size()); ++index)
        if (!seen.count(index)) {
            error = file + ": no entry for level index " + std::to_string(index);
            return std::nullopt;
        }
    // Success leaves error untouched, so callers must judge by the returned optional.
    return table;
}

std::optional<LevelTable> LevelTable::load(const Assets& assets, std::string& error) {
    const std::filesystem::path path = assets.root() / kFile;
    try {
        return parse(assets.readJson(path), assets.displayPath(path), error);
    } catch (const SceneError& e) {
        error = e.what();
        return std::nullopt;
    }
}

// Searches by index value because entries keep their file order. The pointer refers into this
// table and must not outlive it.
const LevelSetup* LevelTable::find(int index) const {
    for (const LevelSetup& s : levels_)
        if (s.index == index) return &s;
    return nullptr;
}
