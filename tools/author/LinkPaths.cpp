/*
 * Numbers, names and links the waypoints of vehicle paths in a scene's JSON, editing the document
 * in place. ObjectIndex first flattens the nested objects into a list with ids and effective
 * parents, and Pass then works on that list through pointers into the document. Pass renames
 * sorted children before it links paths, because a path's final name is copied into its waypoints.
 * The file entry point reads the text, gathers ids from included files, runs the pass and replaces
 * the file only if the text changed. Malformed input travels as LinkPathsError, while bad path
 * ends are only collected in the result.
 */
#include "author/LinkPaths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace author {
namespace {

// The order orderNodeFields writes. The array size must match the number of entries: a larger one
// would leave null pointers that reach contains(). A key not listed here is still kept, but lands
// after these.
const std::array<const char*, 11> kNodeFields = {"previousNode", "nextNode",  "widthDistance", "nodeColor",
                                                 "trafficMode",  "nodeState", "mode",          "parentPath",
                                                 "firistNode",   "lastNode",  "trafficNode"};

SceneJson defaultPathColor() { return SceneJson::array({1.0, 0.5, 0.0, 1.0}); }

// Entries refer to each other by index because the vector grows while it is filled; SIZE_MAX
// stands for no parent.
struct ObjectEntry {
    SceneJson* desc = nullptr;
    std::size_t nestParent = SIZE_MAX;  // the object whose "children" list holds this one
    std::size_t parent = SIZE_MAX;      // the effective parent inside this document
    std::vector<std::size_t> children;  // in the order the loader attaches them
};

// Every object of the document, depth first in file order, as the scene loader builds them.
class ObjectIndex {
public:
    // Works in two steps: add() registers every object and id first, so that a "parent" reference
    // can name an object further down the file. Children are then attached in index order, which
    // mixes nested and referenced children by their place in the file. The index keeps pointers
    // into the document, so the document must outlive it.
    explicit ObjectIndex(SceneJson& document) {
        if (!document.is_object()) throw LinkPathsError("the file does not hold a JSON object");
        if (document.contains("objects")) add(document["objects"], SIZE_MAX);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            ObjectEntry& e = entries[i];
            e.parent = e.nestParent;
            if (e.desc->contains("parent")) {
                const SceneJson& ref = (*e.desc)["parent"];
                // An explicit "parent" overrides the nesting even when it cannot be resolved: such
                // an object ends up with no parent here, not with the one whose list holds it.
                e.parent = SIZE_MAX;
                if (ref.is_string() && ref.get<std::string>().size() > 1 &&
                    ref.get<std::string>()[0] == '#') {
                    auto it = ids.find(ref.get<std::string>().substr(1));
                    if (it != ids.end()) e.parent = it->second;
                }
            }
            if (e.parent != SIZE_MAX) entries[e.parent].children.push_back(i);
        }
    }

    std::vector<ObjectEntry> entries;
    std::map<std::string, std::size_t> ids;

private:
    void add(SceneJson& list, std::size_t nestParent) {
        if (!list.is_array()) throw LinkPathsError("\"objects\" and \"children\" must be lists");
        for (SceneJson& desc : list) {
            if (!desc.is_object()) throw LinkPathsError("an object description must be a JSON object");
            const std::size_t index = entries.size();
            // The address stays good because indexing never resizes the document's arrays.
            entries.push_back({&desc, nestParent, SIZE_MAX, {}});
            if (desc.contains("id")) {
                if (!desc["id"].is_string()) throw LinkPathsError("an object's \"id\" must be a text");
                // emplace keeps the first object when an id occurs twice, so references go to the
                // earlier one in file order.
                ids.emplace(desc["id"].get<std::string>(), index);
            }
            if (desc.contains("children")) add(desc["children"], index);
        }
    }
};

std::string idOf(const SceneJson& desc) {
    auto it = desc.find("id");
    return it != desc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The name the loader gives the object: its "name", else its id.
std::string nameOf(const SceneJson& desc) {
    auto it = desc.find("name");
    if (it != desc.end() && it->is_string()) return it->get<std::string>();
    return idOf(desc);
}

// "#id", appended: GCC 12 warns (-Wrestrict, falsely) about "#" + a temporary text.
std::string reference(const std::string& id) {
    std::string out = "#";
    out += id;
    return out;
}

// How messages name an object: "Path-1" (#main), or just "Path-1" when it has no id.
std::string shown(const SceneJson& desc) {
    // Appended piece by piece, as in reference().
    std::string out = "\"";
    out += nameOf(desc);
    out += '"';
    const std::string id = idOf(desc);
    if (!id.empty()) {
        out += " (#";
        out += id;
        out += ')';
    }
    return out;
}

// Returns the first component of that type, or null if there is none or no "components" at all.
// The pointer goes stale once the list grows.
SceneJson* componentOf(SceneJson& desc, const std::string& type) {
    auto list = desc.find("components");
    if (list == desc.end()) return nullptr;
    if (!list->is_array()) throw LinkPathsError("object " + shown(desc) + ": \"components\" must be a list");
    for (SceneJson& c : *list)
        if (c.is_object() && c.contains("type") && c["type"] == type) return &c;
    return nullptr;
}

bool carries(const SceneJson& desc, const std::string& type) {
    // The cast only lets the lookup be shared; nothing is written through it.
    return componentOf(const_cast<SceneJson&>(desc), type) != nullptr;
}

// Rebuilds an object with "id" and "name" first, so keys the pass adds sit where a reader looks.
void setIdentity(SceneJson& desc, const std::string* id, const std::string* name) {
    SceneJson out = SceneJson::object();
    if (id)
        out["id"] = *id;
    else if (desc.contains("id"))
        out["id"] = desc["id"];
    if (name)
        out["name"] = *name;
    else if (desc.contains("name"))
        out["name"] = desc["name"];
    // Values must be moved, not copied: a moved "children" array keeps its elements where they
    // are, and the index holds pointers to those elements. The object itself keeps its address
    // too, since it is assigned in place.
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (it.key() != "id" && it.key() != "name") out[it.key()] = std::move(it.value());
    desc = std::move(out);
}

// A Node's keys in the component's declaration order, whatever order the author wrote.
void orderNodeFields(SceneJson& node) {
    SceneJson out = SceneJson::object();
    out["type"] = node["type"];
    if (node.contains("enabled")) out["enabled"] = node["enabled"];
    for (const char* field : kNodeFields)
        if (node.contains(field)) out[field] = node[field];
    // Keys outside the table follow in the author's order, so none is dropped.
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        if (!out.contains(key)) out[key] = it.value();
    }
    node = std::move(out);
}

// The start of generated waypoint ids: the path's own id, else its name in lower case with other
// characters as underscores, so "Path-1" gives "path_1". A path with neither uses its index, as in
// "path7", which differs for each object of the document.
std::string idStem(const SceneJson& path, std::size_t pathIndex) {
    std::string stem = idOf(path);
    if (!stem.empty()) return stem;
    for (char c : nameOf(path))
        stem += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    return stem.empty() ? "path" + std::to_string(pathIndex) : stem;
}

// One run over one document. It holds `outside` by reference, so that map has to live until run()
// returns.
class Pass {
public:
    Pass(SceneJson& document, const OutsideObjects& outside) : index_(document), outside_(outside) {}

    LinkResult run() {
        // Sorting covers the whole document before any path is linked: linkPath copies the path's
        // name into parentPath and may build ids from it, so a later rename would leave both out
        // of date.
        for (std::size_t i = 0; i < index_.entries.size(); ++i) {
            SceneJson& desc = *index_.entries[i].desc;
            if (carries(desc, "SortPaths")) sortChildren(i, "Path-");
            if (carries(desc, "SortWays")) sortChildren(i, "Way-");
        }
        for (std::size_t i = 0; i < index_.entries.size(); ++i)
            if (carries(*index_.entries[i].desc, "VehiclePath")) linkPath(i);
        // result_ is a member, so without the move it would be copied. The pass is spent
        // afterwards.
        return std::move(result_);
    }

private:
    void sortChildren(std::size_t parent, const std::string& prefix) {
        int k = 1;
        for (std::size_t child : index_.entries[parent].children)
            rename(*index_.entries[child].desc, prefix + std::to_string(k++));
    }

    void rename(SceneJson& desc, const std::string& name) {
        // nameOf falls back to the id, so an unnamed object whose id already equals the wanted
        // name is left alone. This check also keeps a second run from counting or changing
        // anything here.
        if (nameOf(desc) == name) return;
        setIdentity(desc, nullptr, &name);
        ++result_.renamed;
    }

    // Builds "<stem>_<number>" and, if that is taken, adds a counter from 2: with "main_3" in use
    // the third waypoint gets "main_3_2". The caller must enter the new id in the index, or the
    // next call could not see it.
    void giveId(SceneJson& desc, const std::string& stem, int number) {
        std::string id = stem + "_" + std::to_string(number);
        for (int extra = 2; index_.ids.count(id); ++extra)
            id = stem + "_" + std::to_string(number) + "_" + std::to_string(extra);
        setIdentity(desc, &id, nullptr);
        ++result_.idsAdded;
    }

    // Goes over the children twice: first every waypoint gets its id and number, then the links
    // are written. In a single loop nextNode would need the id of a waypoint that might not have
    // one yet. An object has one effective parent, so no waypoint is linked by two paths.
    void linkPath(std::size_t pathIndex) {
        ObjectEntry& path = index_.entries[pathIndex];
        SceneJson& pathDesc = *path.desc;
        ++result_.paths;
        const std::string pathName = nameOf(pathDesc);
        SceneJson* vehiclePath = componentOf(pathDesc, "VehiclePath");
        // A copy, as each waypoint's Node receives its own value from it.
        const SceneJson color =
            vehiclePath->contains("pathColor") ? (*vehiclePath)["pathColor"] : defaultPathColor();
        const std::vector<std::size_t>& children = path.children;
        if (children.empty()) {
            result_.brokenEnds.push_back("path " + shown(pathDesc) + " has no waypoints");
            return;
        }
        const std::string stem = idStem(pathDesc, pathIndex);
        const std::size_t count = children.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = children[i];
            SceneJson& child = *index_.entries[entry].desc;
            // An empty "id" counts as missing and is replaced.
            if (idOf(child).empty()) {
                giveId(child, stem, static_cast<int>(i + 1));
                index_.ids.emplace(idOf(child), entry);
            }
            rename(child, std::to_string(i + 1));
        }
        for (std::size_t i = 0; i < count; ++i) {
            SceneJson& child = *index_.entries[children[i]].desc;
            SceneJson* node = componentOf(child, "Node");
            if (!node) {
                if (!child.contains("components")) child["components"] = SceneJson::array();
                child["components"].push_back(SceneJson{{"type", "Node"}});
                // Taken after push_back, which may move the list's elements.
                node = &child["components"].back();
                ++result_.nodesAdded;
            }
            // The guards here and on the next line leave the outer links of the first and last
            // waypoint untouched; checkEnd reads them below. With three waypoints the first gets
            // only nextNode, the second both, the third only previousNode.
            if (i > 0) (*node)["previousNode"] = reference(idOf(*index_.entries[children[i - 1]].desc));
            if (i + 1 < count) (*node)["nextNode"] = reference(idOf(*index_.entries[children[i + 1]].desc));
            (*node)["nodeColor"] = color;
            (*node)["parentPath"] = pathName;
            (*node)["firistNode"] = i == 0;
            (*node)["lastNode"] = i > 0 && i + 1 == count;
            orderNodeFields(*node);
            ++result_.waypoints;
        }
        // Runs after the loop, when both end waypoints are sure to have a Node. With a single
        // waypoint both checks look at the same one, which is flagged as first but not as last.
        checkEnd(pathDesc, *index_.entries[children.front()].desc, "previousNode");
        checkEnd(pathDesc, *index_.entries[children.back()].desc, "nextNode");
    }

    // Adds at most one line for the given end and changes nothing in the document. A null link is
    // treated like a missing one.
    void checkEnd(const SceneJson& path, SceneJson& waypoint, const char* field) {
        const SceneJson& node = *componentOf(waypoint, "Node");
        const std::string where = "path " + shown(path) + ": waypoint " + shown(waypoint) + " ";
        auto it = node.find(field);
        if (it == node.end() || it->is_null()) {
            result_.brokenEnds.push_back(where + "has no " + field);
            return;
        }
        if (!it->is_string() || it->get<std::string>().size() < 2 || it->get<std::string>()[0] != '#') {
            result_.brokenEnds.push_back(where + "has a " + field + " that is not a reference like \"#id\"");
            return;
        }
        const std::string target = it->get<std::string>().substr(1);
        bool junction = false;
        // The document's own ids win over those of included files, and ids generated earlier in
        // this pass are found as well.
        if (auto found = index_.ids.find(target); found != index_.ids.end())
            junction = carries(*index_.entries[found->second].desc, "WaysControl");
        else if (auto outside = outside_.find(target); outside != outside_.end())
            junction = outside->second;
        else {
            result_.brokenEnds.push_back(where + field + " '#" + target + "' points at no object");
            return;
        }
        if (!junction)
            result_.brokenEnds.push_back(where + field + " '#" + target +
                                         "' is not a junction (no WaysControl)");
    }

    ObjectIndex index_;
    const OutsideObjects& outside_;
    LinkResult result_;
};

std::string readTextFile(const fs::path& file) {
    // Binary mode keeps line endings as they are, because linkPathsInFile compares this text byte
    // for byte with what it would write.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LinkPathsError("cannot read " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

SceneJson parseScene(const std::string& text, const fs::path& file) {
    // With exceptions switched off, a syntax error comes back as a discarded value, which becomes
    // the pass's own error type with the file name.
    SceneJson doc = SceneJson::parse(text, nullptr, false);
    if (doc.is_discarded()) throw LinkPathsError(file.string() + " is not valid JSON");
    return doc;
}

SceneJson readJsonFile(const fs::path& file) { return parseScene(readTextFile(file), file); }

// Walks the includes depth first. `seen` is shared by the whole walk.
void collectFrom(const SceneJson& document, const fs::path& directory, OutsideObjects& out,
                 std::set<fs::path>& seen) {
    // On a document that is not an object, find() yields end(), so this returns quietly and the
    // shape error comes later from ObjectIndex.
    auto includes = document.find("include");
    if (includes == document.end()) return;
    if (!includes->is_array()) throw LinkPathsError("\"include\" must be a list of file names");
    for (const SceneJson& name : *includes) {
        if (!name.is_string()) throw LinkPathsError("\"include\" must be a list of file names");
        const fs::path file = (directory / name.get<std::string>()).lexically_normal();
        // Entered before the file is read, so files that include each other end the recursion
        // instead of looping. The path is normalised first so that "a/../b.json" and "b.json"
        // count as one.
        if (!seen.insert(file).second) continue;
        SceneJson included = readJsonFile(file);
        ObjectIndex index(included);
        // The first file to define an id wins, as within a document.
        for (const auto& [id, entry] : index.ids)
            out.emplace(id, carries(*index.entries[entry].desc, "WaysControl"));
        // Nested includes are relative to the file that names them, not to the starting directory.
        collectFrom(included, file.parent_path(), out, seen);
    }
}

}  // namespace

LinkResult linkPaths(SceneJson& document, const OutsideObjects& outside) {
    return Pass(document, outside).run();
}

LinkResult linkPaths(nlohmann::json& document, const OutsideObjects& outside) {
    // Works on an ordered copy and assigns it back only after the pass has returned, so an
    // exception leaves the caller's document as it was.
    SceneJson ordered = document;
    LinkResult result = linkPaths(ordered, outside);
    document = ordered;
    return result;
}

LinkResult linkPathsUnder(nlohmann::json& object, const OutsideObjects& outside) {
    SceneJson document = SceneJson::object();
    // The wrapper makes the object the sole entry of "objects". References to anything above or
    // beside it resolve only through `outside`.
    document["objects"] = SceneJson::array({SceneJson(object)});
    LinkResult result = linkPaths(document, outside);
    object = document["objects"][0];
    return result;
}

void collectIncludedObjects(const SceneJson& document, const fs::path& directory, OutsideObjects& out) {
    std::set<fs::path> seen;
    collectFrom(document, directory, out, seen);
}

std::string sceneText(const SceneJson& document) { return document.dump(1) + "\n"; }

int linkPathsInFile(const fs::path& file, std::ostream& out, std::ostream& errors) {
    const std::string label = file.string();
    try {
        const std::string before = readTextFile(file);
        SceneJson document = parseScene(before, file);
        OutsideObjects outside;
        collectIncludedObjects(document, file.parent_path(), outside);
        const LinkResult result = linkPaths(document, outside);
        const std::string after = sceneText(document);
        if (after != before) {
            // Next to the target, so that the rename stays within one directory.
            const fs::path temporary = fs::path(file).concat(".linking");
            {
                std::ofstream write(temporary, std::ios::binary | std::ios::trunc);
                write << after;
                // One test covers opening, writing and flushing, since a failure at any of them
                // leaves the stream in a failed state.
                if (!write.flush()) throw LinkPathsError("cannot write " + temporary.string());
            }
            std::error_code ec;
            fs::rename(temporary, file, ec);
            if (ec) {
                fs::remove(temporary, ec);
                throw LinkPathsError("cannot replace " + label);
            }
        }
        out << label << ": " << result.paths << " paths, " << result.waypoints << " waypoints linked ("
            << result.renamed << " renamed, " << result.nodesAdded << " Nodes and " << result.idsAdded
            << " ids added)" << (after == before ? ", unchanged" : "") << "\n";
        for (const std::string& line : result.brokenEnds) errors << label << ": " << line << "\n";
        return result.brokenEnds.empty() ? 0 : 1;
    } catch (const LinkPathsError& e) {
        errors << label << ": " << e.what() << "\n";
    } catch (const std::exception& e) {
        errors << label << ": " << e.what() << "\n";
    }
    // Reached only from the handlers above; the second one takes library errors, such as those
    // from the JSON or filesystem code.
    return 2;
}

}  // namespace author
