/*
 * Builds a city from a seed and writes it as City.json, a set of .glb files under meshes/ and
 * Walk.glb. The run checks the road network first, then goes through the road districts, the
 * blocks, the boundary bands and the shared signal meshes. Each of these steps writes its meshes
 * to one file, and all but the signals then append a scene object that refers to that file by the
 * same key. Two builders, walk_ and crossings_, are handed from step to step and saved last. The
 * first failure ends the run, leaving the files written so far in place.
 */
#include "CityWriter.h"

#include "Blocks.h"
#include "CityLayout.h"
#include "Furniture.h"
#include "GlbExport.h"
#include "RoadNetwork.h"
#include "Roads.h"
#include "SceneJson.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Names both the file sharedFurniture writes and the model path given to the network object, so
// the two cannot drift apart.
const std::string kFurnitureStem = "furniture";

// A row in the table below gives the mesh a collider. With a null tag the layer is not written
// either, so the 0 in the Furniture row has no effect.
struct Kind {
    const char* mesh;
    const char* tag;  // null: untagged, on the default layer
    int layer;
};
// The merged mesh kinds that are solid, with their tag and layer. Furniture (poles, benches, shelters,
// trees) stops a bike too, but is no ground to read and stays out of the camera's line-of-sight layer.
const Kind kKinds[] = {
    {"Sidewalk", "sidewalk", scene::kLayerGround},
    {"Buildings", "Building", scene::kLayerWall},
    {"Grass", "grass", scene::kLayerGround},
    {"Road", "street", scene::kLayerGround},
    {"Furniture", nullptr, 0},
};

// Matches the exact, case-sensitive builder name. Null means the mesh is drawn but gets no
// collider, tag or layer.
const Kind* kindOf(const std::string& mesh) {
    for (const Kind& k : kKinds)
        if (mesh == k.mesh) return &k;
    return nullptr;
}

// Group objects count too: a group with two childless children adds 3.
int countObjects(const Json& list) {
    int n = 0;
    for (const Json& o : list) {
        ++n;
        if (o.contains("children")) n += countObjects(o["children"]);
    }
    return n;
}

// One object per non-empty mesh of a block or district, under a group object.
Json groupObject(const std::string& key, const std::string& name,
                 const std::vector<const MeshBuilder*>& meshes) {
    // The key must equal the stem passed to writeMeshes, or the components point at a file that
    // does not exist.
    const std::string model = scene::modelPath(key);
    Json children = Json::array();
    for (const MeshBuilder* m : meshes) {
        Json o = {{"id", key + "_" + scene::lower(m->name())}, {"name", m->name()}};
        Json components = Json::array({scene::renderer(model, m->name())});
        if (const Kind* k = kindOf(m->name())) {
            if (k->tag) {
                o["tag"] = k->tag;
                o["layer"] = k->layer;
            }
            // Outside the tag test on purpose: Furniture has no tag but must still stop a bike.
            components.push_back(scene::collider(model, m->name()));
        }
        o["components"] = components;
        children.push_back(o);
    }
    return {{"id", key}, {"name", name}, {"children", children}};
}

// Lamp ids count from 1, so two lights under key "k" become k_lamp_1 and k_lamp_2. The group has
// no position of its own to shift them.
Json lampsObject(const std::string& key, const std::vector<Vec3>& lights) {
    Json children = Json::array();
    for (std::size_t n = 0; n < lights.size(); ++n) {
        const Json light = {{"type", "Light"},  {"kind", "Point"},   {"color", {1.0, 0.84, 0.6}},
                            {"intensity", 4.0}, {"nightOnly", true}, {"range", 18}};
        children.push_back({{"id", key + "_lamp_" + std::to_string(n + 1)},
                            {"name", "StreetLamp"},
                            {"position", scene::vec(lights[n])},
                            {"components", Json::array({light})}});
    }
    return {{"id", key + "_lamps"}, {"name", "StreetLamps"}, {"children", children}};
}

// The result feeds both the file and the scene objects, which keeps them in step. It adds to the
// vertex count as it filters, so call it once per set; the pointers are borrowed from the caller's
// builders.
std::vector<const MeshBuilder*> nonEmpty(std::initializer_list<const MeshBuilder*> all, CityStats& stats) {
    std::vector<const MeshBuilder*> out;
    for (const MeshBuilder* m : all)
        if (!m->empty()) {
            out.push_back(m);
            stats.vertices += m->vertexCount();
        }
    return out;
}

// Meant for a single run: the builders keep their geometry and most counters are added to, so a
// second run would double them.
class Writer {
public:
    Writer(std::uint64_t seed, fs::path dir, CityStats& stats)
        : seed_(seed), dir_(std::move(dir)), stats_(stats) {}

    bool run(std::string& error) {
        std::error_code ec;
        fs::create_directories(dir_ / "meshes", ec);
        if (ec) {
            error = "cannot make " + (dir_ / "meshes").string() + ": " + ec.message();
            return false;
        }
        // Checked before any mesh is built, so a broken network costs no work and leaves no mesh
        // files.
        const network::Network net = network::planNetwork();
        const std::vector<std::string> problems = network::checkNetwork(net);
        if (!problems.empty()) {
            error = "the road network is broken: " + problems.front();
            return false;
        }
        Json roads = Json::array(), blocksList = Json::array(), band = Json::array();
        for (int qz = 0; qz < 2; ++qz)
            for (int qx = 0; qx < 2; ++qx)
                if (!district(qx, qz, roads, error)) return false;
        // Seven lines enclose six blocks per axis, 36 in all; stopping one short keeps the i + 1
        // line inside the grid.
        for (int i = 0; i + 1 < layout::kLines; ++i)
            for (int j = 0; j + 1 < layout::kLines; ++j)
                if (!block(buildBlock(i, j, seed_, walk_), blocksList, error)) return false;
        for (int side = 0; side < 4; ++side)
            if (!block(buildBand(side, seed_, walk_), band, error)) return false;
        if (!sharedFurniture(error)) return false;

        // The variable hides the namespace of the same name, yet network:: still resolves, because
        // a name before :: is looked up only among namespaces, types and templates.
        Json network = network::networkObject(net, scene::modelPath(kFurnitureStem));
        // Must come before the document is put together, since that copies the network object.
        if (const auto broken = network::linkNetwork(network); !broken.empty()) {
            error = "the road network has broken ends, first: " + broken.front();
            return false;
        }
        const Json city = {{"id", "cityRoot"},
                           {"name", "City"},
                           {"children",
                            {{{"id", "cityRoads"}, {"name", "Roads"}, {"children", roads}},
                             {{"id", "cityBlocks"}, {"name", "Blocks"}, {"children", blocksList}},
                             {{"id", "cityBoundary"}, {"name", "Boundary"}, {"children", band}}}}};
        // The JSON library turns a braced list into an object only if each entry is a pair
        // starting with a string. City and network are objects, so this becomes an array of two.
        const Json doc = {{"objects", {city, network}}};
        stats_.objects = countObjects(doc["objects"]);
        std::ofstream out(dir_ / "City.json", std::ios::binary | std::ios::trunc);
        out << doc.dump(1) << "\n";
        // A failed open leaves the stream in a failed state, so this test catches that as well.
        if (!out) {
            error = "cannot write " + (dir_ / "City.json").string();
            return false;
        }
        // Last, because the districts, blocks and bands have all had their turn with these
        // builders by now. This file is not included in the meshFiles or vertices counts.
        return writeMeshFile(dir_ / "Walk.glb", {&walk_, &crossings_}, error);
    }

private:
    // The mesh pointers lead into d, so it has to outlive the calls below. The object is listed
    // only once its file is written.
    bool district(int qx, int qz, Json& list, std::string& error) {
        const RoadDistrict d = buildRoadDistrict(qx, qz, crossings_);
        const auto meshes = nonEmpty({&d.road, &d.markings, &d.stopLines, &d.crossings}, stats_);
        if (!writeMeshes(d.key, meshes, error)) return false;
        list.push_back(groupObject(d.key, d.name, meshes));
        return true;
    }

    bool block(const BlockOutput& b, Json& list, std::string& error) {
        const BlockMeshes& m = b.meshes;
        const auto meshes = nonEmpty({&m.sidewalk, &m.buildings, &m.windows, &m.officeWindows, &m.darkWindows,
                                      &m.roofs, &m.grass, &m.furniture, &m.lampHeads},
                                     stats_);
        if (!writeMeshes(b.key, meshes, error)) return false;
        Json o = groupObject(b.key, b.name, meshes);
        // Added after the mesh children, and left out when the block has no lights, so no empty
        // group appears.
        if (!b.lights.empty()) o["children"].push_back(lampsObject(b.key, b.lights));
        stats_.lights += static_cast<int>(b.lights.size());
        list.push_back(o);
        return true;
    }

    // Adds no scene object here; the network object gets the path of this file instead.
    bool sharedFurniture(std::string& error) {
        MeshBuilder signal("TrafficSignal"), red("LampRed"), yellow("LampYellow"), green("LampGreen");
        furniture::trafficSignalPole(signal);
        furniture::trafficSignalLamp(red, "LampRed");
        furniture::trafficSignalLamp(yellow, "LampYellow");
        furniture::trafficSignalLamp(green, "LampGreen");
        return writeMeshes(kFurnitureStem, nonEmpty({&signal, &red, &yellow, &green}, stats_), error);
    }

    bool writeMeshes(const std::string& stem, const std::vector<const MeshBuilder*>& meshes,
                     std::string& error) {
        ++stats_.meshFiles;
        return writeMeshFile(dir_ / "meshes" / (stem + ".glb"), meshes, error);
    }

    std::uint64_t seed_;
    fs::path dir_;
    CityStats& stats_;
    MeshBuilder walk_{"Walk"};
    MeshBuilder crossings_{"Crossings"};
};

}  // namespace

bool writeCity(std::uint64_t seed, const fs::path& dir, CityStats& stats, std::string& error) {
    return Writer(seed, dir, stats).run(error);
}
