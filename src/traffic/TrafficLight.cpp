/*
 * Switches three lamp objects so that the one matching a waypoint's traffic mode is active and the
 * other two are not. The Node is looked up once in start(), and update() reads its mode afresh on
 * each call, so a change of mode shows at the next update.
 */
#include "traffic/TrafficLight.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "traffic/AIContoller.h"
#include "traffic/Node.h"

#include <glm/geometric.hpp>

void TrafficLight::describe(Fields& f) {
    f("currentNode", currentNode)("redLight", redLight)("yellowLight", yellowLight)("greenLight", greenLight);
}

void TrafficLight::start() {
    GameObject* node = currentNode.get();
    nodeComponent = node ? refTo(node->getComponent<Node>()) : Ref<Node>();
    if (!node)
        Log::error("traffic light {}: currentNode is missing; its lamps stay as they are",
                   gameObject().name());
    else if (!nodeComponent)
        Log::error("traffic light {}: currentNode \"{}\" carries no Node; its lamps stay as they are",
                   gameObject().name(), node->name());
}

void TrafficLight::show(const Ref<GameObject>& lamp, bool shown) {
    // A lamp left unassigned is skipped, so the other lamps still switch.
    if (GameObject* o = lamp.get()) o->setActive(shown);
}

void TrafficLight::update() {
    const GameObject* player = AIContoller::playerObject();
    const GameObject* node = currentNode.get();
    if (!player || !node) return;
    // Only a greater distance darkens the lamps, so at exactly 200 m they still follow the mode.
    // Height counts too, since whole positions are compared.
    if (glm::distance(player->transform().position(), node->transform().position()) > kLampDistance) {
        show(greenLight, false);
        show(yellowLight, false);
        show(redLight, false);
        return;
    }
    const Node* state = nodeComponent.get();
    if (!state) return;
    const TrafficMode mode = state->trafficMode;
    show(greenLight, mode == TrafficMode::Go);
    show(yellowLight, mode == TrafficMode::Wait);
    show(redLight, mode == TrafficMode::Stop);
}
