/*
 * Checks that the visibility flags of mesh renderers equal a plain frustum test of their boxes,
 * and that drawing batches follow material changes. The bounds tree is first compared alone with a
 * linear scan; then a large scene is stepped and compared again after each round of changes. The
 * flags are brought up to date by the step, so a check has to come after one. Smaller tests cover
 * a mesh reshaped in place and a child carried by a physics body. Random values come from fixed
 * seeds, so adding or removing a call to the generator changes the values that follow it.
 */
#include "platform/core/Scene.h"
#include "platform/render/BoundsTree.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A linear congruential generator whose unsigned arithmetic wraps at 32 bits. The low bits of such
// a generator repeat after short periods, so next drops eight of them before taking the remainder.
struct Lcg {
    std::uint32_t seed;
    // Gives 0 to n - 1, so n must be above zero.
    int next(int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    }
    // next(10001) gives 0 to 10000, so both ends can come up. For example, value(-5, 5) with a
    // draw of 2500 gives -5 + 10 * 0.25 = -2.5.
    float value(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next(10001)) / 10000.0f; }
};

// Every renderer's flag against the camera's own test of its box, as testing each one would set it.
void expectBruteForceVisibility(Scene& scene, const char* when) {
    SCOPED_TRACE(when);
    const Camera* cam = Camera::main(scene);
    // A failed ASSERT returns from this helper only; the test that called it carries on.
    ASSERT_NE(cam, nullptr);
    const Frustum f = cam->frustum();
    int seen = 0;
    for (MeshRenderer* r : scene.findObjectsOfType<MeshRenderer>()) {
        SCOPED_TRACE(r->gameObject().name());
        // A renderer that is switched off must read as not visible even when its box lies in the
        // view.
        const bool want = r->isActiveAndEnabled() && f.intersects(r->bounds());
        ASSERT_EQ(r->isVisible(), want) << (r->isStatic() ? "static" : "moving");
        seen += want ? 1 : 0;
    }
    // Without this, a camera that looks at nothing would pass with every flag false.
    EXPECT_GT(seen, 0);
}

}  // namespace

TEST(BoundsTree, QueryFindsExactlyTheBoxesTheFrustumIntersects) {
    Lcg rng{7};
    std::vector<Bounds> boxes;
    for (int i = 0; i < 3000; ++i)
        boxes.push_back({{rng.value(-300, 300), rng.value(-20, 20), rng.value(-300, 300)},
                         {rng.value(0, 6), rng.value(0, 3), rng.value(0, 6)}});
    boxes.push_back({{5, 5, 5}, {0, 0, 0}});                                 // a point
    // Equal boxes cannot be told apart by position, so the build has to cope with a group that no
    // split by place divides.
    for (int i = 0; i < 40; ++i) boxes.push_back({{50, 0, 50}, {1, 1, 1}});  // many in one place
    BoundsTree tree;
    tree.build(boxes);
    EXPECT_EQ(tree.size(), boxes.size());
    for (int view = 0; view < 60; ++view) {
        SCOPED_TRACE(view);
        const Vec3 eye(rng.value(-200, 200), rng.value(-5, 30), rng.value(-200, 200));
        const Vec3 target(rng.value(-300, 300), rng.value(-10, 10), rng.value(-300, 300));
        const Mat4 viewMatrix = glm::lookAt(eye, target, Vec3(0, 1, 0));
        // The angles are in radians, about 17 to 92 degrees, and the far plane lies at 20 to 500,
        // so both narrow short views and wide deep ones are tried.
        const Frustum f = Frustum::fromMatrix(
            glm::perspective(rng.value(0.3f, 1.6f), 16.0f / 9.0f, 0.3f, rng.value(20, 500)) * viewMatrix);
        std::vector<std::uint32_t> got;
        tree.query(f, got);
        // The test relies on no order from the query. The scan below yields ascending indices, so
        // the result is sorted to match; an index reported twice would still fail the comparison.
        std::sort(got.begin(), got.end());
        std::vector<std::uint32_t> want;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (f.intersects(boxes[i])) want.push_back(static_cast<std::uint32_t>(i));
        ASSERT_EQ(got, want);
    }
    // Building again from an empty list must drop the 3041 boxes of the first build.
    tree.build({});
    std::vector<std::uint32_t> none;
    tree.query(Frustum::fromMatrix(glm::perspective(1.0f, 1.0f, 0.3f, 100.0f)), none);
    EXPECT_TRUE(none.empty());
}

// Static and moving renderers, flat and in hierarchies, seen by a camera that turns: the flags equal
// what testing every box would give, also after statics are moved, switched off, destroyed, added,
// or turned into moving ones.
TEST(RenderCulling, StaticTreeAndMovingRenderersAgreeWithTestingEveryBox) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": [{"id": "cam", "name": "Cam", "tag": "MainCamera",
                                  "components": [{"type": "Camera", "farClipPlane": 150}]}]})");
    Lcg rng{99};
    std::vector<MeshRenderer*> renderers;
    Transform* parent = nullptr;
    for (int i = 0; i < 600; ++i) {
        // One draw in three starts a new root; otherwise the object hangs below the one made
        // before it, so a chain has about three objects on average.
        if (rng.next(3) == 0) parent = nullptr;  // chains of a few levels
        // Gives r0, r1 and so on, the names that the trace in the check prints on a failure.
        GameObject* o = ctx.scene().createObject(std::to_string(i).insert(0, 1, 'r'), parent);
        o->transform().setPosition({rng.value(-150, 150), rng.value(-5, 5), rng.value(-150, 150)});
        o->transform().setLocalEulerAngles({0, rng.value(0, 360), 0});
        o->transform().setLocalScale(Vec3(rng.value(0.5f, 3)));
        auto* r = o->addComponent<MeshRenderer>();
        r->setPrimitive(i % 2 ? Mesh::Primitive::Box : Mesh::Primitive::Sphere);
        // Three draws in four are not zero, so about 450 of the 600 are static. The count above
        // 300 expected further down rests on this.
        r->setStatic(rng.next(4) != 0);
        renderers.push_back(r);
        parent = &o->transform();
    }
    Transform& cam = ctx.object("Cam")->transform();
    // Eight turns of 45 degrees go once round the full circle.
    for (int turn = 0; turn < 8; ++turn) {
        cam.setEulerAngles({0, 45.0f * static_cast<float>(turn), 0});
        ctx.step();
        expectBruteForceVisibility(ctx.scene(), "turning");
    }
    EXPECT_GT(ctx.runtime().system<RenderSystem>()->stats().staticRenderers, 300);

    // A static one's parent moves: the tree is made again from the new boxes.
    for (int i = 0; i < 30; ++i) {
        // The write goes to the root of the chain, so a static renderer further down changes its
        // world box without being written itself.
        MeshRenderer* r = renderers[static_cast<std::size_t>(rng.next(600))];
        r->transform().root().translate({rng.value(-40, 40), 0, rng.value(-40, 40)}, Space::World);
    }
    ctx.step();
    expectBruteForceVisibility(ctx.scene(), "after statics moved");

    // Moving ones keep their world boxes between frames: a write anywhere up the chain, of any kind
    // (move, turn, scale, new parent), must reach every box below it.
    for (int i = 0; i < 60; ++i) {
        Transform& root = renderers[static_cast<std::size_t>(rng.next(600))]->transform().root();
        switch (i % 4) {
            case 0:
                root.translate({rng.value(-60, 60), 0, rng.value(-60, 60)}, Space::World);
                break;
            case 1:
                root.rotate({0, rng.value(30, 180), 0}, Space::World);
                break;
            case 2:
                root.setLocalScale(Vec3(rng.value(0.2f, 4)));
                break;
            default:
                root.setParent(&renderers[static_cast<std::size_t>(rng.next(600))]->transform().root());
        }
        // Checks after i = 19, 39 and 59, so each check follows five more writes of each of the
        // four kinds.
        if (i % 20 == 19) {
            ctx.step();
            expectBruteForceVisibility(ctx.scene(), "after moving ones' ancestors moved");
        }
    }

    for (int i = 0; i < 40; ++i) renderers[static_cast<std::size_t>(i)]->setEnabled(false);
    for (int i = 40; i < 60; ++i) renderers[static_cast<std::size_t>(i)]->gameObject().setActive(false);
    for (int i = 60; i < 80; ++i) ctx.scene().destroy(&renderers[static_cast<std::size_t>(i)]->gameObject());
    // The flip works both ways: static renderers become moving ones and moving ones become static,
    // all before a single step takes the changes in.
    for (int i = 80; i < 120; ++i)
        renderers[static_cast<std::size_t>(i)]->setStatic(
            !renderers[static_cast<std::size_t>(i)]->isStatic());
    ctx.step();
    // The check gathers its renderers from the scene and does not use this list, so it does not go
    // through the pointers kept here.
    renderers.erase(renderers.begin(), renderers.begin() + 80);  // some of these are gone
    expectBruteForceVisibility(ctx.scene(), "after switching off, destroying and changing kind");
    GameObject* added = ctx.scene().createObject("added");
    // The camera was left at its last turn, 7 * 45 = 315 degrees, so from the origin this spot
    // lies 45 degrees to the side of its axis and not straight ahead.
    added->transform().setPosition({0, 0, 20});
    added->addComponent<MeshRenderer>()->setStatic(true);
    added->getComponent<MeshRenderer>()->setPrimitive(Mesh::Primitive::Box);
    ctx.step();
    EXPECT_TRUE(added->getComponent<MeshRenderer>()->isVisible());
    expectBruteForceVisibility(ctx.scene(), "after adding a static one");
}

TEST(RenderCulling, ReshapingAMeshAfterItWasSeenMovesItsBox) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": [{"id": "cam", "name": "Cam", "tag": "MainCamera",
                                  "components": [{"type": "Camera", "farClipPlane": 100}]}]})");
    GameObject* o = ctx.scene().createObject("Strip");
    auto mesh = std::make_shared<Mesh>("strip");
    // Rewrites the same Mesh object each time. The renderer keeps the same pointer throughout, so
    // comparing pointers would not reveal the new shape.
    auto quadAt = [&](float z) {
        mesh->setVertices({{-1, 0, z}, {1, 0, z}, {1, 0, z + 1}, {-1, 0, z + 1}});
        mesh->setTriangles({0, 1, 2, 0, 2, 3});
    };
    quadAt(10);
    auto* r = o->addComponent<MeshRenderer>();
    r->setMesh(mesh);
    ctx.step();
    EXPECT_TRUE(r->isVisible());
    quadAt(-10);  // behind the camera; nothing wrote the transform
    ctx.step();
    EXPECT_FALSE(r->isVisible());
    // The way back matters as well: a renderer that is culled must still have its box brought up
    // to date, or it would stay hidden for good.
    quadAt(20);
    ctx.step();
    EXPECT_TRUE(r->isVisible());
}

TEST(RenderCulling, ChildOfAPhysicsBodyIsCulledWhereTheBodyFell) {
    SceneTestContext ctx;
    // The body starts 20 m in front of the camera, where a 30 degree view is only about 2 * 20 *
    // tan(15) = 10.7 m across.
    ctx.loadJson(R"({"objects": [
        {"id": "cam", "name": "Cam", "position": [0, 0, -10],
         "components": [{"type": "Camera", "fieldOfView": 30, "farClipPlane": 100}]},
        {"id": "body", "name": "Body", "position": [0, 0, 10],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}],
         "children": [{"id": "shell", "name": "Shell", "position": [0, 1, 0],
                       "components": [{"type": "MeshRenderer", "mesh": "Box"}]}]}]})");
    auto* shell = ctx.object("Shell")->getComponent<MeshRenderer>();
    ctx.step();
    EXPECT_TRUE(shell->isVisible());
    const float before = shell->bounds().center.y;
    ctx.stepSeconds(2.0f);  // falls about 20 m, out of the narrow view
    EXPECT_LT(shell->bounds().center.y, before - 10);
    // The shell keeps its local offset of 1 above the body, so its box must follow the fallen
    // parent although nothing wrote the shell's own transform.
    EXPECT_NEAR(shell->bounds().center.y, ctx.object("Body")->transform().position().y + 1, 1e-3f);
    EXPECT_FALSE(shell->isVisible());
}

TEST(RenderCulling, MaterialChangesRegroupBatches) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": [
        {"id": "cam", "name": "Cam", "components": [{"type": "Camera"}]},
        {"id": "a", "name": "A", "position": [-1, 0, 8], "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
        {"id": "b", "name": "B", "position": [1, 0, 8], "components": [{"type": "MeshRenderer", "mesh": "Box"}]}]})");
    auto& render = *ctx.runtime().system<RenderSystem>();
    auto* b = ctx.object("B")->getComponent<MeshRenderer>();
    EXPECT_EQ(render.prepare(640, 360).views[0].batches.size(), 1u);
    Material red = b->material();
    red.color = Color{1, 0, 0, 1};
    b->setMaterial(red);
    const RenderFrame& split = render.prepare(640, 360);
    ASSERT_EQ(split.views[0].batches.size(), 2u);
    // The order of the two batches is left open, so either may be the red one.
    const bool redDrawn =
        *split.views[0].batches[0].material == red || *split.views[0].batches[1].material == red;
    EXPECT_TRUE(redDrawn);
    b->setMaterial(ctx.object("A")->getComponent<MeshRenderer>()->material());
    EXPECT_EQ(render.prepare(640, 360).views[0].batches.size(), 1u);
    // A scene file's material is keyed when it is read, copies included.
    GameObject* copy = ctx.scene().instantiate(*ctx.object("B"));
    copy->getComponent<MeshRenderer>()->setMaterial(red);
    ctx.scene().instantiate(*copy);
    // Four boxes now carry two materials, A and B the plain one and both copies the red one, hence
    // two batches.
    EXPECT_EQ(render.prepare(640, 360).views[0].batches.size(), 2u);
}
