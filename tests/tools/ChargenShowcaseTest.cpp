#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

// The character showcase puts the generated people on their graphs: every one of them loads its
// model, its graph fits it, and the clips move the bones.
TEST(ChargenShowcase, EveryCharacterLoadsItsModelAndMovesOnItsGraph) {
    SceneTestContext ctx;
    ctx.load("CharacterShowcase");
    ctx.step(2);
    for (const char* name : {"Rider", "Pedestrian1", "Pedestrian2", "Pedestrian3", "Pedestrian4"}) {
        SCOPED_TRACE(name);
        GameObject* person = ctx.object(name);
        ASSERT_NE(person, nullptr);
        auto* renderer = person->getComponent<SkinnedMeshRenderer>();
        auto* animator = person->getComponent<Animator>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(renderer->model(), nullptr) << renderer->modelFile();
        EXPECT_TRUE(animator->isValid());
        EXPECT_EQ(renderer->bones().size(), 21u);
    }
    // Walking moves the feet between frames; the idle woman's feet stay planted.
    auto footOf = [&](const char* name) {
        for (const Ref<GameObject>& bone : ctx.object(name)->getComponent<SkinnedMeshRenderer>()->bones())
            if (bone->name() == "Foot.L") return bone->transform().position();
        return Vec3(0);
    };
    const Vec3 walkerBefore = footOf("Pedestrian1"), idleBefore = footOf("Pedestrian2");
    ctx.stepSeconds(0.25f);
    EXPECT_GT(glm::length(footOf("Pedestrian1") - walkerBefore), 0.1f);
    EXPECT_LT(glm::length(footOf("Pedestrian2") - idleBefore), 0.03f);
}
