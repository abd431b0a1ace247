#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class Assets;

// What one level index sets up: its objective, the battery it starts with and its time limit.
struct LevelSetup {
    enum class Objective { Park, ChargeThenPark, RepairThenPark, FreeRide };

    int index = 0;
    Objective objective = Objective::Park;
    float startBattery = 1;          // fill of the battery bar at the start, 0..1
    std::optional<float> timeLimit;  // seconds; none for the free ride, which keeps the limit it had

    bool needsCharger() const { return objective == Objective::ChargeThenPark; }
    bool needsGarage() const { return objective == Objective::RepairThenPark; }
    bool hasParkingSpot() const { return objective != Objective::FreeRide; }
};

// The level table of the content folder (levels.json): one entry per level index.
class LevelTable {
public:
    static constexpr const char* kFile = "levels.json";

    // Reads a table; on bad data returns nothing and sets `error` to one line naming the file, the
    // entry and the field.
    static std::optional<LevelTable> parse(const nlohmann::json& data, const std::string& file,
                                           std::string& error);
    static std::optional<LevelTable> load(const Assets& assets, std::string& error);

    // The entry of a level index, or null.
    const LevelSetup* find(int index) const;
    const std::vector<LevelSetup>& levels() const { return levels_; }

private:
    std::vector<LevelSetup> levels_;
};

// "park", "chargeThenPark", "repairThenPark", "freeRide".
const char* objectiveName(LevelSetup::Objective objective);
