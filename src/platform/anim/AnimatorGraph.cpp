/*
 * Turns a JSON animation graph into an AnimatorGraph and computes how much each clip of a blend
 * tree plays. load() answers from its cache while a file's write time is unchanged; otherwise it
 * hands the JSON to parse(), which runs a Reader over a fresh graph. The Reader resolves parameter
 * and state names to indices as it goes and throws a GraphError at the first problem, which
 * parse() turns into one message. Once a model is known, checkModel() looks for the clips and
 * joints in it, and clipWeights() walks a motion tree with blend1D() and blend2D().
 */
#include "platform/anim/AnimatorGraph.h"

#include "platform/anim/Skeleton.h"
#include "platform/core/Assets.h"
#include "platform/core/SceneError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>

using Json = nlohmann::json;

namespace {

// A problem in the graph: where (a JSON path such as "states[2].blend") and what.
struct GraphError {
    // An empty `where` means the document as a whole, and parse() then leaves that part out of the
    // message. The type does not derive from std::exception, so a handler for that would not catch
    // it.
    std::string where, what;
};

// Paths grow one step per call: at(at("states", 2), "blend") gives "states[2].blend". At the top
// level the path is empty and the key stands alone, without a leading dot.
std::string at(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}
std::string at(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}
std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Fills the graph it is given in place. A throw leaves that graph half filled, so the caller has
// to discard it, as parse() does. The graph must start empty, because positions in the file's
// state list are used as indices into `states`.
class Reader {
public:
    explicit Reader(AnimatorGraph& g) : g_(g) {}

    // Parameters come first because blends, speed parameters and conditions look them up while
    // they are read. Transitions come last because they need the full list of states.
    void read(const Json& doc) {
        if (!doc.is_object()) throw GraphError{"", "a graph is a JSON object"};
        readParameters(doc);
        readIk(doc);
        const Json& states = member(doc, "states", "", Json::value_t::array);
        if (states.empty()) throw GraphError{"states", "a graph needs at least one state"};
        // Names first, so that transitions may name states given later in the file.
        for (std::size_t i = 0; i < states.size(); ++i) {
            const std::string path = at("states", i);
            if (!states[i].is_object()) throw GraphError{path, "a state is an object"};
            const std::string name = text(states[i], "name", path, true);
            // readTransition() takes "Any" in `from` as kAnyState before it looks at the states,
            // so a state of that name could not be picked as a source.
            if (name == "Any")
                throw GraphError{at(path, "name"), "\"Any\" stands for every state; a state cannot take it"};
            if (g_.findState(name) >= 0)
                throw GraphError{at(path, "name"), "two states are named " + inQuotes(name)};
            g_.states.push_back({name});
        }
        // The first pass added one state per element, so index i means the same state in both
        // lists. readState() gets a reference into `g_.states`, which holds because nothing it
        // calls adds a state; a push_back there could leave it dangling.
        for (std::size_t i = 0; i < states.size(); ++i) readState(states[i], at("states", i), g_.states[i]);
        // Without an "entry" key the first state listed is the entry.
        g_.entry = 0;
        if (doc.contains("entry")) {
            const std::string entry = text(doc, "entry", "", true);
            g_.entry = g_.findState(entry);
            if (g_.entry < 0) throw GraphError{"entry", "unknown state " + inQuotes(entry)};
        }
        if (doc.contains("transitions")) {
            const Json& list = member(doc, "transitions", "", Json::value_t::array);
            for (std::size_t i = 0; i < list.size(); ++i) readTransition(list[i], at("transitions", i));
        }
    }

private:
    // The result refers into `j`, so it is good only as long as the document lives. A missing key
    // is reported at the enclosing object, a wrong type at the key itself. The message calls
    // anything but an array an object, so callers pass one of those two types.
    static const Json& member(const Json& j, const char* key, const std::string& path, Json::value_t type) {
        const auto it = j.find(key);
        const char* kind = type == Json::value_t::array ? "a list" : "an object";
        if (it == j.end()) throw GraphError{path, std::string("needs ") + inQuotes(key) + " (" + kind + ")"};
        if (it->type() != type) throw GraphError{at(path, key), std::string("must be ") + kind};
        return *it;
    }
    static std::string text(const Json& j, const char* key, const std::string& path, bool required) {
        const auto it = j.find(key);
        if (it == j.end()) {
            if (required) throw GraphError{path, std::string("needs ") + inQuotes(key)};
            return {};
        }
        if (!it->is_string()) throw GraphError{at(path, key), "must be a name (text)"};
        return it->get<std::string>();
    }
    // The fallback stands in for a missing key only; a key that is there with another type, null
    // included, is an error.
    static float number(const Json& j, const char* key, const std::string& path, float fallback) {
        const auto it = j.find(key);
        if (it == j.end()) return fallback;
        if (!it->is_number()) throw GraphError{at(path, key), "must be a number"};
        const double v = it->get<double>();
        // Tested on the double, before narrowing: 1e200 is finite here but does not fit a float,
        // whose largest value is about 3.4e38.
        if (!std::isfinite(v) || std::abs(v) > 1e30) throw GraphError{at(path, key), "is out of range"};
        return static_cast<float>(v);
    }
    // Accepts JSON true and false only; 0, 1 and "true" are errors.
    static bool flag(const Json& j, const char* key, const std::string& path, bool fallback) {
        const auto it = j.find(key);
        if (it == j.end()) return fallback;
        if (!it->is_boolean()) throw GraphError{at(path, key), "must be true or false"};
        return it->get<bool>();
    }

    int parameter(const std::string& name, const std::string& path) const {
        const int p = g_.findParameter(name);
        if (p < 0) throw GraphError{path, "unknown parameter " + inQuotes(name)};
        return p;
    }
    // Blend axes and `speedParameter` are resolved here, so a bool or a trigger cannot drive them.
    int floatParameter(const std::string& name, const std::string& path) const {
        const int p = parameter(name, path);
        if (g_.parameters[static_cast<std::size_t>(p)].type != AnimatorGraph::ParameterType::Float)
            throw GraphError{path, "parameter " + inQuotes(name) + " is not a float"};
        return p;
    }
    int state(const std::string& name, const std::string& path) const {
        const int s = g_.findState(name);
        if (s < 0) throw GraphError{path, "unknown state " + inQuotes(name)};
        return s;
    }

    void readParameters(const Json& doc) {
        if (!doc.contains("parameters")) return;
        const Json& list = member(doc, "parameters", "", Json::value_t::array);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = at("parameters", i);
            if (!list[i].is_object()) throw GraphError{path, "a parameter is an object"};
            AnimatorGraph::Parameter p;
            p.name = text(list[i], "name", path, true);
            if (g_.findParameter(p.name) >= 0)
                throw GraphError{at(path, "name"), "two parameters are named " + inQuotes(p.name)};
            const std::string type = text(list[i], "type", path, true);
            if (type == "float") {
                p.type = AnimatorGraph::ParameterType::Float;
                p.value = number(list[i], "default", path, 0);
            } else if (type == "bool") {
                p.type = AnimatorGraph::ParameterType::Bool;
                p.value = flag(list[i], "default", path, false) ? 1.0f : 0.0f;
            } else if (type == "trigger") {
                // A trigger has no default: the key is not looked at and `value` stays 0.
                p.type = AnimatorGraph::ParameterType::Trigger;
            } else {
                throw GraphError{at(path, "type"),
                                 "unknown type " + inQuotes(type) + " (float, bool or trigger)"};
            }
            g_.parameters.push_back(p);
        }
    }

    void readIk(const Json& doc) {
        if (!doc.contains("ik")) return;
        const Json& ik = member(doc, "ik", "", Json::value_t::object);
        for (auto it = ik.begin(); it != ik.end(); ++it) {
            const std::string path = at("ik", it.key());
            const auto& names = AnimatorGraph::kGoalNames;
            const auto goal = std::find(names.begin(), names.end(), it.key());
            if (goal == names.end())
                throw GraphError{path, "unknown IK goal (LeftFoot, RightFoot, LeftHand or RightHand)"};
            if (!it->is_array() || it->size() != 3 ||
                !std::all_of(it->begin(), it->end(), [](const Json& j) { return j.is_string(); }))
                throw GraphError{path, "a limb is three joint names: upper, lower, end"};
            // `g_.ik` has the order of kGoalNames, so the position of the name is the index of the
            // limb: "LeftHand" gives 2. A goal the file leaves out keeps `present` false, and
            // checkModel() passes over it.
            AnimatorGraph::Chain& chain = g_.ik[static_cast<std::size_t>(goal - names.begin())];
            chain.present = true;
            for (std::size_t k = 0; k < 3; ++k) chain.joints[k] = (*it)[k].get<std::string>();
        }
    }

    // Reads the "clip" or "blend" of `j` as a motion and returns its index.
    int readMotion(const Json& j, const std::string& path, int depth) {
        const bool hasClip = j.contains("clip"), hasBlend = j.contains("blend");
        // The two flags are equal when both keys are there or neither is, and both cases are
        // errors.
        if (hasClip == hasBlend) throw GraphError{path, "needs either \"clip\" or \"blend\""};
        AnimatorGraph::Motion m;
        if (hasClip) {
            m.clip = text(j, "clip", path, true);
            g_.motions.push_back(m);
            return static_cast<int>(g_.motions.size()) - 1;
        }
        // A state's own motion has depth 0, so up to 17 blends may nest, at depths 0 to 16. A clip
        // returns before this test and may sit one level lower. The limit also bounds the
        // recursion in clipWeights().
        if (depth > 16) throw GraphError{path, "blends nest too deep"};
        const std::string bpath = at(path, "blend");
        const Json& blend = member(j, "blend", path, Json::value_t::object);
        if (blend.contains("parameter")) {
            m.kind = AnimatorGraph::Motion::Kind::Blend1D;
            m.parameterX = floatParameter(text(blend, "parameter", bpath, true), at(bpath, "parameter"));
        } else if (blend.contains("parameters")) {
            m.kind = AnimatorGraph::Motion::Kind::Blend2D;
            const Json& names = member(blend, "parameters", bpath, Json::value_t::array);
            if (names.size() != 2 || !names[0].is_string() || !names[1].is_string())
                throw GraphError{at(bpath, "parameters"), "a 2D blend names two parameters [x, y]"};
            m.parameterX = floatParameter(names[0].get<std::string>(), at(bpath, "parameters"));
            m.parameterY = floatParameter(names[1].get<std::string>(), at(bpath, "parameters"));
        } else {
            throw GraphError{bpath, "needs \"parameter\" (1D) or \"parameters\" (2D)"};
        }
        const Json& children = member(blend, "children", bpath, Json::value_t::array);
        if (children.empty()) throw GraphError{at(bpath, "children"), "a blend needs at least one child"};
        // Keeps a child's threshold or position together with its motion index, so that sorting
        // moves them as one.
        struct Child {
            float threshold;
            Vec2 position;
            int motion;
        };
        std::vector<Child> read;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const std::string cpath = at(at(bpath, "children"), i);
            const Json& c = children[i];
            if (!c.is_object()) throw GraphError{cpath, "a blend child is an object"};
            Child child{0, Vec2(0.0f), -1};
            if (m.kind == AnimatorGraph::Motion::Kind::Blend1D) {
                // number() would quietly use its fallback for a missing key, so presence is tested
                // first.
                if (!c.contains("threshold")) throw GraphError{cpath, "needs \"threshold\""};
                child.threshold = number(c, "threshold", cpath, 0);
            } else {
                const auto p = c.find("position");
                if (p == c.end() || !p->is_array() || p->size() != 2 || !(*p)[0].is_number() ||
                    !(*p)[1].is_number())
                    throw GraphError{cpath, "needs \"position\": [x, y]"};
                child.position = Vec2((*p)[0].get<float>(), (*p)[1].get<float>());
                if (!std::isfinite(child.position.x) || !std::isfinite(child.position.y))
                    throw GraphError{at(cpath, "position"), "is out of range"};
            }
            // The recursion appends to `g_.motions`, which may move its elements. That is why `m`
            // stays a local until its children are done, instead of a reference into the vector.
            child.motion = readMotion(c, cpath, depth + 1);
            read.push_back(child);
        }
        // Thresholds are meant to rise; a file that lists them out of order still blends neighbours.
        if (m.kind == AnimatorGraph::Motion::Kind::Blend1D)
            std::stable_sort(read.begin(), read.end(),
                             [](const Child& a, const Child& b) { return a.threshold < b.threshold; });
        // Splits the sorted children into parallel lists. Thresholds 100 and 0 with motions 4 and
        // 5 end as thresholds 0, 100 and children 5, 4.
        for (const Child& c : read) {
            m.children.push_back(c.motion);
            if (m.kind == AnimatorGraph::Motion::Kind::Blend1D)
                m.thresholds.push_back(c.threshold);
            else
                m.positions.push_back(c.position);
        }
        // Stored after its children, so a blend has a higher index than anything below it and the
        // tree cannot loop. In an empty graph, a blend of two clips puts the clips at 0 and 1 and
        // returns 2.
        g_.motions.push_back(m);
        return static_cast<int>(g_.motions.size()) - 1;
    }

    void readState(const Json& j, const std::string& path, AnimatorGraph::State& s) {
        // The state object itself is passed on, since "clip" or "blend" sits beside the state's
        // own keys.
        s.motion = readMotion(j, path, 0);
        s.speed = number(j, "speed", path, 1);
        if (j.contains("speedParameter"))
            s.speedParameter =
                floatParameter(text(j, "speedParameter", path, true), at(path, "speedParameter"));
        s.loop = flag(j, "loop", path, true);
    }

    void readTransition(const Json& j, const std::string& path) {
        if (!j.is_object()) throw GraphError{path, "a transition is an object"};
        AnimatorGraph::Transition t;
        const std::string from = text(j, "from", path, true);
        t.from = from == "Any" ? AnimatorGraph::kAnyState : state(from, at(path, "from"));
        // "Any" gets no special treatment as a target: it is looked up as a state name and fails,
        // since no state can bear it.
        t.to = state(text(j, "to", path, true), at(path, "to"));
        t.duration = number(j, "duration", path, 0);
        if (t.duration < 0) throw GraphError{at(path, "duration"), "must not be negative"};
        t.exitTime = number(j, "exitTime", path, -1);
        // -1 marks a missing key, so the sign is tested only when the key is there. Without the
        // first half of the test, each transition that leaves out "exitTime" would be refused.
        if (j.contains("exitTime") && t.exitTime < 0)
            throw GraphError{at(path, "exitTime"), "must not be negative"};
        if (j.contains("conditions")) {
            const Json& list = member(j, "conditions", path, Json::value_t::array);
            for (std::size_t i = 0; i < list.size(); ++i)
                t.conditions.push_back(readCondition(list[i], at(at(path, "conditions"), i)));
        }
        g_.transitions.push_back(t);
    }

    AnimatorGraph::Condition readCondition(const Json& j, const std::string& path) const {
        if (!j.is_object()) throw GraphError{path, "a condition is an object"};
        AnimatorGraph::Condition c;
        const std::string name = text(j, "parameter", path, true);
        c.parameter = parameter(name, at(path, "parameter"));
        using Type = AnimatorGraph::ParameterType;
        using Test = AnimatorGraph::Condition::Test;
        // The type of the parameter, not the keys present, picks the test; keys that belong to
        // another type are not looked at.
        switch (g_.parameters[static_cast<std::size_t>(c.parameter)].type) {
            case Type::Bool:
                if (!j.contains("is"))
                    throw GraphError{path,
                                     "bool parameter " + inQuotes(name) + " needs \"is\": true or false"};
                c.test = Test::Is;
                c.is = flag(j, "is", path, true);
                break;
            case Type::Float:
                // Having both keys or neither is an error. {"parameter": "speed", "greater": 5}
                // becomes Test::Greater with `value` 5.
                if (j.contains("greater") == j.contains("less"))
                    throw GraphError{
                        path, "float parameter " + inQuotes(name) + " needs either \"greater\" or \"less\""};
                c.test = j.contains("greater") ? Test::Greater : Test::Less;
                c.value = number(j, c.test == Test::Greater ? "greater" : "less", path, 0);
                break;
            case Type::Trigger:
                c.test = Test::Trigger;
                break;
        }
        return c;
    }

    AnimatorGraph& g_;
};

}  // namespace

// Returning -1 instead of throwing lets the Reader use one search for two purposes: a hit is an
// error when it checks for duplicates, a miss is one when it resolves a name.
int AnimatorGraph::findParameter(const std::string& name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorGraph::findState(const std::string& name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string AnimatorGraph::checkModel(const SkinnedModel& model, const std::string& modelShown) const {
    // `motions` is flat and holds the clips nested in blends as well, so no tree walk is needed.
    for (const Motion& m : motions)
        if (m.kind == Motion::Kind::Clip && !model.findClip(m.clip))
            return file + ": unknown clip " + inQuotes(m.clip) + " (not in " + modelShown + ")";
    for (std::size_t g = 0; g < ik.size(); ++g) {
        if (!ik[g].present) continue;
        for (const std::string& joint : ik[g].joints)
            if (model.skeleton.find(joint) < 0)
                return file + ": ik." + kGoalNames[g] + ": unknown joint " + inQuotes(joint) + " (not in " +
                       modelShown + ")";
    }
    return {};
}

// Appends to `out` without clearing it, so the caller decides when the list starts afresh. The
// pairs carry motion indices, not clip names: two motions that play the same clip give two
// entries.
void AnimatorGraph::clipWeights(int motion, const std::vector<float>& values, float weight,
                                std::vector<std::pair<int, float>>& out) const {
    const Motion& m = motions[static_cast<std::size_t>(motion)];
    if (m.kind == Motion::Kind::Clip) {
        out.emplace_back(motion, weight);
        return;
    }
    // Small enough for the stack; blends have a handful of children.
    std::vector<float> w;
    // The parameter indices go into `values` without a bounds check, so it must have an entry for
    // each parameter of the graph.
    if (m.kind == Motion::Kind::Blend1D)
        blend1D(m.thresholds, values[static_cast<std::size_t>(m.parameterX)], w);
    else
        blend2D(m.positions,
                Vec2(values[static_cast<std::size_t>(m.parameterX)],
                     values[static_cast<std::size_t>(m.parameterY)]),
                w);
    // Weights multiply on the way down: a child at 0.25 inside a child at 0.5 adds 0.125 when
    // `weight` is 1. A child at 0 is skipped with everything below it.
    for (std::size_t i = 0; i < m.children.size(); ++i)
        if (w[i] > 0) clipWeights(m.children[i], values, weight * w[i], out);
}

// Needs `t` in rising order, which readMotion() ensures by sorting. With thresholds 0 and 100 and
// x = 25, `hi` is 1 and `f` is 0.25, so the weights are 0.75 and 0.25.
void AnimatorGraph::blend1D(const std::vector<float>& t, float x, std::vector<float>& w) {
    w.assign(t.size(), 0.0f);
    if (t.empty()) return;
    if (!(x > t.front())) {  // NaN too
        w.front() = 1;
        return;
    }
    if (x >= t.back()) {
        w.back() = 1;
        return;
    }
    // Here x lies above the first threshold and below the last, so the loop stops inside the list
    // with t[lo] < x <= t[hi]. With 0, 5, 5, 10 and x = 5 it stops at the first 5, which gets the
    // full weight.
    std::size_t hi = 1;
    while (hi < t.size() && t[hi] < x) ++hi;
    const std::size_t lo = hi - 1;
    const float span = t[hi] - t[lo];
    const float f = span > 0 ? (x - t[lo]) / span : 1.0f;
    w[lo] = 1 - f;
    w[hi] = f;
}

void AnimatorGraph::blend2D(const std::vector<Vec2>& pos, const Vec2& pIn, std::vector<float>& w) {
    const std::size_t n = pos.size();
    w.assign(n, 0.0f);
    if (n == 0) return;
    // A NaN or an infinity would spread into the weights, so such a point is replaced by the first
    // child's position.
    const Vec2 p = std::isfinite(pIn.x) && std::isfinite(pIn.y) ? pIn : pos.front();
    // Gradient bands: each child's influence falls linearly from 1 at its own position to 0 at every
    // other child's, and it keeps the smallest of those.
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float wi = 1;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const Vec2 edge = pos[j] - pos[i];
            const float len2 = glm::dot(edge, edge);
            if (len2 <= 1e-12f) continue;  // two children at one place share it
            // The quotient tells how far `p` has gone from child i towards child j: 0 at i, 1 at
            // j. With children at (0, 0) and (0, 1) and p = (0, 0.25), the first gets 0.75 and the
            // second 0.25.
            wi = std::min(wi, 1.0f - glm::dot(p - pos[i], edge) / len2);
        }
        // Past another child the value turns negative and is cut to 0, while the start value of 1
        // caps it from above. In the same example p = (0, 2) gives 0 and 1, not -1 and 2.
        w[i] = std::max(wi, 0.0f);
        sum += w[i];
    }
    // The raw weights need not add up to 1. Two children at one place both get 1 there, and the
    // division leaves them 0.5 each.
    if (sum > 1e-6f) {
        for (float& x : w) x /= sum;
        return;
    }
    // No band covers the point (it cannot happen with distinct children): the nearest child plays.
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (glm::distance(p, pos[i]) < glm::distance(p, pos[best])) best = i;
    std::fill(w.begin(), w.end(), 0.0f);
    w[best] = 1;
}

std::shared_ptr<const AnimatorGraph> AnimatorGraph::parse(const Json& doc, const std::string& shown,
                                                          std::string& error) {
    auto g = std::make_shared<AnimatorGraph>();
    g->file = shown;
    try {
        Reader(*g).read(doc);
    } catch (const GraphError& e) {
        // Gives a line such as "file: states[2].blend: what is wrong". The half-filled graph is
        // released when `g` goes out of scope.
        error = shown + ": " + (e.where.empty() ? "" : e.where + ": ") + e.what;
        return nullptr;
    } catch (const Json::exception& e) {
        // Exceptions of the JSON library itself end here too, so the caller gets null and a
        // message for them as well.
        error = shown + ": " + e.what();
        return nullptr;
    }
    return g;
}

std::shared_ptr<const AnimatorGraph> AnimatorGraph::load(const Assets& assets, const std::string& file,
                                                         std::string& error) {
    namespace fs = std::filesystem;
    // Normalising makes "a/../b.anim.json" and "b.anim.json" share one cache entry.
    const fs::path path = (assets.root() / file).lexically_normal();
    struct Cached {
        fs::file_time_type written;
        std::shared_ptr<const AnimatorGraph> graph;
    };
    // Lives as long as the program and keeps its graphs alive after their last user is gone. When
    // a changed file is read again the entry is replaced, while holders of the earlier graph keep
    // theirs.
    static std::map<std::string, Cached> cache;
    std::error_code ec;
    // Taken before the content is read: if the file is written in between, the older time is
    // stored and the next call reads it again. When the time cannot be had, `ec` is set and the
    // cache is neither searched nor filled.
    const fs::file_time_type written = fs::last_write_time(path, ec);
    const std::string key = path.string();
    if (!ec) {
        const auto it = cache.find(key);
        if (it != cache.end() && it->second.written == written) return it->second.graph;
    }
    try {
        const Json doc = assets.readJson(path);
        auto graph = parse(doc, assets.displayPath(path), error);
        // Only usable graphs are stored, so a broken file is read again, and its error given
        // again, on each call.
        if (graph && !ec) cache[key] = {written, graph};
        return graph;
    } catch (const SceneError& e) {
        error = e.what();
        return nullptr;
    }
}
