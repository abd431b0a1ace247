/*
 * Checks the pedestrian templates in two ways: by loading each one into a small test world and
 * inspecting its components, and by reading the city scene file to see which templates its traffic
 * component lists. The first part needs the level fixture and a baked surface; the second parses
 * JSON only and creates no objects.
 */
#include "traffic/PedestrianScene.h"

#include "platform/anim/Animator.h"
#include "platform/anim/Ragdoll.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "traffic/AICharacterControl.h"
#include "traffic/AIContoller.h"
#include "traffic/DestroyGameObject.h"
#include "traffic/ThirdPersonCharacter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

using namespace people_test;

namespace {
class PedestrianTemplates : public level_test::LevelPlayTest {};
}  // namespace

// Each look loads as a complete pedestrian standing on the walking surface: the tag and layer the
// spawner and the cars look for, a kinematic body and capsule, an agent at walking pace that moves
// it but does not turn it, the controller and motor with footsteps, and a recycler that watches the
// skinned model, which goes limp when its animator stops.
TEST_F(PedestrianTemplates, EveryLookIsACompletePedestrian) {
    for (int n = 1; n <= 4; ++n) {
        const std::string name = "Pedestrian" + std::to_string(n);
        SCOPED_TRACE(name);
        PeopleWorld world(flatSquare(20));
        world.load({ground(30), {{"id", "walker"}, {"template", name}, {"position", {0, 0, 0}}}});
        world.play.ctx->step(2);
        // Searched by tag, not by id, so a template without the "Human" tag leaves this null and
        // stops at the assertion below.
        GameObject* walker = nullptr;
        for (GameObject* root : world.play.ctx->scene().rootObjects())
            if (root->compareTag("Human")) walker = root;
        ASSERT_NE(walker, nullptr);
        EXPECT_EQ(walker->layer(), 13) << "the \"Human\" layer";
        ASSERT_NE(walker->getComponent<Rigidbody>(), nullptr);
        EXPECT_TRUE(walker->getComponent<Rigidbody>()->isKinematic());
        const CapsuleCollider* capsule = walker->getComponent<CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        // Half the 1.8 m height of the hand-built pedestrian, which puts the bottom of such a
        // capsule at the walker's feet.
        EXPECT_NEAR(capsule->center().y, 0.9f, 1e-4f);
        const NavMeshAgent* agent = walker->getComponent<NavMeshAgent>();
        ASSERT_NE(agent, nullptr);
        EXPECT_NEAR(agent->speed, 1.4f, 0.2f);
        EXPECT_GT(agent->stoppingDistance, 0.0f);
        EXPECT_FALSE(agent->updateRotation());
        EXPECT_TRUE(agent->isOnNavMesh());
        ASSERT_NE(walker->getComponent<AICharacterControl>(), nullptr);
        const ThirdPersonCharacter* motor = walker->getComponent<ThirdPersonCharacter>();
        ASSERT_NE(motor, nullptr);
        EXPECT_TRUE(motor->footsSoundActive);
        // Two is the least that lets the motor avoid playing the same step twice in a row.
        EXPECT_GE(motor->m_FootstepSounds.size(), 2u);
        for (const AudioClipHandle& step : motor->m_FootstepSounds) EXPECT_TRUE(step) << step.name;
        EXPECT_NE(walker->getComponent<AudioSource>(), nullptr);

        const DestroyGameObject* recycler = walker->getComponent<DestroyGameObject>();
        ASSERT_NE(recycler, nullptr);
        EXPECT_TRUE(recycler->human);
        EXPECT_FALSE(recycler->vehicle);
        // The link must lead to this very instance, not merely to some root.
        EXPECT_EQ(recycler->myRoot.get(), walker);
        // Asserted, not just expected, because the next line dereferences it.
        ASSERT_TRUE(recycler->myBody.skinned);
        const GameObject& model = recycler->myBody.skinned->gameObject();
        EXPECT_EQ(model.name(), "Model");
        // The model file is named after the template, so four different looks load four different
        // files.
        EXPECT_EQ(recycler->myBody.skinned->modelFile(), "characters/" + name + ".glb");
        ASSERT_NE(model.getComponent<Animator>(), nullptr);
        ASSERT_NE(model.getComponent<Ragdoll>(), nullptr);
    }
}

TEST(PedestrianTemplatesInTheCity, TheTrafficManagerDrawsFromAllFourLooks) {
    std::ifstream file(std::string(VANTREL_ASSETS_DIR) + "/scenes/SmallCity.json");
    const json scene = json::parse(file);
    json prefabs;
    // A std::function, because the lambda calls itself for child objects; the component may sit at
    // any depth. If none is found, prefabs stays null and the comparison fails.
    std::function<void(const json&)> look = [&](const json& o) {
        for (const json& c : o.value("components", json::array()))
            if (c.value("type", "") == "AIContoller") prefabs = c["humansPrefabs"];
        for (const json& child : o.value("children", json::array())) look(child);
    };
    for (const json& o : scene["objects"]) look(o);
    // Compared as a JSON array, so the order counts as well as the four names.
    EXPECT_EQ(prefabs, json({"Pedestrian1", "Pedestrian2", "Pedestrian3", "Pedestrian4"}));
}
