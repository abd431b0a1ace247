/*
 * Builds scene JSON for walkers, ground and moving bodies, and loads it into a world whose walking
 * surface has been baked in code. The free functions only produce data; PeopleWorld turns it into
 * live objects, which tests then reach by id. The surface is set in the constructor and the
 * objects arrive through load, so agents have a mesh to stand on from their first frame. The
 * ground box and the walking surface are separate, and a test must give both the same height.
 */
#include "traffic/PedestrianScene.h"

#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "traffic/AICharacterControl.h"
#include "traffic/ThirdPersonCharacter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace people_test {

namespace {
json at(const Vec3& p) { return json::array({p.x, p.y, p.z}); }
}  // namespace

NavSource flatSquare(float size, float y, std::uint8_t area) {
    NavSource s;
    const float h = size * 0.5f;
    s.addQuad({-h, y, -h}, {-h, y, h}, {h, y, h}, {h, y, -h}, area);
    return s;
}

json pedestrian(const std::string& id, const Vec3& p, json motorFields) {
    json motor = {{"type", "ThirdPersonCharacter"},
                  {"m_StepInterval", 0.38},
                  {"footsSoundActive", true},
                  {"m_FootstepSounds", {"footstep_1", "footstep_2", "footstep_3", "footstep_4"}}};
    // Replaces whole values: an m_FootstepSounds passed in takes the place of the four default
    // sounds and is not appended to them.
    motor.update(motorFields);
    return {{"id", id},
            {"name", id},
            {"tag", "Human"},
            {"layer", 13},
            {"position", at(p)},
            {"components",
             json::array(
                 {{{"type", "Rigidbody"}, {"mass", 70}, {"isKinematic", true}, {"useGravity", false}},
                  {{"type", "CapsuleCollider"}, {"radius", 0.3}, {"height", 1.8}, {"center", {0, 0.9, 0}}},
                  {{"type", "NavMeshAgent"},
                   {"speed", 1.4},
                   {"acceleration", 4},
                   {"radius", 0.35},
                   {"stoppingDistance", 0.6}},
                  {{"type", "AICharacterControl"}},
                  motor,
                  {{"type", "AudioSource"}, {"playOnAwake", false}, {"spatialBlend", 1}}})}};
}

json ground(float size, float y) {
    // The box is 1 m thick, so its centre goes half a metre below y to bring the top to y.
    return {{"id", "ground"},
            {"name", "Ground"},
            {"position", {0, y - 0.5, 0}},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {size, 1, size}}}})}};
}

json rider(const std::string& id, const Vec3& p, const Vec3& v, const std::string& tag) {
    // The layer is 8, "Player", whatever the tag. The box is 1 m high about 0.9, so it spans 0.4
    // to 1.4 m above p and passes clear over a ground at p's height.
    return {{"id", id},
            {"name", id},
            {"tag", tag},
            {"layer", 8},
            {"position", at(p)},
            {"components",
             json::array({{{"type", "Rigidbody"},
                           {"mass", 200},
                           {"useGravity", false},
                           {"drag", 0},
                           {"angularDrag", 0},
                           {"constraints", 112},
                           {"velocity", at(v)}},
                          {{"type", "BoxCollider"}, {"center", {0, 0.9, 0}}, {"size", {0.5, 1.0, 1.9}}}})}};
}

PeopleWorld::PeopleWorld(const NavSource& surface, float frameTime) : play(frameTime) {
    std::string error;
    std::shared_ptr<const NavMesh> mesh = NavMesh::bake(surface, {}, 1, error);
    if (!mesh) throw std::runtime_error("cannot bake the test surface: " + error);
    play.ctx->runtime().system<NavigationSystem>()->setMesh(mesh);
}

void PeopleWorld::load(std::vector<json> objects) {
    std::vector<json> all = level_test::resultsController();
    for (json& o : objects) all.push_back(std::move(o));
    json list = json::array();
    for (const json& o : all) list.push_back(o);
    // An object's layer number is its place in this list: 8 is "Player" and 13 is "Human", as the
    // builders above use them. The blanks hold the places between.
    play.ctx->loadJson(json{{"scene", "People"},
                            {"layers",
                             {"Default", "", "", "", "", "", "", "", "Player", "", "Ground", "", "Vehicle",
                              "Human", "Volume", "Ragdoll"}},
                            {"objects", list}});
    // One frame runs here, so a test begins with objects that have been through a step.
    play.ctx->step();
}

AICharacterControl* PeopleWorld::controller(const std::string& id) const {
    return play.at(id).getComponent<AICharacterControl>();
}
ThirdPersonCharacter& PeopleWorld::motor(const std::string& id) const {
    return play.get<ThirdPersonCharacter>(id);
}
NavMeshAgent* PeopleWorld::agent(const std::string& id) const {
    return play.at(id).getComponent<NavMeshAgent>();
}
Vec3 PeopleWorld::position(const std::string& id) const { return play.at(id).transform().position(); }

// Counts lines equal to this text as a whole; a longer line containing it does not count.
int PeopleWorld::failLines() const {
    return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), "LevelFailFunction"));
}

}  // namespace people_test
