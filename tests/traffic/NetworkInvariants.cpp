/*
 * Walks the paths, junctions and traffic lights of a scene and writes a line of text for each
 * broken rule, changing nothing in the scene. One Checker makes a single pass: paths come first,
 * because they fill a map of end waypoints in which the junction check then looks up its exits.
 * Lights are checked on their own. Counts and problem lines gather in one summary, handed back at
 * the end; a broken object adds lines but does not stop the pass.
 */
#include "traffic/NetworkInvariants.h"

#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "traffic/Node.h"
#include "traffic/RoadNames.h"
#include "traffic/TrafficLight.h"
#include "traffic/VehiclePath.h"
#include "traffic/WaysControl.h"

#include <fmt/format.h>

#include <map>

namespace {

// What a junction needs to know about an end waypoint: its path, for the message, and which outer
// link to follow. A path with one waypoint has both flags set, so either link may lead back to the
// junction.
struct EndOf {
    const VehiclePath* path;
    bool first;  // the path's first waypoint (else its last)
    bool last;
};

std::string named(const GameObject* o) { return o ? "\"" + o->name() + "\"" : std::string("nothing"); }

class Checker {
public:
    Checker(const Scene& scene, const NetworkCheck& check) : scene_(scene), check_(check) {}

    // Keep the paths ahead of the junctions: with ends_ still empty, each set exit would be
    // reported as no end waypoint. Call this once per Checker, since the summary is moved out at
    // the end.
    NetworkSummary run() {
        for (const VehiclePath* path : scene_.findObjectsOfType<VehiclePath>(true)) checkPath(*path);
        for (const WaysControl* junction : scene_.findObjectsOfType<WaysControl>(true))
            checkJunction(*junction);
        for (const TrafficLight* light : scene_.findObjectsOfType<TrafficLight>(true)) checkLight(*light);
        return std::move(out_);
    }

private:
    template <class... Args>
    void problem(fmt::format_string<Args...> format, Args&&... args) {
        out_.problems.push_back(fmt::format(format, std::forward<Args>(args)...));
    }

    void checkPath(const VehiclePath& path) {
        ++out_.paths;
        const std::string& name = path.gameObject().name();
        const auto& children = path.transform().children();
        if (children.empty()) problem("path \"{}\" has no waypoints", name);
        const int count = static_cast<int>(children.size());
        for (int i = 1; i <= count; ++i) {
            const GameObject& child = children[static_cast<std::size_t>(i - 1)]->gameObject();
            ++out_.waypoints;
            const std::string at = fmt::format("path \"{}\" waypoint {} (\"{}\")", name, i, child.name());
            if (child.name() != std::to_string(i)) problem("{}: is not named \"{}\"", at, i);
            const Node* node = child.getComponent<Node>();
            if (!node) {
                problem("{}: carries no Node", at);
                // Nothing more can be read without a Node, and this waypoint is not entered in
                // ends_ either, so a junction whose exit is this waypoint gets a problem line too.
                continue;
            }
            if (check_.requireColliders && !child.getComponent<Collider>())
                problem("{}: carries no collider", at);
            if (check_.waypointLayer >= 0 && child.layer() != check_.waypointLayer)
                problem("{}: sits on layer {}, not {}", at, child.layer(), check_.waypointLayer);
            if (node->parentPath != name) problem("{}: parentPath is \"{}\"", at, node->parentPath);
            if (node->firistNode != (i == 1)) problem("{}: firistNode is {}", at, node->firistNode);
            // A lone waypoint counts as first only: with count 1, firistNode must be true and
            // lastNode false.
            if (node->lastNode != (i > 1 && i == count)) problem("{}: lastNode is {}", at, node->lastNode);
            if (!(node->nodeColor == path.pathColor)) problem("{}: nodeColor is not the path's colour", at);
            const GameObject* before =
                i > 1 ? &children[static_cast<std::size_t>(i - 2)]->gameObject() : nullptr;
            const GameObject* after =
                i < count ? &children[static_cast<std::size_t>(i)]->gameObject() : nullptr;
            if (before && node->previousNode.get() != before)
                problem("{}: previousNode is {}, not waypoint {}", at, named(node->previousNode.get()),
                        i - 1);
            if (after && node->nextNode.get() != after)
                problem("{}: nextNode is {}, not waypoint {}", at, named(node->nextNode.get()), i + 1);
            // The outer links have no neighbouring waypoint to match, so they are held to another
            // rule: they must reach an object with a WaysControl.
            if (i == 1) checkEnd(at, "previousNode", node->previousNode.get());
            if (i == count) checkEnd(at, "nextNode", node->nextNode.get());
            if (i == 1 || i == count) ends_[&child] = {&path, i == 1, i == count};
        }
    }

    void checkEnd(const std::string& at, const char* field, const GameObject* target) {
        if (!target)
            problem("{}: {} is missing", at, field);
        else if (!target->getComponent<WaysControl>())
            problem("{}: {} {} is not a junction", at, field, named(target));
    }

    void checkJunction(const WaysControl& junction) {
        ++out_.junctions;
        const GameObject& self = junction.gameObject();
        const std::string at = fmt::format("junction \"{}\"", self.name());
        if (junction.ways < 1 || junction.ways > 4) problem("{}: ways is {}, not 1..4", at, junction.ways);
        // All four slots are looked at whatever ways says. An empty slot is a problem only up to
        // ways, but a set slot beyond it must still pass the exit checks.
        for (int k = 1; k <= 4; ++k) {
            const GameObject* exit = junction.way(k).get();
            const int mode = junction.wayMode(k);
            if (mode != 0 && mode != 1) problem("{}: way{}Mode is {}, not 0 or 1", at, k, mode);
            if (!exit) {
                if (k <= junction.ways) problem("{}: exit way{} is empty", at, k);
                continue;
            }
            auto end = ends_.find(exit);
            if (end == ends_.end()) {
                problem("{}: exit way{} {} is not an end waypoint of a path", at, k, named(exit));
                continue;
            }
            if (!road_names::waypointNumber(exit->name()))
                problem("{}: exit way{} {} is not named with a number", at, k, named(exit));
            const Node* node = exit->getComponent<Node>();
            // Only the outer link counts: previousNode at the first waypoint, nextNode at the
            // last. It must reach this very junction, not just any.
            const bool back = (end->second.first && node->previousNode.get() == &self) ||
                              (end->second.last && node->nextNode.get() == &self);
            if (!back)
                problem("{}: exit way{} {} of path \"{}\" does not lead back to this junction", at, k,
                        named(exit), end->second.path->gameObject().name());
        }
        if (!junction.TCActive) return;
        ++out_.litJunctions;
        if (junction.TrafficWays < 1) problem("{}: TrafficWays is {}", at, junction.TrafficWays);
        for (std::size_t p = 0; p < junction.trafficNumbers.size(); ++p) {
            // Bit j stands for exit way j + 1, so 5 (binary 0101) names way1 and way3, and 15
            // names all four. Phases are numbered from 1 in the messages.
            const int mask = junction.trafficNumbers[p];
            if (mask < 0 || mask > 15) problem("{}: phase {} masks bits beyond the four exits", at, p + 1);
            for (int j = 0; j < 4; ++j)
                if ((mask & (1 << j)) && !junction.way(j + 1))
                    problem("{}: phase {} names exit way{}, which is empty", at, p + 1, j + 1);
        }
    }

    void checkLight(const TrafficLight& light) {
        ++out_.lights;
        const GameObject& self = light.gameObject();
        const std::string at = fmt::format("traffic light \"{}\"", self.name());
        const GameObject* node = light.currentNode.get();
        if (!node || !node->getComponent<Node>())
            problem("{}: currentNode {} is no waypoint", at, named(node));
        if (!light.redLight || !light.yellowLight || !light.greenLight) problem("{}: a lamp is missing", at);
    }

    const Scene& scene_;
    NetworkCheck check_;
    NetworkSummary out_;
    // Keyed by object address, filled by checkPath and read by checkJunction; the scene must stay
    // alive and unchanged while the check runs.
    std::map<const GameObject*, EndOf> ends_;
};

}  // namespace

NetworkSummary checkRoadNetwork(const Scene& scene, const NetworkCheck& check) {
    return Checker(scene, check).run();
}
