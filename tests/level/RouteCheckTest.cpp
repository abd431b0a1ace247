#include "SceneData.h"

#include "level/LevelTable.h"
#include "level/RoadRoute.h"
#include "platform/core/Assets.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// How a level's clock and battery run (the gameplay screen's rules), and the rider we plan for.
constexpr float kRidingSpeed = 12;               // m/s, an average through town with turns and traffic
constexpr float kDrainPerSecond = 0.0003f * 50;  // of the bar, per second of running clock
constexpr float kChargePerSecond = 0.004f * 60;  // of the bar, per second at 60 frames a second
constexpr float kRepairStand = 2;                // s of running clock before the repair scene starts
constexpr float kFirstTimedLevel = 3;            // the countdown runs from this level index on
// Planning margins: the rider needs at most this share of the time or charge (room to make mistakes)
// and at least that share (so the limit matters).
constexpr float kMostUsed = 0.85f, kLeastUsed = 0.4f;
// A charger or garage "on the way" adds at most this much to the ride straight to the spot.
constexpr float kMostDetour = 1.35f;
// The way the arrows show is at most this much longer than the shortest one.
constexpr float kLongestShownWay = 1.05f;
constexpr float kGoalReach = 14;  // m from a goal's volume to the nearest waypoint
constexpr float kSpawnReach = 9;  // m from a spawn point to the nearest waypoint

struct Goal {
    const char* what;
    Vec3 at;
};

// The centre of an object's trigger box.
Vec3 volumeCentre(const SceneData::Object& o) {
    Vec3 c(0);
    if (const json* box = o.component("BoxCollider"); box && box->contains("center"))
        c = Vec3((*box)["center"][0], (*box)["center"][1], (*box)["center"][2]);
    return Vec3(o.world * Vec4(c, 1));
}

bool insideZone(const SceneData::Object& zone, const Vec3& p) {
    // The zone's box is a unit cube standing on its origin, scaled by the object.
    const Vec3 local = Vec3(glm::inverse(zone.world) * Vec4(p, 1));
    return std::abs(local.x) <= 0.5f && std::abs(local.z) <= 0.5f;
}

class CityRoutes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path assets = VANTREL_ASSETS_DIR;
        if (!fs::exists(assets / "city" / "City.json")) return;  // the test says so and skips
        scene_ = new SceneData(SceneData::read(assets / "scenes" / "SmallCity.json", assets / "templates"));
        std::vector<NetworkPoint> network;
        for (const SceneData::Object& o : scene_->objects()) {
            auto id = [&](const json& c, const char* field) -> std::string {
                if (!c.contains(field) || !c[field].is_string()) return "";
                const SceneData::Object* target = scene_->resolve(c[field].get<std::string>(), o.id);
                return target ? target->id : c[field].get<std::string>().substr(1);
            };
            if (const json* node = o.component("Node")) {
                NetworkPoint p{o.id, o.position()};
                p.previousNode = id(*node, "previousNode");
                p.nextNode = id(*node, "nextNode");
                network.push_back(p);
            } else if (const json* ways = o.component("WaysControl")) {
                NetworkPoint p{o.id, o.position()};
                p.junction = true;
                p.ways = ways->value("ways", 1);
                for (const char* way : {"way1", "way2", "way3", "way4"}) p.exits.push_back(id(*ways, way));
                network.push_back(p);
            }
        }
        std::vector<std::string> problems;
        graph_ = new RoadGraph(buildRoadGraph(network, problems));
        // A broken network usually breaks everywhere: the count and the first few say enough.
        if (!problems.empty()) {
            std::string shown;
            for (std::size_t i = 0; i < problems.size() && i < 5; ++i) shown += "\n  " + problems[i];
            ADD_FAILURE() << problems.size() << " broken links in the road network, first:" << shown;
        }
    }
    static void TearDownTestSuite() {
        delete scene_;
        delete graph_;
    }

    static const SceneData::Object* withComponent(const std::string& type) {
        for (const SceneData::Object& o : scene_->objects())
            if (o.component(type)) return &o;
        return nullptr;
    }
    static const SceneData::Object* entry(const SceneData::Object& holder, const char* type,
                                          const char* field, int index) {
        const json& list = (*holder.component(type))[field];
        if (!list.is_array() || index >= static_cast<int>(list.size())) return nullptr;
        return scene_->resolve(list[static_cast<std::size_t>(index)].get<std::string>(), holder.id);
    }

    static SceneData* scene_;
    static RoadGraph* graph_;
};

SceneData* CityRoutes::scene_ = nullptr;
RoadGraph* CityRoutes::graph_ = nullptr;

TEST_F(CityRoutes, EveryLevelsGoalsAreReachedOnTheRoadsWithinItsTimeAndCharge) {
    if (!scene_)
        GTEST_SKIP() << "no assets/city/City.json in the content folder: the city is not there to ride";
    ASSERT_GT(graph_->size(), 100u) << "the city's road network";
    std::string error;
    const std::optional<LevelTable> table = LevelTable::load(Assets(VANTREL_ASSETS_DIR), error);
    ASSERT_TRUE(table) << error;
    const SceneData::Object* controller = withComponent("BikeController");
    const SceneData::Object* manager = withComponent("LevelsManager");
    ASSERT_TRUE(controller && manager);

    for (const LevelSetup& level : table->levels()) {
        SCOPED_TRACE("level index " + std::to_string(level.index));
        const SceneData::Object* spawn =
            entry(*controller, "BikeController", "PlayerSpawnPoints", level.index);
        const SceneData::Object* group = entry(*manager, "LevelsManager", "level", level.index);
        ASSERT_TRUE(spawn && group);

        std::vector<const SceneData::Object*> chargers, garages, spots, arrows, zones;
        for (const SceneData::Object* o : scene_->descendants(group->id)) {
            if (o->templateName == "ChargingPoint") chargers.push_back(o);
            if (o->templateName == "Garage") garages.push_back(o);
            if (o->templateName == "ParkingSpot") spots.push_back(o);
            if (o->templateName == "DestinationArrow") arrows.push_back(o);
            if (o->templateName == "NoTouchZone") zones.push_back(o);
        }
        EXPECT_EQ(chargers.size(), level.needsCharger() ? 1u : 0u);
        EXPECT_EQ(garages.size(), level.needsGarage() ? 1u : 0u);
        EXPECT_EQ(spots.size(), level.hasParkingSpot() ? 1u : 0u);
        auto blocked = [&](int p) {
            for (const SceneData::Object* z : zones)
                if (insideZone(*z, graph_->position(p))) return true;
            return false;
        };
        const Vec3 start = spawn->position();
        const int first = graph_->nearest(start, [&](int p) { return !blocked(p); });
        ASSERT_GE(first, 0);
        EXPECT_LT(glm::length(Vec2(graph_->position(first).x - start.x, graph_->position(first).z - start.z)),
                  kSpawnReach)
            << "the spawn point stands on a road";
        if (!level.hasParkingSpot()) continue;

        std::vector<Goal> goals;
        if (level.needsCharger() && !chargers.empty())
            goals.push_back({"charger", volumeCentre(*chargers[0])});
        if (level.needsGarage() && !garages.empty()) goals.push_back({"garage", volumeCentre(*garages[0])});
        ASSERT_FALSE(spots.empty());
        goals.push_back({"parking spot", volumeCentre(*spots[0])});

        // Each leg follows its arrows in order ("arrow<level>_<leg>_<n>"): that way must be legal on the
        // roads and about as short as the shortest one, which it is checked against too.
        std::map<int, std::map<int, const SceneData::Object*>> arrowsOfLeg;
        for (const SceneData::Object* a : arrows) {
            int l = 0, leg = 0, n = 0;
            ASSERT_EQ(std::sscanf(a->id.c_str(), "arrow%d_%d_%d", &l, &leg, &n), 3) << a->id;
            arrowsOfLeg[leg][n] = a;
        }
        auto usable = [&](int p) { return !blocked(p); };
        std::vector<RoadRoute> legs;
        std::vector<float> lengths;
        Vec3 from = start;
        int fromPoint = first;
        for (std::size_t g = 0; g < goals.size(); ++g) {
            const Goal& goal = goals[g];
            const int to = graph_->nearest(goal.at, usable);
            ASSERT_GE(to, 0);
            const Vec3 reach = graph_->position(to);
            EXPECT_LT(glm::length(Vec2(reach.x - goal.at.x, reach.z - goal.at.z)), kGoalReach)
                << "the " << goal.what << " stands by a road";
            const std::optional<RoadRoute> shortest = findRoute(*graph_, fromPoint, to, blocked);
            ASSERT_TRUE(shortest) << "no way on the roads to the " << goal.what;
            RoadRoute shown{{fromPoint}, 0};
            std::vector<int> stops;
            for (const auto& [n, arrow] : arrowsOfLeg[static_cast<int>(g)])
                stops.push_back(graph_->nearest(arrow->position(), usable));
            stops.push_back(to);
            for (int stop : stops) {
                const std::optional<RoadRoute> part = findRoute(*graph_, shown.points.back(), stop, blocked);
                ASSERT_TRUE(part) << "no way on the roads past the arrows to the " << goal.what;
                shown.points.insert(shown.points.end(), part->points.begin() + 1, part->points.end());
                shown.length += part->length;
            }
            EXPECT_LE(shown.length, kLongestShownWay * shortest->length + 1)
                << "the arrows to the " << goal.what << " show a short way";
            legs.push_back(shown);
            lengths.push_back(shown.length + glm::length(graph_->position(fromPoint) - from) +
                              glm::length(reach - goal.at));
            from = goal.at;
            fromPoint = to;
        }

        // The spawn faces the way the route leaves.
        const RoadRoute& opening = legs.front();
        ASSERT_GE(opening.points.size(), 2u);
        const Vec3 lead = graph_->position(opening.points[1]) - graph_->position(opening.points[0]);
        EXPECT_GT(glm::dot(glm::normalize(Vec2(lead.x, lead.z)), spawn->heading()), 0.7f)
            << "the bike starts facing its route";

        // Riding time, clock and charge, leg by leg.
        float battery = level.startBattery, clock = 0, total = 0;
        std::string report;
        for (std::size_t i = 0; i < goals.size(); ++i) {
            const float ride = lengths[i] / kRidingSpeed;
            const float used = ride * kDrainPerSecond;
            EXPECT_LE(used, kMostUsed * battery) << "the charge lasts to the " << goals[i].what;
            // The charge bites where the bar has not just been filled.
            if (i == 0) {
                EXPECT_GE(used, kLeastUsed * battery) << "the starting charge matters";
            }
            battery -= used;
            clock += ride;
            total += lengths[i];
            report += fmt::format("{}{} {:.0f} m", i ? ", " : "", goals[i].what, lengths[i]);
            if (i + 1 < goals.size()) {
                clock += level.needsCharger() ? (1 - battery) / (kChargePerSecond - kDrainPerSecond)
                                              : kRepairStand;
                battery = 1;
            }
        }
        std::printf("level %d: %s; %.0f m, %.1f s at %.0f m/s, clock %.1f s%s, battery %.2f at the start\n",
                    level.index, report.c_str(), total, total / kRidingSpeed, kRidingSpeed, clock,
                    level.timeLimit ? fmt::format(" of {:.0f} s", *level.timeLimit).c_str() : "",
                    level.startBattery);
        if (level.index >= kFirstTimedLevel && level.timeLimit) {
            EXPECT_LE(clock, kMostUsed * *level.timeLimit) << "room in the time limit";
            EXPECT_GE(clock, kLeastUsed * *level.timeLimit) << "the time limit matters";
        }
        if (goals.size() > 1) {
            const int service = graph_->nearest(goals[0].at, usable),
                      end = graph_->nearest(goals.back().at, usable);
            const std::optional<RoadRoute> direct = findRoute(*graph_, first, end, blocked);
            const std::optional<RoadRoute> to = findRoute(*graph_, first, service, blocked);
            const std::optional<RoadRoute> on = findRoute(*graph_, service, end, blocked);
            ASSERT_TRUE(direct && to && on);
            EXPECT_LE(to->length + on->length, kMostDetour * direct->length)
                << "the " << goals[0].what << " lies on the way to the parking spot";
        }

        // Every arrow floats over the route and points along it.
        for (const SceneData::Object* arrow : arrows) {
            float best = -1;
            for (const RoadRoute& leg : legs)
                for (std::size_t k = 0; k + 1 < leg.points.size(); ++k) {
                    const Vec3 a = graph_->position(leg.points[k]), b = graph_->position(leg.points[k + 1]);
                    const Vec2 ab(b.x - a.x, b.z - a.z),
                        ap(arrow->position().x - a.x, arrow->position().z - a.z);
                    const float len = glm::length(ab);
                    if (len < 0.01f) continue;
                    const float t = std::clamp(glm::dot(ap, ab) / (len * len), 0.0f, 1.0f);
                    if (glm::length(ap - ab * t) > 12) continue;
                    best = std::max(best, glm::dot(ab / len, arrow->heading()));
                }
            EXPECT_GT(best, 0.7f) << "arrow " << arrow->id << " points along the route";
        }
        EXPECT_GE(arrows.size(), 3u) << "arrows show the way";
    }
}

}  // namespace
