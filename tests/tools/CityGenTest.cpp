/*
 * Tests the city generator in two ways: by running the program into temporary folders, for
 * repeatable output and argument checking, and by reading the checked-in city for its structure.
 * City parses City.json once, indexes the objects by id and collects paths and junctions by name
 * prefix; the tests then follow the id links between them and load the models the scene names.
 * Nothing here compares a fresh run with the checked-in files, so a change to the generator
 * reaches the structure tests only after the city is generated again.
 */
#include "platform/model/GltfModel.h"
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const fs::path kAssets = VANTREL_ASSETS_DIR;

std::string bytesOf(const fs::path& file) {
    // Binary mode stops platforms that translate line ends from changing the bytes.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every file under `dir`, relative path to bytes.
std::map<std::string, std::string> filesUnder(const fs::path& dir) {
    // Keys are relative paths, so two runs into different folders can be compared name by name,
    // whatever order the directories are listed in.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = bytesOf(e.path());
    return out;
}

// The arguments go to the command line as they are, so callers quote their own paths.
CommandResult generate(const std::string& args) { return runCommand("'" VANTREL_CITYGEN "' " + args); }

// The checked-in city, with every object by id.
struct City {
    // `doc` owns the whole tree and every pointer below leads into it. The document must not
    // change after the constructor, and a copied City would still point into the document of the
    // first.
    Json doc;
    std::map<std::string, const Json*> byId;
    std::vector<const Json*> paths, junctions, all;

    City() {
        std::ifstream in(kAssets / "city" / "City.json");
        doc = Json::parse(in);
        for (const Json& o : doc["objects"]) visit(o);
        for (const Json* o : all) {
            const std::string name = o->value("name", "");
            // rfind with position 0 can match only at the start, so this is a prefix test.
            if (name.rfind("Path-", 0) == 0) paths.push_back(o);
            if (name.rfind("Way-", 0) == 0) junctions.push_back(o);
        }
    }
    // Walks depth first and lists a parent before its children. If an id occurs twice, the later
    // object replaces the earlier one in byId.
    void visit(const Json& o) {
        all.push_back(&o);
        if (o.contains("id")) byId[o["id"].get<std::string>()] = &o;
        if (o.contains("children"))
            for (const Json& c : o["children"]) visit(c);
    }
    // Gives the first component of the type, or null when there is none.
    static const Json* component(const Json& o, const std::string& type) {
        if (!o.contains("components")) return nullptr;
        for (const Json& c : o["components"])
            if (c["type"] == type) return &c;
        return nullptr;
    }
    // Reads the numbers as written, without applying the transform of any parent.
    static Vec3 position(const Json& o) {
        const Json& p = o["position"];
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
};

const City& city() {
    // Built on first use and then shared, so the file is parsed once per process and tests that
    // only run the generator never parse it.
    static const City c;
    return c;
}

// The junction a path end links to ("#junction_a_b" without the mark), or empty.
std::string endLink(const Json& waypoint, const char* field) {
    const Json* node = City::component(waypoint, "Node");
    return node && node->contains(field) ? (*node)[field].get<std::string>().substr(1) : "";
}

}  // namespace

TEST(CityGen, SameSeedGivesTheSameBytesAndAnotherSeedAnotherCity) {
    TempDir a, b, c;
    ASSERT_EQ(generate("--seed 1 --out '" + a.path().string() + "'").exitCode, 0);
    ASSERT_EQ(generate("--seed 1 --out '" + b.path().string() + "'").exitCode, 0);
    ASSERT_EQ(generate("--seed 2 --out '" + c.path().string() + "'").exitCode, 0);
    const auto first = filesUnder(a.path()), again = filesUnder(b.path()), other = filesUnder(c.path());
    ASSERT_TRUE(first.count("City.json"));
    ASSERT_TRUE(first.count("Walk.glb"));
    ASSERT_TRUE(first.count("meshes/block_2_2.glb"));
    // Equal counts, plus finding each name of the first run in the second, mean that both runs
    // wrote the same set of files.
    EXPECT_EQ(first.size(), again.size());
    for (const auto& [name, bytes] : first) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(again.count(name));
        EXPECT_TRUE(bytes == again.at(name));
    }
    ASSERT_TRUE(other.count("meshes/block_2_2.glb"));
    // One block stands for the content that depends on the seed. The presence check above comes
    // first because at() throws on a missing name.
    EXPECT_FALSE(first.at("meshes/block_2_2.glb") == other.at("meshes/block_2_2.glb"));
    // The street grid and its network do not depend on the seed.
    EXPECT_TRUE(first.at("meshes/roads_ne.glb") == other.at("meshes/roads_ne.glb"));
}

TEST(CityGen, ABadCommandLineIsRefused) {
    TempDir dir;
    // The folder does not exist yet, so finding it afterwards would show that the program wrote
    // something before it had checked its arguments.
    const std::string out = (dir.path() / "x").string();
    // "@" stands for the output folder.
    for (const char* pattern : {"--seed 1", "--out @", "--seed -3 --out @", "--seed 1x --out @",
                                "--seed 1 --out @ --extra", "--seed --out @"}) {
        std::string args;
        // "--seed 1x --out @" becomes the same text with the folder's path in single quotes, which
        // keeps a path with spaces in one argument.
        for (const char* p = pattern; *p; ++p) {
            if (*p == '@')
                args.append("'").append(out).append("'");
            else
                args.push_back(*p);
        }
        SCOPED_TRACE(args);
        EXPECT_EQ(generate(args).exitCode, 2);
        EXPECT_FALSE(fs::exists(dir.path() / "x"));
    }
}

TEST(CityGen, JunctionsSitOnTheGridWithLightsWhereAnAvenueCrosses) {
    const City& c = city();
    EXPECT_EQ(c.junctions.size(), 49u);
    struct Probe {
        const char* id;
        float x, z;
        bool lit;
    };
    const Probe probes[] = {
        {"junction_0_0", -300, -300, true}, {"junction_3_3", 0, 0, true},
        {"junction_6_2", 300, -100, true},  {"junction_1_5", -200, 200, false},
        {"junction_4_1", 100, -200, false}, {"junction_2_3", -100, 0, true},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.id);
        ASSERT_TRUE(c.byId.count(p.id));
        const Json& j = *c.byId.at(p.id);
        const Vec3 at = City::position(j);
        EXPECT_FLOAT_EQ(at.x, p.x);
        EXPECT_FLOAT_EQ(at.z, p.z);
        const Json* ways = City::component(j, "WaysControl");
        ASSERT_TRUE(ways);
        EXPECT_EQ((*ways)["TCActive"].get<bool>(), p.lit);
        int signals = 0;
        // Signals are counted among the direct children only. An unlit junction may have no
        // children at all.
        if (j.contains("children"))
            for (const Json& s : j["children"]) signals += City::component(s, "TrafficLight") ? 1 : 0;
        if (p.lit) {
            EXPECT_EQ((*ways)["TrafficTime"], 12);
            EXPECT_EQ((*ways)["TrafficWays"], 2);
            EXPECT_GE(signals, 2);
        } else {
            EXPECT_EQ(signals, 0);
        }
    }
}

TEST(CityGen, RoadsHaveTheirKindWidthAndDirection) {
    const City& c = city();
    // Seven lines each way with six segments between their junctions make 14 * 6 = 84.
    EXPECT_EQ(c.paths.size(), 84u);
    struct Probe {
        bool xLine;  // x = line, driving along z
        float line;
        float width;
        int direction;  // +1 towards larger coordinates, 0 both ways
    };
    const Probe probes[] = {
        {true, -300, 3.5f, 0},   {true, 0, 3.5f, 0},    {false, 300, 3.5f, 0},  {true, -200, 3.0f, 1},
        {true, -100, 3.0f, -1},  {true, 100, 3.0f, 1},  {true, 200, 3.0f, -1},  {false, -200, 3.0f, 1},
        {false, -100, 3.0f, -1}, {false, 100, 3.0f, 1}, {false, 200, 3.0f, -1},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(p.xLine ? "x = " : "z = ") + std::to_string(p.line));
        int found = 0;
        for (const Json* path : c.paths) {
            const Json& w = (*path)["children"];
            const Vec3 first = City::position(w.front()), last = City::position(w.back());
            // The coordinate that stays constant along a street of this direction. Both ends have
            // to match the line, which leaves out the streets that run across it.
            const float across = p.xLine ? first.x : first.z;
            if (std::abs(across - p.line) > 0.01f || std::abs((p.xLine ? last.x : last.z) - p.line) > 0.01f)
                continue;
            ++found;
            for (const Json& wp : w)
                EXPECT_FLOAT_EQ((*City::component(wp, "Node"))["widthDistance"].get<float>(), p.width);
            // Waypoints are in driving order, so the sign gives the direction: on x = -200, going
            // from z = -290 to -210 gives +80. On x = -100 the run is negative, and multiplying by
            // direction -1 makes it positive again.
            const float run = p.xLine ? last.z - first.z : last.x - first.x;
            // A two-way street can be laid out either way round, so its order is not checked.
            if (p.direction != 0) {
                EXPECT_GT(run * static_cast<float>(p.direction), 0);
            }
        }
        // Also keeps a probe that matches no path from passing without a single check.
        EXPECT_EQ(found, 6);
    }
}

TEST(CityGen, WaypointsAreSpacedAndLinkedToTheJunctionsAtBothEnds) {
    const City& c = city();
    for (const Json* path : c.paths) {
        SCOPED_TRACE((*path)["name"].get<std::string>());
        ASSERT_TRUE(City::component(*path, "VehiclePath"));
        const Json& w = (*path)["children"];
        ASSERT_GE(w.size(), 2u);
        for (std::size_t n = 0; n < w.size(); ++n) {
            // Names count from 1 in driving order, and the exit test relies on "1" being the start
            // of a path.
            EXPECT_EQ(w[n]["name"], std::to_string(n + 1));
            EXPECT_EQ(w[n]["layer"], 11);
            const Json* sphere = City::component(w[n], "SphereCollider");
            ASSERT_TRUE(sphere);
            EXPECT_TRUE((*sphere)["isTrigger"].get<bool>());
            EXPECT_FLOAT_EQ((*sphere)["radius"].get<float>(), 1.5f);
            if (n == 0) continue;
            const float d = glm::length(City::position(w[n]) - City::position(w[n - 1]));
            // The ends keep 10 clear of both junctions, so 80 remain of a 100 block, and this
            // range allows six to eight gaps.
            EXPECT_GE(d, 10.0f);
            EXPECT_LE(d, 15.0f);
        }
        const std::string before = endLink(w.front(), "previousNode"), after = endLink(w.back(), "nextNode");
        ASSERT_TRUE(c.byId.count(before));
        ASSERT_TRUE(c.byId.count(after));
        // Cars stop short of the crossing: the end waypoints keep clear of the junction centre.
        EXPECT_NEAR(
            glm::length(City::position(w.front()) - City::position(*c.byId.at(before)) - Vec3(0, 0.5f, 0)),
            10, 0.01);
        // Waypoints lie 0.5 above the junction. Left in, that height would make the distance
        // sqrt(100.25), about 10.012, which is outside the tolerance.
        EXPECT_NEAR(
            glm::length(City::position(w.back()) - City::position(*c.byId.at(after)) - Vec3(0, 0.5f, 0)), 10,
            0.01);
    }
}

TEST(CityGen, EveryJunctionExitIsAPathEndAndOneLeadsOut) {
    const City& c = city();
    for (const Json* j : c.junctions) {
        const std::string id = (*j)["id"];
        SCOPED_TRACE(id);
        const Json& ways = *City::component(*j, "WaysControl");
        // `ways` counts the exits a car may take, not the slots that are filled.
        const int drivable = ways["ways"];
        EXPECT_GE(drivable, 1);
        int exits = 0, xMask = 0, zMask = 0;
        for (int k = 1; k <= 4; ++k) {
            const std::string slot = "way" + std::to_string(k);
            if (!ways.contains(slot)) continue;
            ++exits;
            // With way1, way2 and way4 filled, k would be 4 but exits only 3, so a gap fails here.
            EXPECT_EQ(k, exits) << "exits fill the slots from way1";
            const std::string wp = ways[slot].get<std::string>().substr(1);
            ASSERT_TRUE(c.byId.count(wp)) << wp;
            const Json& w = *c.byId.at(wp);
            // A path that starts at this junction touches it with waypoint "1" and its
            // previousNode. A path that ends here does so with its last waypoint and nextNode.
            const bool first = w["name"] == "1";
            EXPECT_EQ(endLink(w, first ? "previousNode" : "nextNode"), id);
            const bool twoWay =
                std::abs((*City::component(w, "Node"))["widthDistance"].get<float>() - 3.5f) < 0.01f;
            EXPECT_EQ(ways[slot + "Mode"], twoWay ? 1 : 0);
            // A car may take the first `ways` exits; the others are one-way ends that only lead in.
            EXPECT_EQ(k <= drivable, first || twoWay);
            // Each exit sets bit k - 1 in the mask of its street; those straight along z have no x
            // offset and go to xMask. If way1 and way3 lie that way, xMask is 1 + 4 = 5, and way2
            // and way4 make zMask 2 + 8 = 10.
            const Vec3 d = City::position(w) - City::position(*j);
            (std::abs(d.x) < 0.01f ? xMask : zMask) |= 1 << (k - 1);
        }
        // A corner of the grid still joins two streets.
        EXPECT_GE(exits, 2);
        if (ways["TCActive"].get<bool>()) {
            // The lights have to group the exits by street, so that the two ends of one street
            // share an entry.
            EXPECT_EQ(ways["trafficNumbers"], Json::array({xMask, zMask, 0}));
        }
    }
}

TEST(CityGen, CollidersCarryTheGroundTagsAndLayers) {
    const City& c = city();
    const std::map<std::string, int> layerOfTag = {
        {"street", 10}, {"sidewalk", 10}, {"grass", 10}, {"Building", 9}};
    std::map<std::string, int> collidersByTag;
    int lamps = 0;
    for (const Json* o : c.all) {
        // Lights are counted before the collider filter, since an object with a light need not
        // have a collider.
        if (const Json* light = City::component(*o, "Light")) {
            ++lamps;
            EXPECT_EQ((*light)["kind"], "Point");
        }
        if (!City::component(*o, "MeshCollider")) continue;
        const std::string tag = o->value("tag", "");
        SCOPED_TRACE((*o)["id"].get<std::string>());
        if ((*o)["name"] == "Furniture" || (*o)["name"] == "TrafficLight") {
            // Solid, but no ground the bikes read, and kept out of the camera's line-of-sight mask.
            EXPECT_EQ(tag, "");
            EXPECT_EQ(o->value("layer", 0), 0);
            // Untagged colliders are counted under the object's name, in the same map as the tags.
            ++collidersByTag[(*o)["name"].get<std::string>()];
            continue;
        }
        ASSERT_TRUE(layerOfTag.count(tag)) << tag;
        EXPECT_EQ((*o)["layer"], layerOfTag.at(tag));
        ++collidersByTag[tag];
    }
    // One collider per road district and one per block and kind, never one per building.
    EXPECT_EQ(collidersByTag["street"], 4);
    // The seven lines each way enclose 6 * 6 = 36 blocks.
    EXPECT_EQ(collidersByTag["sidewalk"], 36 + 4);
    EXPECT_EQ(collidersByTag["grass"], 2);
    EXPECT_EQ(collidersByTag["Building"], 33 + 1 + 2 + 4);
    EXPECT_EQ(collidersByTag["Furniture"], 36 + 4);
    EXPECT_GT(collidersByTag["TrafficLight"], 100);
    EXPECT_GT(lamps, 300);
    EXPECT_LT(c.all.size(), 5000u);
}

TEST(CityGen, EveryModelAndMeshTheSceneNamesIsInTheFiles) {
    const City& c = city();
    // Many objects name the same file, so each model is loaded once and kept here. That also keeps
    // the meshes pointed to below alive.
    std::map<std::string, std::shared_ptr<const GltfModel>> models;
    std::set<std::string> used;
    for (const Json* o : c.all) {
        if (!o->contains("components")) continue;
        for (const Json& comp : (*o)["components"]) {
            if (comp["type"] != "MeshRenderer" && comp["type"] != "MeshCollider") continue;
            const std::string model = comp["model"], mesh = comp["modelMesh"];
            SCOPED_TRACE(model + " " + mesh);
            if (!models.count(model)) {
                std::string error;
                models[model] = GltfModel::load(kAssets / model, error);
                ASSERT_TRUE(models[model]) << error;
            }
            const GltfMesh* found = models[model]->findMesh(mesh);
            ASSERT_TRUE(found);
            ASSERT_FALSE(found->primitives.empty());
            // A renderer may draw the whole mesh with its first material: the others must glow alike,
            // and with several materials the colours must be in the vertices.
            const auto& materials = models[model]->materials;
            // at() checks its range: a material of -1 casts to a huge index and throws instead of
            // reading outside the list.
            const GltfMaterial& first =
                materials.at(static_cast<std::size_t>(found->primitives.front().material));
            for (const GltfPrimitive& p : found->primitives) {
                EXPECT_FALSE(p.indices.empty());
                ASSERT_GE(p.material, 0);
                const GltfMaterial& m = materials.at(static_cast<std::size_t>(p.material));
                EXPECT_FALSE(m.name.empty());
                EXPECT_EQ(m.emissive, first.emissive) << m.name;
                EXPECT_EQ(m.nightEmissive, first.nightEmissive) << m.name;
                if (found->primitives.size() > 1) {
                    EXPECT_EQ(p.colors.size(), p.positions.size()) << m.name;
                    // The base colour multiplies the vertex colours, so only white leaves them as
                    // they are.
                    EXPECT_EQ(m.baseColor, Color::white()) << m.name;
                }
            }
            // Windows and lamp heads light up at night.
            const bool glows = mesh == "Windows" || mesh == "OfficeWindows" || mesh == "LampHeads";
            // An implication: the three meshes named above must glow at night, and for all others
            // the check passes.
            EXPECT_TRUE(!glows || first.nightEmissive);
            used.insert(model);
        }
    }
    // No file under meshes/ that the scene does not use.
    for (const auto& e : fs::directory_iterator(kAssets / "city" / "meshes"))
        EXPECT_TRUE(used.count("city/meshes/" + e.path().filename().string())) << e.path().filename();
}

TEST(CityGen, TheWalkingSurfaceLiesOnSidewalkTopsAndCrossings) {
    std::string error;
    const auto walk = GltfModel::load(kAssets / "city" / "Walk.glb", error);
    ASSERT_TRUE(walk) << error;
    struct Expect {
        const char* mesh;
        float y;
        std::size_t minTriangles;
    };
    // The minimum is 288 triangles for Walk, eight for each of the 36 blocks, and 300 for
    // Crossings, two for each of 150 quads.
    for (const Expect& e : {Expect{"Walk", 0.15f, 36 * 8}, Expect{"Crossings", 0.0f, 150 * 2}}) {
        SCOPED_TRACE(e.mesh);
        const GltfMesh* m = walk->findMesh(e.mesh);
        ASSERT_TRUE(m);
        std::size_t triangles = 0;
        for (const GltfPrimitive& p : m->primitives) {
            triangles += p.indices.size() / 3;
            for (const Vec3& v : p.positions) {
                // A fatal check stops at the first stray vertex instead of reporting one failure
                // for each.
                ASSERT_FLOAT_EQ(v.y, e.y);
                // Inside the wall.
                ASSERT_LE(std::abs(v.x), 345.0f);
                ASSERT_LE(std::abs(v.z), 345.0f);
            }
            // The side of a kerb would have a normal with y = 0 and fail here.
            for (const Vec3& n : p.normals) ASSERT_GT(n.y, 0.99f);  // top faces only
        }
        EXPECT_GE(triangles, e.minTriangles);
    }
}
