/*
 * Turns scene documents, templates and live objects into batches of pending game objects. Each
 * build has its own BuildSession: addObject() stages the objects and records their parents, active
 * flags and components, and finish() then works through those records, because a parent or
 * reference may name something described later. Copying a live object writes it as JSON and reads
 * that back through the same two steps. The records and the id table hold raw pointers to objects
 * owned by staged_, so takeObjects() has to come after finish(). Builds run inside guarded(),
 * which turns other standard exceptions into a SceneError.
 */
#include "platform/core/SceneLoader.h"

#include "platform/core/Assets.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// addObject() refuses a key that is not in this set, so a misspelt key stops the load. A newly
// supported key has to be added here as well as read there.
const std::set<std::string> kObjectKeys = {"id",     "name",  "tag",        "layer",    "active",   "parent",
                                           "position", "rotation", "scale", "components", "children", "template",
                                           "overrides"};
// buildComponent() handles these two itself, so they are exempt from the check for fields that
// describe() did not claim.
const std::set<std::string> kComponentReserved = {"type", "enabled"};

// Everything one build needs; also the FieldContext the components' fields are read through.
class BuildSession : public FieldContext {
    // A parent to be set once all objects exist. The parent id is looked up from the scope
    // outwards; the file and full id are kept so that an error in finish() can still name the
    // right place.
    struct ParentLink {
        GameObject* object;
        std::string parentId;
        std::string scope;
        std::string fullId;
        std::string file;
        Transform* externalParent;
    };
    // The JSON is a copy, but the overrides are only pointed at: they lie inside the description
    // that uses the template, and that document must stay in place until finish() has built the
    // components.
    struct ComponentRecord {
        GameObject* object;
        Json data;
        std::string scope;
        std::string fullId;
        std::string file;
        const Json* overrides;
    };
    // A reference waiting for its target. The location is stored as text because the session's
    // file, object and field have moved on by the time it is resolved.
    struct Deferred {
        Json value;
        Assign assign;
        std::string location;
        std::string scope;
    };
    // A live target outside the copied subtree. The tokens tell finish() whether it still exists
    // before the raw pointers are handed out.
    struct External {
        GameObject* object;
        Component* component;
        LivenessToken objectLife;
        LivenessToken componentLife;
    };

public:
    BuildSession(Runtime& runtime) : runtime_(runtime) {}

    Runtime& runtime() override { return runtime_; }
    const ComponentRegistry& registry() override { return runtime_.registry(); }

    // Targets may not be built yet while fields are being read, so the setter is stored and run at
    // the end of finish(). Null needs no lookup and is assigned at once. The setter returns an
    // error text, empty on success.
    void deferReference(const Json& value, Assign assign) override {
        if (value.is_null()) {
            const std::string error = assign(nullptr, nullptr);
            if (!error.empty()) fail(error);
            return;
        }
        // {"$ext": n} is only ever written by a copy of live objects, for a target outside the copy.
        const bool external = value.is_object() && value.size() == 1 && value.contains("$ext") &&
                              value["$ext"].is_number_unsigned() &&
                              value["$ext"].get<std::size_t>() < externals_.size();
        // In a session that loads from a file externals_ is empty, so a hand-written {"$ext": 0}
        // fails the 0 < 0 test above and is rejected here like any other malformed reference.
        if (!external && (!value.is_string() || value.get<std::string>().size() < 2 || value.get<std::string>()[0] != '#'))
            fail("expected a reference like \"#objectId\" or null, got " + fields_detail::kindOf(value));
        // scope_ is the scope of the component being built, so "#handle" inside a template is
        // later looked up among that instance's own ids first.
        deferred_.push_back({value, std::move(assign), location(), scope_});
    }

    // Targets inside the copy become "#o3"-style ids, others an index into externals_. That index
    // means something only to this session, so the same session must also build the copy. For a
    // plain object reference the object's token fills both slots, which lets finish() test both
    // without a special case.
    Json writeReference(const GameObject* object, const Component* component) override {
        if (!object) return Json();
        if (auto it = copyIds_.find(object); it != copyIds_.end()) return "#" + it->second;
        externals_.push_back({const_cast<GameObject*>(object), const_cast<Component*>(component),
                              object->liveness(), component ? component->liveness() : object->liveness()});
        return Json{{"$ext", externals_.size() - 1}};
    }

    // Pass 1: objects, their transforms, and the records for the later passes.
    void addObjects(const Json& list, const std::string& scope, const std::string& parentFullId,
                    Transform* externalParent) {
        if (!list.is_array()) {
            objectId.clear();
            fail("\"objects\" must be a list");
        }
        for (const Json& desc : list) addObject(desc, scope, parentFullId, externalParent, nullptr);
    }

    // Builds one object description; returns the object made for it (the root of a template instance).
    GameObject* addObject(const Json& desc, const std::string& scope, const std::string& parentFullId,
                          Transform* externalParent, const Json* overrides) {
        // Errors take their position from these fields, so what the previous object or component
        // left behind is cleared before the first check.
        objectId.clear();
        componentType.clear();
        fieldPath.clear();
        if (!desc.is_object()) fail("an object description must be an object, got " + fields_detail::kindOf(desc));
        const std::string localId = desc.contains("id") ? textOf(desc, "id") : "";
        // The full id is the scope plus the local id: "handle" in a template used by object "door"
        // becomes "door/handle". Objects outside the template can therefore refer to it as
        // "#door/handle".
        const std::string fullId = scope + (localId.empty() ? "(object " + std::to_string(autoId_++) + ")" : localId);
        objectId = fullId;
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (!kObjectKeys.count(it.key())) fail("unknown key \"" + it.key() + "\"");

        GameObject* object = nullptr;
        if (desc.contains("template")) {
            // The template's own values are applied during the expansion, so the name, tag, layer
            // and pose read below replace them. The active flag is recorded later than the
            // template's and wins in finish() too, while components listed here are added to those
            // of the template.
            object = expandTemplate(desc, fullId);
        } else {
            auto made = runtime_.scene().makePending(desc.contains("name") ? textOf(desc, "name") : localId);
            object = made.get();
            staged_.push_back(std::move(made));
        }
        // The root of a template was already registered under its inner id, such as "door/body".
        // It now gets "door" as its file id and as a second entry in ids_, so both ids find the
        // same object.
        object->setFileId(fullId);
        // Objects without an id get an automatic one, so their nested children can still find them.
        if (!ids_.emplace(fullId, object).second) fail("duplicate object id");
        objectId = fullId;
        if (desc.contains("name")) object->setName(textOf(desc, "name"));
        if (desc.contains("tag")) object->setTag(textOf(desc, "tag"));
        if (desc.contains("layer")) object->setLayer(layerOf(desc["layer"]));
        if (desc.contains("active")) {
            if (!desc["active"].is_boolean()) fail("\"active\" must be true or false");
            // Only recorded here: finish() applies the flags after the parents are set and before
            // any component is added.
            pendingActive_.push_back({object, desc["active"].get<bool>()});
        }
        readPose(desc, *object);

        // An explicit "parent" takes precedence over the object whose "children" list holds this
        // description.
        std::string parentId = parentFullId;
        if (desc.contains("parent")) {
            const std::string ref = textOf(desc, "parent");
            if (ref.size() < 2 || ref[0] != '#') fail("\"parent\" must be a reference like \"#objectId\"");
            parentId = ref.substr(1);
        }
        if (!parentId.empty() || externalParent)
            parents_.push_back({object, parentId, scope, fullId, currentFile(), externalParent});

        if (desc.contains("components")) {
            const Json& list = desc["components"];
            if (!list.is_array()) fail("\"components\" must be a list");
            for (const Json& c : list) components_.push_back({object, c, scope, fullId, currentFile(), overrides});
        }
        if (desc.contains("children")) {
            const Json& list = desc["children"];
            if (!list.is_array()) fail("\"children\" must be a list");
            // Children receive this object's full id as parent, including an automatic one.
            // lookup() finds it once it has stripped the scope down to nothing.
            for (const Json& child : list) addObject(child, scope, fullId, nullptr, overrides);
        }
        return object;
    }

    // Builds every object of the template under the scope "fullId/" and returns the first one as
    // the instance's root. Two instances of one template keep separate ids because their full ids
    // differ.
    GameObject* expandTemplate(const Json& desc, const std::string& fullId) {
        std::shared_ptr<const Template> source;
        try {
            source = runtime_.assets().loadTemplate(textOf(desc, "template"));
        } catch (const SceneError& e) {
            // Reported again from here so that the message also names the object that asked for
            // the template.
            fail(e.what());
        }
        if (desc.contains("overrides") && !desc["overrides"].is_object()) fail("\"overrides\" must be an object");
        const Json* overrides = desc.contains("overrides") ? &desc["overrides"] : nullptr;
        // Sixteen nested levels pass and the seventeenth fails, which ends the recursion of a
        // template that contains itself. The counter is not restored on failure, since the session
        // is given up then.
        if (++templateDepth_ > 16) fail("templates nest too deeply (a template that contains itself?)");
        // Records made while this entry is on top carry the template's file, so later errors in
        // its components point there and not at the scene.
        pushFile(source->file());
        const std::size_t first = staged_.size();
        const std::string innerScope = fullId + "/";
        GameObject* root = nullptr;
        for (const Json& inner : source->objects()) {
            // These overrides reach the objects listed in this template. A template nested inside
            // it is expanded with the overrides of its own description instead.
            GameObject* made = addObject(inner, innerScope, "", nullptr, overrides);
            if (!root) root = made;
        }
        popFile();
        --templateDepth_;
        objectId = fullId;
        if (staged_.size() == first || !root) fail("template \"" + source->name() + "\" has no objects");
        return root;
    }

    // Pass 2: parents. Pass 3: components and their fields. Pass 4: references.
    void finish() {
        // Each link restores its own file and object for error messages, as the links of many
        // files are mixed in this list.
        for (const ParentLink& link : parents_) {
            file = link.file;
            objectId = link.fullId;
            componentType.clear();
            fieldPath.clear();
            Transform* parent = link.externalParent;
            if (!link.parentId.empty()) {
                GameObject* found = lookup(link.parentId, link.scope);
                if (!found) fail("parent '#" + link.parentId + "' does not exist");
                parent = &found->transform();
            }
            // Checked against the links already made: if A is put under B and B then names A as
            // its parent, the second link fails here. A record exists only with a parent id or an
            // external parent, so parent is not null at this point.
            if (parent == &link.object->transform() || parent->isChildOf(link.object->transform()))
                fail("an object cannot be its own ancestor");
            link.object->transform().setParent(parent, false);
        }
        for (auto& [object, active] : pendingActive_) object->setActive(active);

        // Reading the fields fills deferred_ through deferReference(), so this loop has to finish
        // before the references are resolved.
        for (ComponentRecord& record : components_) buildComponent(record);

        for (Deferred& d : deferred_) {
            GameObject* target = nullptr;
            Component* component = nullptr;
            std::string error;
            if (d.value.is_object()) {
                const std::size_t index = d.value["$ext"].get<std::size_t>();
                // An external target that died since it was written is no error: the setter then
                // receives null for both object and component.
                if (index < externals_.size() && externals_[index].objectLife->alive &&
                    externals_[index].componentLife->alive) {
                    target = externals_[index].object;
                    component = externals_[index].component;
                }
            } else {
                // Only the object is looked up and component stays null; an id does not say which
                // component is meant, so that is left to the setter.
                const std::string id = d.value.get<std::string>().substr(1);
                target = lookup(id, d.scope);
                if (!target) error = "reference '#" + id + "' points at no object";
            }
            if (error.empty()) error = d.assign(target, component);
            if (!error.empty()) throw SceneError(d.location + ": " + error);
        }
    }

    void buildComponent(ComponentRecord& record) {
        file = record.file;
        objectId = record.fullId;
        componentType.clear();
        fieldPath.clear();
        scope_ = record.scope;
        if (!record.data.is_object() || !record.data.contains("type") || !record.data["type"].is_string())
            fail("a component needs a \"type\" text");
        componentType = record.data["type"].get<std::string>();
        std::unique_ptr<Component> component = runtime_.registry().make(componentType);
        if (!component) fail("unknown component type");
        // The overrides are merged into a second copy before anything is read from it, so they can
        // also change "enabled".
        Json data = record.data;
        applyOverride(record, data);
        if (data.contains("enabled")) {
            if (!data["enabled"].is_boolean()) {
                fieldPath = {"enabled"};
                fail("expected true or false");
            }
            // Set before the component is attached, so the object receives it with its final
            // enabled state.
            component->setEnabled(data["enabled"].get<bool>());
        }
        Component& added = *record.object->addComponent(std::move(component));
        Fields f(Fields::Mode::Read, *this, data, &added);
        added.describe(f);
        // A key that describe() did not ask for is an error. Override fields were merged into the
        // same data, so a misspelt one is caught here too.
        for (const std::string& key : f.unclaimedKeys(kComponentReserved)) {
            fieldPath = {key};
            fail("unknown field");
        }
        scope_.clear();
    }

    // "overrides": {"<id inside the template>": {"<component type>": {field: value}}}
    void applyOverride(const ComponentRecord& record, Json& data) {
        if (!record.overrides || record.fullId.size() <= record.scope.size()) return;
        // Cutting off the scope leaves the id as the template wrote it: "door/handle" with scope
        // "door/" gives "handle". An object or component type without an entry keeps its data
        // unchanged.
        auto target = record.overrides->find(record.fullId.substr(record.scope.size()));
        if (target == record.overrides->end()) return;
        if (!target->is_object()) fail("an override maps component types to fields");
        auto patch = target->find(componentType);
        if (patch == target->end()) return;
        if (!patch->is_object()) fail("an override holds an object of fields");
        // Nested objects merge (a patch of one field of a nested struct keeps its other fields).
        for (auto f = patch->begin(); f != patch->end(); ++f) {
            // Indexing adds a null entry when the template did not give this field, and the
            // override then replaces it. When both sides are objects, a null inside the patch
            // removes that key, as JSON merge patch defines.
            Json& field = data[f.key()];
            if (field.is_object() && f.value().is_object()) {
                field.merge_patch(f.value());
            } else {
                field = f.value();
            }
        }
    }

    GameObject* lookup(const std::string& id, const std::string& scope) const {
        // Innermost scope first, so a template's own ids win; then the enclosing scopes.
        std::string prefix = scope;
        while (true) {
            if (auto it = ids_.find(prefix + id); it != ids_.end()) return it->second;
            if (prefix.empty()) return nullptr;
            // The prefix ends in '/', so the search starts one character before it. For id "x" in
            // scope "a/b/" the keys tried are "a/b/x", "a/x" and "x". Scopes are built from a
            // non-empty id plus '/', so the size is at least 2 here.
            const std::size_t cut = prefix.find_last_of('/', prefix.size() - 2);
            prefix = cut == std::string::npos ? std::string() : prefix.substr(0, cut + 1);
        }
    }

    // The caller must have checked that the key is present: reading a missing key from a const
    // Json is undefined.
    std::string textOf(const Json& desc, const char* key) {
        const Json& v = desc[key];
        if (!v.is_string()) fail(std::string("\"") + key + "\" must be a text, got " + fields_detail::kindOf(v));
        return v.get<std::string>();
    }

    // Names from the documents' "layers" lists come before the runtime's. They are needed while
    // objects are being read, which is why addFile() handles its sections before any objects.
    int layerOf(const Json& v) {
        if (v.is_number_integer()) {
            // Compared as the JSON library's own integer, so that 4294967296 does not wrap to 0.
            if (v.is_number_unsigned() ? v.get<std::uint64_t>() > 31
                                       : v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 31)
                fail("\"layer\" must be 0..31");
            return v.get<int>();
        }
        if (v.is_string()) {
            const std::string name = v.get<std::string>();
            for (int i = 0; i < 32; ++i)
                if (layerNames_[static_cast<std::size_t>(i)] == name) return i;
            const int known = runtime_.layerFromName(name);
            if (known >= 0) return known;
            fail("unknown layer \"" + name + "\"");
        }
        fail("\"layer\" must be a number or a layer name");
    }

    void readPose(const Json& desc, GameObject& object) {
        Transform& t = object.transform();
        if (desc.contains("position")) {
            Vec3 p;
            fieldPath = {"position"};
            fields_detail::readFloats(desc["position"], &p[0], 3, 3, *this);
            t.setLocalPosition(p);
        }
        if (desc.contains("rotation")) {
            fieldPath = {"rotation"};
            float r[4] = {0, 0, 0, 1};
            // Three or four values are accepted; the count in the JSON, not the contents of r,
            // decides below how they are read.
            fields_detail::readFloats(desc["rotation"], r, 3, 4, *this);
            // Three values are Euler degrees; four are an exact quaternion (x, y, z, w), used by copies.
            if (desc["rotation"].size() == 3) {
                t.setLocalRotation(math::fromEuler({r[0], r[1], r[2]}));
            } else {
                // Quat takes w first while the JSON stores it last. Dividing by the length makes
                // it a unit rotation, so [0, 0, 0, 2] becomes the identity; four zeros have no
                // direction and are refused.
                const Quat q(r[3], r[0], r[1], r[2]);
                const float length = glm::length(q);
                if (!std::isfinite(length) || length < 1e-6f)
                    fail("four rotation numbers must be a quaternion (x, y, z, w)");
                t.setLocalRotation(q / length);
            }
        }
        if (desc.contains("scale")) {
            Vec3 s;
            fieldPath = {"scale"};
            fields_detail::readFloats(desc["scale"], &s[0], 3, 3, *this);
            t.setLocalScale(s);
        }
        fieldPath.clear();
    }

    std::string currentFile() const { return files_.empty() ? file : files_.back(); }
    void pushFile(const std::string& f) {
        files_.push_back(f);
        file = f;
    }
    // Also brings back the enclosing file's name for error messages; after the last entry it is
    // left empty.
    void popFile() {
        files_.pop_back();
        file = files_.empty() ? std::string() : files_.back();
    }

    // Writes a live object and its descendants as object descriptions (for copies).
    Json describeCopy(GameObject& root) {
        std::vector<GameObject*> order;
        collect(root, order);
        // Every object gets its id before any component is described, so a reference to an object
        // further down the list is still written as internal.
        for (std::size_t i = 0; i < order.size(); ++i) copyIds_[order[i]] = fmt::format("o{}", i);
        Json list = Json::array();
        for (GameObject* o : order) {
            Json desc = Json::object();
            desc["id"] = copyIds_[o];
            desc["name"] = o->name();
            desc["tag"] = o->tag();
            desc["layer"] = o->layer();
            desc["active"] = o->activeSelf();
            const Transform& t = o->transform();
            desc["position"] = Json::array({t.localPosition().x, t.localPosition().y, t.localPosition().z});
            const Quat q = t.localRotation();
            // All four numbers are written, so the rotation does not pass through Euler angles on
            // its way into the copy.
            desc["rotation"] = Json::array({q.x, q.y, q.z, q.w});
            desc["scale"] = Json::array({t.localScale().x, t.localScale().y, t.localScale().z});
            // The root gets no parent, since copyObject() attaches it afterwards. Every other
            // object was reached through its parent, so that parent has an id.
            if (o != &root) desc["parent"] = std::string("#").append(copyIds_[o->parentObject()]);
            Json comps = Json::array();
            for (auto& c : o->components()) {
                if (c->isDestroyed()) continue;
                const std::string type = registry().nameOf(*c);
                if (type.empty()) {
                    Log::error("copy of '{}': a component of an unregistered type is left out", root.name());
                    continue;
                }
                Json data = Json::object();
                // The live object's name is used here, so an error while writing names the
                // original and not an id like "o3".
                objectId = o->name();
                componentType = type;
                // In write mode the same describe() that reads a component fills data, with
                // references going through writeReference().
                Fields f(Fields::Mode::Write, *this, data, c.get());
                c->describe(f);
                data["type"] = type;
                if (!c->enabled()) data["enabled"] = false;
                comps.push_back(std::move(data));
            }
            desc["components"] = std::move(comps);
            list.push_back(std::move(desc));
        }
        copyIds_.clear();
        return list;
    }

    std::vector<std::unique_ptr<GameObject>> takeObjects() { return std::move(staged_); }
    std::array<std::string, 32> layerNames_{};

private:
    // Parents come before their children, which makes the root "o0" and the first staged object. A
    // child marked for destruction is skipped with everything below it.
    static void collect(GameObject& o, std::vector<GameObject*>& out) {
        out.push_back(&o);
        for (Transform* c : o.transform().children())
            if (!c->gameObject().isMarkedForDestroy()) collect(c->gameObject(), out);
    }

    Runtime& runtime_;
    std::vector<std::unique_ptr<GameObject>> staged_;
    std::map<std::string, GameObject*> ids_;
    std::vector<ParentLink> parents_;
    std::vector<std::pair<GameObject*, bool>> pendingActive_;
    std::vector<ComponentRecord> components_;
    std::vector<Deferred> deferred_;
    std::vector<External> externals_;
    std::map<const GameObject*, std::string> copyIds_;
    std::vector<std::string> files_;
    std::deque<Json> includedDocs_;  // stable addresses: records point into them
    std::string scope_;
    int autoId_ = 0;
    int templateDepth_ = 0;

public:
    // Reads a file and its includes (objects and sections) into this session.
    void addFile(const fs::path& path, const Json& doc, std::set<fs::path>& visiting,
                 std::vector<std::pair<std::string, Json>>& sections, bool isScene) {
        const std::string shown = runtime_.assets().displayPath(path);
        pushFile(shown);
        objectId.clear();
        if (!doc.is_object()) fail("a scene file holds an object");
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const std::string& key = it.key();
            if (key == "objects" || key == "include") continue;
            if (key == "scene") {
                if (!isScene) fail("an included file cannot declare a scene");
                continue;
            }
            if (key == "layers") {
                // Applied to this session for layerOf() and also passed on to the caller like any
                // other section.
                readLayers(it.value());
                sections.emplace_back(key, it.value());
                continue;
            }
            if (!runtime_.hasSceneSection(key)) fail("unknown section \"" + key + "\"");
            sections.emplace_back(key, it.value());
        }
        if (doc.contains("include")) {
            const Json& includes = doc["include"];
            if (!includes.is_array()) fail("\"include\" must be a list of file names");
            for (const Json& inc : includes) {
                if (!inc.is_string()) fail("\"include\" must be a list of file names");
                std::error_code ec;
                // Relative to the including file, not to the scene at the top. The canonical form
                // gives different spellings of one path the same entry in visiting.
                const fs::path target = fs::weakly_canonical(path.parent_path() / inc.get<std::string>(), ec);
                if (ec) fail("cannot include \"" + inc.get<std::string>() + "\": " + ec.message());
                if (visiting.count(target)) fail("include cycle through " + inc.get<std::string>());
                visiting.insert(target);
                // Kept for the whole build: template overrides are read from it after the file is done.
                const Json& included = includedDocs_.emplace_back(runtime_.assets().readJson(target));
                addFile(target, included, visiting, sections, false);
                // The set holds just the chain of files being read. A file that leads back to
                // itself is refused, while two files side by side may include the same third one.
                visiting.erase(target);
                file = shown;
            }
        }
        if (doc.contains("objects")) addObjects(doc["objects"], "", "", nullptr);
        popFile();
    }

    void readLayers(const Json& layers) {
        if (!layers.is_array() || layers.size() > 32) fail("\"layers\" must be a list of up to 32 names");
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (!layers[i].is_string()) fail("\"layers\" must be a list of up to 32 names");
            // Names are written by position over earlier ones: after ["A", "B"], an include with
            // ["C"] leaves "C" in slot 0 and "B" in slot 1.
            layerNames_[i] = layers[i].get<std::string>();
        }
    }
};

// Whatever a bad file makes go wrong below the loader's own checks (the JSON library's type and
// range errors, the file system, memory) still ends as one SceneError naming where it happened.
template <class Build>
auto guarded(BuildSession& session, Build build) {
    try {
        return build();
    } catch (const SceneError&) {
        throw;
    } catch (const std::exception& e) {
        // The session still holds the file, object and field it was working on, which gives a bare
        // library error its position.
        session.fail(std::string("cannot be read (") + e.what() + ")");
    }
}

} // namespace

LoadedScene SceneLoader::loadFile(const fs::path& file) {
    Json doc = runtime_.assets().readJson(file);
    return loadDocument(doc, runtime_.assets().displayPath(file), file.parent_path());
}

LoadedScene SceneLoader::loadDocument(const Json& document, const std::string& displayName, const fs::path& baseDir) {
    BuildSession session(runtime_);
    session.file = displayName;
    return guarded(session, [&] {
        LoadedScene out;
        out.file = displayName;
        if (!document.is_object() || !document.contains("scene") || !document["scene"].is_string())
            session.fail("a scene file needs a \"scene\" name");
        out.name = document["scene"].get<std::string>();
        std::set<fs::path> visiting;
        // The display name stands in for the file, so includes resolve against baseDir.
        std::error_code ec;
        const fs::path self = fs::weakly_canonical(baseDir / fs::path(displayName).filename(), ec);
        // With the scene itself in the set, an include that leads back to it is reported as a
        // cycle.
        visiting.insert(self);
        session.addFile(self, document, visiting, out.sections, true);
        // addFile() removed its last entry and left the name empty, so it is set again for errors
        // raised during finish().
        session.file = displayName;
        session.finish();
        out.objects = session.takeObjects();
        return out;
    });
}

// Top-level objects have an empty scope, so their ids are used as the template wrote them. Only
// the first object is attached to the parent, after the whole build has succeeded.
std::vector<std::unique_ptr<GameObject>> SceneLoader::buildTemplate(const Template& source, Transform* parent) {
    BuildSession session(runtime_);
    session.pushFile(source.file());
    return guarded(session, [&] {
        GameObject* root = nullptr;
        for (const Json& desc : source.objects()) {
            GameObject* made = session.addObject(desc, "", "", nullptr, nullptr);
            if (!root) root = made;
        }
        session.finish();
        auto objects = session.takeObjects();
        if (parent && root) root->transform().setParent(parent, false);
        return objects;
    });
}

std::vector<std::unique_ptr<GameObject>> SceneLoader::copyObject(GameObject& original, Transform* parent) {
    BuildSession session(runtime_);
    session.pushFile("copy of '" + original.name() + "'");
    return guarded(session, [&] {
        const Json list = session.describeCopy(original);
        for (const Json& desc : list) session.addObject(desc, "", "", nullptr, nullptr);
        session.finish();
        auto objects = session.takeObjects();
        // describeCopy() lists the root first, so the front object is the root of the copy.
        if (parent && !objects.empty()) objects.front()->transform().setParent(parent, false);
        return objects;
    });
}
