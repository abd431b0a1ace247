/*
 * Reads a scene's JSON, with its includes and templates, into a flat list of objects that tests
 * can query without running the engine. Reader first expands everything into objects with local
 * poses and parent ids as written. SceneData::read then indexes the ids, resolves the parents and
 * computes world matrices, in that order, since each step relies on the one before. The lookups
 * afterwards work on full ids, where a template instance's inner objects are prefixed with the
 * instance's id and a slash.
 */
#include "SceneData.h"

#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

json readFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    try {
        return json::parse(in);
    } catch (const std::exception& e) {
        // Parser messages don't say which file they come from, so the path is put in front.
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

// Fields left out fall back to no offset, no turn and unit scale. A rotation of four numbers is a
// quaternion stored x, y, z, w, while the Quat constructor takes w first; otherwise it is read as
// three Euler angles.
Mat4 localPose(const json& desc) {
    Vec3 p(0), s(1);
    Quat q(1, 0, 0, 0);
    if (desc.contains("position")) p = Vec3(desc["position"][0], desc["position"][1], desc["position"][2]);
    if (desc.contains("rotation")) {
        const json& r = desc["rotation"];
        q = r.size() == 4 ? glm::normalize(Quat(r[3].get<float>(), r[0].get<float>(), r[1].get<float>(),
                                                r[2].get<float>()))
                          : math::fromEuler(Vec3(r[0], r[1], r[2]));
    }
    if (desc.contains("scale")) s = Vec3(desc["scale"][0], desc["scale"][1], desc["scale"][2]);
    return glm::translate(Mat4(1), p) * glm::mat4_cast(q) * glm::scale(Mat4(1), s);
}

// Collects the expanded objects. `out` and `local` run in parallel: entry i of one belongs to
// entry i of the other, so they must grow together.
struct Reader {
    fs::path templatesDir;
    std::map<std::string, json> templates;
    std::vector<SceneData::Object> out;
    std::vector<Mat4> local;
    std::vector<std::pair<std::string, std::size_t>> aliases;
    int autoId = 0;

    const json& templateObjects(const std::string& name) {
        // Templates are read on first use and keyed by the name inside the file, not the file
        // name. Once filled, the map no longer changes, so the returned reference stays good while
        // add() walks it and expands nested templates.
        if (templates.empty())
            for (const auto& e : fs::directory_iterator(templatesDir))
                if (e.path().extension() == ".json") {
                    json t = readFile(e.path());
                    if (t.contains("template")) templates[t["template"].get<std::string>()] = t["objects"];
                }
        auto it = templates.find(name);
        if (it == templates.end()) throw std::runtime_error("no template named " + name);
        return it->second;
    }

    // Returns the index of the object made for `desc`.
    std::size_t add(const json& desc, const std::string& scope, const std::string& parent) {
        // The counter runs across the whole read, so objects without an id still get distinct
        // ones.
        const std::string localId =
            desc.contains("id") ? desc["id"].get<std::string>() : "(object " + std::to_string(autoId++) + ")";
        const std::string fullId = scope + localId;
        std::string parentId = parent;
        if (desc.contains("parent")) parentId = desc["parent"].get<std::string>().substr(1);
        std::size_t self;
        if (desc.contains("template")) {
            const std::string name = desc["template"].get<std::string>();
            std::size_t root = SIZE_MAX;
            for (const json& inner : templateObjects(name)) {
                // Inner objects live in the instance's scope: "body" in the template of instance
                // "car" becomes "car/body". The first one listed is the root and stands for the
                // instance.
                const std::size_t made = add(inner, fullId + "/", "");
                if (root == SIZE_MAX) root = made;
            }
            self = root;
            out[self].templateName = name;
            // An instance is reached by its own id, and by its root's id inside the template.
            aliases.emplace_back(out[self].id, self);
            out[self].id = fullId;
        } else {
            SceneData::Object o;
            o.id = fullId;
            o.name = desc.contains("name") ? desc["name"].get<std::string>() : localId;
            if (desc.contains("components")) o.components = desc["components"];
            out.push_back(std::move(o));
            local.push_back(Mat4(1));
            self = out.size() - 1;
        }
        // The instance's own name wins over the one its template's root was given.
        if (desc.contains("name")) out[self].name = desc["name"].get<std::string>();
        if (desc.contains("template") && desc.contains("components"))
            for (const json& c : desc["components"]) out[self].components.push_back(c);
        // An instance with no pose fields keeps its template root's pose. A single field replaces
        // the whole pose: with only a position given, a root scale of 2 goes back to 1.
        if (!desc.contains("template") || desc.contains("position") || desc.contains("rotation") ||
            desc.contains("scale"))
            local[self] = localPose(desc);
        out[self].parent = parentId;
        if (desc.contains("children"))
            for (const json& child : desc["children"]) add(child, scope, fullId);
        return self;
    }

    void addFile(const fs::path& file, std::set<fs::path>& visiting) {
        const json doc = readFile(file);
        if (doc.contains("include"))
            for (const json& inc : doc["include"]) {
                // Made canonical so that different spellings of one path compare equal in
                // `visiting`.
                const fs::path target = fs::weakly_canonical(file.parent_path() / inc.get<std::string>());
                if (!visiting.insert(target).second)
                    throw std::runtime_error("include cycle through " + target.string());
                addFile(target, visiting);
                // The set holds just the current chain of includes, so two branches may include
                // the same file without it counting as a cycle.
                visiting.erase(target);
            }
        if (doc.contains("objects"))
            for (const json& desc : doc["objects"]) add(desc, "", "");
    }
};

}  // namespace

// The object's local +z axis in the world, flattened to x and z. The w of 0 keeps the translation
// out, and normalizing removes the scale.
Vec2 SceneData::Object::heading() const {
    const Vec3 f = Vec3(world * Vec4(0, 0, 1, 0));
    return glm::normalize(Vec2(f.x, f.z));
}

const nlohmann::json* SceneData::Object::component(const std::string& type) const {
    for (const json& c : components)
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

SceneData SceneData::read(const fs::path& sceneFile, const fs::path& templatesDir) {
    Reader r;
    r.templatesDir = templatesDir;
    std::set<fs::path> visiting{fs::weakly_canonical(sceneFile)};
    r.addFile(fs::weakly_canonical(sceneFile), visiting);
    SceneData data;
    for (std::size_t i = 0; i < r.out.size(); ++i) data.index_[r.out[i].id] = i;
    // emplace leaves existing entries alone, so a real id takes precedence over an alias spelled
    // the same.
    for (const auto& [alias, i] : r.aliases) data.index_.emplace(alias, i);
    // Parents are ids in the scope they were written in; the loader looks outwards from there.
    for (std::size_t i = 0; i < r.out.size(); ++i) {
        Object& o = r.out[i];
        if (o.parent.empty()) continue;
        const std::string scope = o.id.substr(0, o.id.find_last_of('/') + 1);
        std::string prefix = scope;
        std::string found;
        while (true) {
            if (data.index_.count(prefix + o.parent)) {
                found = prefix + o.parent;
                break;
            }
            if (prefix.empty()) break;
            // Starting at size - 2 skips the trailing slash, so "a/b/" shrinks to "a/" and then to
            // nothing. Parent "p" of "a/b/c" is thus tried as "a/b/p", "a/p" and "p".
            const std::size_t cut = prefix.find_last_of('/', prefix.size() - 2);
            prefix = cut == std::string::npos ? std::string() : prefix.substr(0, cut + 1);
        }
        if (found.empty())
            throw std::runtime_error("'" + o.id + "': parent '" + o.parent + "' does not exist");
        o.parent = found;
        r.out[data.index_[found]].children.push_back(o.id);
    }
    std::function<Mat4(std::size_t)> world = [&](std::size_t i) -> Mat4 {
        const Object& o = r.out[i];
        return o.parent.empty() ? r.local[i] : world(data.index_[o.parent]) * r.local[i];
    };
    for (std::size_t i = 0; i < r.out.size(); ++i) r.out[i].world = world(i);
    // The index stores positions rather than pointers, so it still holds after the list is moved.
    data.objects_ = std::move(r.out);
    return data;
}

const SceneData::Object* SceneData::find(const std::string& id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &objects_[it->second];
}

// Takes references of the form "#id" and returns null for others. The nearest scope wins: "#way"
// from "car/body" tries "car/way" before "way".
const SceneData::Object* SceneData::resolve(const std::string& reference, const std::string& fromId) const {
    if (reference.size() < 2 || reference[0] != '#') return nullptr;
    const std::string id = reference.substr(1);
    std::string prefix = fromId.substr(0, fromId.find_last_of('/') + 1);
    if (fromId.find('/') == std::string::npos) prefix.clear();
    while (true) {
        if (const Object* o = find(prefix + id)) return o;
        if (prefix.empty()) return nullptr;
        const std::size_t cut = prefix.find_last_of('/', prefix.size() - 2);
        prefix = cut == std::string::npos ? std::string() : prefix.substr(0, cut + 1);
    }
}

// Lists the objects below `id`, without that object itself; an unknown id gives an empty list. The
// order follows the stack, not the scene file.
std::vector<const SceneData::Object*> SceneData::descendants(const std::string& id) const {
    std::vector<const Object*> out;
    std::vector<std::string> stack{id};
    while (!stack.empty()) {
        const Object* o = find(stack.back());
        stack.pop_back();
        if (!o) continue;
        for (const std::string& c : o->children) {
            out.push_back(find(c));
            stack.push_back(c);
        }
    }
    return out;
}
