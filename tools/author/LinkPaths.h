#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// The road network's authoring pass over scene data (a scene or an include file, as JSON): for every
// object carrying VehiclePath, its children in child order become the waypoints "1".."N", each with a
// Node whose firistNode, lastNode, nodeColor (= pathColor) and parentPath (= the path's name) are set,
// linked to its neighbours by previousNode/nextNode ("#id"). The first waypoint's previousNode and the
// last one's nextNode stay as the author set them; ends that lead to no junction are reported.
// Children of an object carrying SortPaths or SortWays are renamed "Path-<k>" or "Way-<k>" first.
namespace author {

// Key order as read is kept, so a file goes through the pass with the smallest change.
using SceneJson = nlohmann::ordered_json;

// Ids of objects in other files the document includes, each with whether it carries WaysControl.
using OutsideObjects = std::map<std::string, bool>;

// A document the pass cannot work on (not a scene file's shape); the message names the object.
class LinkPathsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LinkResult {
    int paths = 0;       // objects carrying VehiclePath
    int waypoints = 0;   // their children
    int renamed = 0;     // objects that got a new name (waypoints and sorted children)
    int nodesAdded = 0;  // waypoints that had no Node
    int idsAdded = 0;    // waypoints that had no id
    // One line per path end whose outer link is missing or names no junction, in file order.
    std::vector<std::string> brokenEnds;
};

// Runs the pass over the document in place. Throws LinkPathsError on a malformed document.
LinkResult linkPaths(SceneJson& document, const OutsideObjects& outside = {});

// The same pass for generators that build their data as plain nlohmann::json (whose objects keep their
// keys sorted): over a whole document, or over one object and everything below it (a "RoadNetwork"
// root), as if it were a file's only object.
LinkResult linkPaths(nlohmann::json& document, const OutsideObjects& outside = {});
LinkResult linkPathsUnder(nlohmann::json& object, const OutsideObjects& outside = {});

// Adds the objects of the files `document` includes (and theirs), read relative to `directory`.
// Throws LinkPathsError when an include cannot be read.
void collectIncludedObjects(const SceneJson& document, const std::filesystem::path& directory,
                            OutsideObjects& out);

// The text the pass writes: one-space indent, like the game's other scene files, and a final newline.
std::string sceneText(const SceneJson& document);

// `vantrel-author link-paths FILE`: reads FILE, runs the pass, writes FILE back in the pass's text
// when that differs from what is there (through a temporary file, so a failed write leaves it whole). Broken
// ends and errors go to `errors` as lines starting with the file name. Returns 0 when clean, 1 with broken
// ends (the file is still written), 2 when the file cannot be read, parsed or written.
int linkPathsInFile(const std::filesystem::path& file, std::ostream& out, std::ostream& errors);

}  // namespace author
