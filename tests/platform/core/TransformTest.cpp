/*
 * Checks the pose arithmetic of transforms and the caching behind it. Fixed cases with hand-worked
 * numbers cover Euler angles, parenting, copies and listeners. A long pseudo-random run mixes
 * writes and reads on a small hierarchy and compares the cached results with slow reference
 * functions that walk the parent chain afresh. Those reference functions read only local values,
 * so a stale world cache cannot leak into the expected result.
 */
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>
#include <vector>

TEST(Transform, EulerAnglesRoundTripInZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0},      {10, 20, 30}, {350, 90.5f, 0},
                          {45, 270, 180}, {80, 359, 5}, {300, 0, 200}};
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        // The angles themselves are not compared, since different triples can describe the same
        // rotation. The quaternions are compared instead, by the absolute dot product, because q
        // and -q are the same rotation.
        const Vec3 back = math::toEuler(math::fromEuler(e));
        const Quat a = math::fromEuler(e), b = math::fromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0);
            EXPECT_LT(back[i], 360);
        }
    }
    // Roll is applied first, then pitch, then yaw: a rolled, yawed forward axis stays level.
    const Quat q = math::fromEuler({0, 90, 45});
    EXPECT_NEAR(glm::distance(q * Vec3(0, 0, 1), Vec3(1, 0, 0)), 0, 1e-5f);
    // Pitch is about x: positive pitch tips the nose down.
    EXPECT_LT((math::fromEuler({30, 0, 0}) * Vec3(0, 0, 1)).y, 0);
}

TEST(Transform, WorldPoseFollowsTheParentAndReparentingCanKeepIt) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": []})");
    GameObject* parent = ctx.scene().createObject("Parent");
    GameObject* child = ctx.scene().createObject("Child", &parent->transform());
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    parent->transform().setLocalScale({2, 2, 2});
    child->transform().setLocalPosition({0, 0, 1});
    // Scale, rotation and translation apply in that order: (0, 0, 1) doubles to (0, 0, 2), the 90
    // degree yaw turns it to (2, 0, 0), and the parent's position makes it (12, 0, 0).
    EXPECT_NEAR(glm::distance(child->transform().position(), Vec3(12, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(child->transform().inverseTransformPoint(Vec3(12, 0, 0)), Vec3(0)), 0, 1e-5f);

    // Keeping the world pose moves the parent's share into the local values, so the local scale
    // takes over the factor 2.
    child->transform().setParent(nullptr, true);
    EXPECT_NEAR(glm::distance(child->transform().position(), Vec3(12, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(child->transform().lossyScale().x, 2, 1e-5f);
    // With false the local values stay as they are: (12, 0, 0) was a world position at the root
    // and is now an offset from the parent.
    child->transform().setParent(&parent->transform(), false);
    EXPECT_NEAR(glm::distance(child->transform().localPosition(), Vec3(12, 0, 0)), 0, 1e-5f);
    // A transform never becomes its own ancestor.
    parent->transform().setParent(&child->transform());
    EXPECT_EQ(parent->transform().parent(), nullptr);

    // Cleared by hand so that the check below can only be met by the translate that follows.
    child->transform().hasChanged = false;
    parent->transform().translate({0, 1, 0}, Space::World);
    EXPECT_TRUE(child->transform().hasChanged) << "moving a parent moves its children";
}

namespace {

// World values worked out from the local ones along the parent chain, as the uncached code did.
Mat4 referenceWorld(const Transform& t) {
    // With column vectors the rightmost factor acts first: scale, then rotation, then translation.
    // The parent's matrix goes on the left for the same reason.
    const Mat4 local = glm::translate(Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                       glm::scale(Mat4(1), t.localScale());
    return t.parent() ? referenceWorld(*t.parent()) * local : local;
}
// Multiplies the rotations alone. They are not taken from the world matrix, because uneven scales
// above a rotated child put shear into it.
Quat referenceRotation(const Transform& t) {
    return t.parent() ? referenceRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
// Multiplies scales component by component and ignores the rotations between them, so under a
// rotated, unevenly scaled parent it is not the exact scale of the world matrix.
Vec3 referenceScale(const Transform& t) {
    return t.parent() ? referenceScale(*t.parent()) * t.localScale() : t.localScale();
}
// One inactive object on the way to the root is enough to make the object inactive.
bool referenceActive(const GameObject& o) {
    for (const GameObject* at = &o; at; at = at->parentObject())
        if (!at->activeSelf()) return false;
    return true;
}

// Reading the matrix here also caches it, so a call leaves the given objects freshly evaluated for
// the writes that come next. The first mismatch ends the helper, and the trace names the object.
void expectMatchesReference(const std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) {
        SCOPED_TRACE(o->name());
        const Transform& t = o->transform();
        const Mat4 want = referenceWorld(t);
        const Mat4& got = t.localToWorldMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                ASSERT_NEAR(got[c][r], want[c][r], 1e-3f) << "column " << c << " row " << r;
        // Column 3 of the matrix holds the world translation.
        ASSERT_NEAR(glm::distance(t.position(), Vec3(want[3])), 0, 1e-3f);
        ASSERT_NEAR(std::abs(glm::dot(t.rotation(), referenceRotation(t))), 1, 1e-4f);
        ASSERT_NEAR(glm::distance(t.lossyScale(), referenceScale(t)), 0, 1e-4f);
        ASSERT_EQ(o->activeInHierarchy(), referenceActive(*o));
    }
}

}  // namespace

// Cached world poses and activity stay equal to the values worked out along the chain through any
// mix of writes, scale changes, re-parenting (keeping the world or the local pose), activation and
// reads in between (a read caches, so a later write must reach every cached descendant).
TEST(Transform, CachedWorldValuesAndActivityFollowEveryChange) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": []})");
    // Twelve objects, o0 to o11, form a binary tree: the parent of i is (i - 1) / 2, so o1 and o2
    // hang under o0, and o11 under o5.
    std::vector<GameObject*> objects;
    for (int i = 0; i < 12; ++i)
        objects.push_back(ctx.scene().createObject(
            std::to_string(i).insert(0, 1, 'o'),
            i > 0 ? &objects[static_cast<std::size_t>(i - 1) / 2]->transform() : nullptr));
    // A fixed start value makes a failing round repeatable. The unsigned arithmetic wraps around,
    // which is well defined.
    std::uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are shifted out. The
        // result lies in 0 to n - 1, and n must be above zero.
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    // Maps 0..2000 to -1..1 and scales it: a draw of 500 with range 5 gives (0.5 - 1) * 5 = -2.5.
    auto value = [&](float range) { return (static_cast<float>(next(2001)) / 1000.0f - 1.0f) * range; };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        GameObject* o = objects[static_cast<std::size_t>(next(12))];
        Transform& t = o->transform();
        switch (next(8)) {
            case 0:
                t.setLocalPosition({value(5), value(5), value(5)});
                break;
            case 1:
                t.setLocalEulerAngles({value(180), value(180), value(180)});
                break;
            case 2:
                // The factors stay within 1.1..1.9, 0.5..1.5 and 1..2. None can reach zero, which
                // would leave a parent matrix without an inverse when a child keeps its world
                // pose.
                t.setLocalScale({0.5f + value(0.4f) + 1, 1 + value(0.5f), 1.5f + value(0.5f)});
                break;
            case 3:
                t.setPositionAndRotation({value(9), value(9), value(9)},
                                         math::fromEuler({value(90), value(90), 0}));
                break;
            case 4: {
                // One draw in five detaches the object. Otherwise the target may be the object
                // itself or one below it, so the run also depends on setParent refusing cycles;
                // with a cycle the reference functions would not return.
                GameObject* to = next(5) == 0 ? nullptr : objects[static_cast<std::size_t>(next(12))];
                t.setParent(to ? &to->transform() : nullptr, next(2) == 0);
                break;
            }
            case 5:
                o->setActive(!o->activeSelf());
                break;
            case 6:
                t.rotate({0, value(45), 0}, next(2) ? Space::World : Space::Self);
                break;
            default:
                break;  // a read only
        }
        // Read a few so that some are cached before the next write.
        for (int k = 0; k < 3; ++k)
            (void)objects[static_cast<std::size_t>(next(12))]->transform().localToWorldMatrix();
        (void)objects[static_cast<std::size_t>(next(12))]->activeInHierarchy();
        // Checking in intervals lets stale and cached values pile up across rounds, since a check
        // reads the whole tree. The last round is included so that the final writes are covered
        // too.
        if (round % 20 == 0 || round == 399) expectMatchesReference(objects);
    }
}

TEST(Transform, CopiesAndTemplatesStartWithTheirOwnWorldPose) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": [
        {"id": "car", "name": "Car", "position": [1, 0, 0], "scale": [2, 2, 2],
         "children": [{"id": "wheel", "name": "Wheel", "position": [0, 1, 0], "active": false,
                       "children": [{"id": "nut", "name": "Nut", "position": [0, 0, 1]}]}]}]})");
    GameObject* car = ctx.object("Car");
    const Vec3 before = car->transform().find("Wheel/Nut")->position();  // cached on the original
    // The nut's offset (0, 1, 1) below the car doubles to (0, 2, 2), and the car's position adds 1
    // to x.
    EXPECT_NEAR(glm::distance(before, Vec3(1, 2, 2)), 0, 1e-5f);
    GameObject* copy = ctx.scene().instantiate(*car, Vec3(10, 0, 0), math::fromEuler({0, 90, 0}));
    ASSERT_NE(copy, nullptr);
    const Transform* nut = copy->transform().find("Wheel/Nut");
    ASSERT_NE(nut, nullptr);
    // Yawed 90 degrees: local +z is world +x.
    EXPECT_NEAR(glm::distance(nut->position(), Vec3(12, 2, 0)), 0, 1e-4f);
    // The inactive flag sits on the wheel, and the copy takes it over. Activating the copy's wheel
    // must then leave the original's nut inactive.
    EXPECT_FALSE(nut->gameObject().activeInHierarchy());
    nut->gameObject().parentObject()->setActive(true);
    EXPECT_TRUE(nut->gameObject().activeInHierarchy());
    EXPECT_FALSE(car->transform().find("Wheel/Nut")->gameObject().activeInHierarchy());
    EXPECT_NEAR(glm::distance(car->transform().find("Wheel/Nut")->position(), before), 0, 1e-6f);
    expectMatchesReference({car, copy, &nut->gameObject()});
}

TEST(Transform, ListenersHearPoseChangesBelowThemAndNotWritesOfTheSameValues) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": []})");
    GameObject* root = ctx.scene().createObject("Root");
    GameObject* child = ctx.scene().createObject("Child", &root->transform());
    // Counts notifications. The transform is handed a plain pointer, so a counter has to be
    // removed before it goes out of scope.
    struct Counter : TransformListener {
        void worldChanged() override { ++calls; }
        int calls = 0;
    } heard, alsoHeard;
    Transform& c = child->transform();
    // Set before the listeners are added, so this write is not part of their counts.
    c.setLocalPosition({0, 0, 2});
    c.addListener(&heard);
    c.addListener(&alsoHeard);
    root->transform().setLocalPosition({1, 2, 3});
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(alsoHeard.calls, 1);

    // Same values, by every setter: still "changed" down the subtree, but no pose went stale.
    const Mat4 before = c.localToWorldMatrix();
    root->transform().hasChanged = c.hasChanged = false;
    Transform& r = root->transform();
    r.setLocalPosition(r.localPosition());
    r.setLocalRotation(r.localRotation());
    r.setLocalScale(r.localScale());
    // The root has no parent, so its world values equal its local ones and can be written back
    // unchanged.
    r.setPosition(r.position());
    r.setRotation(r.rotation());
    r.setPositionAndRotation(r.position(), r.rotation());
    c.setLocalPosition(c.localPosition());
    EXPECT_EQ(heard.calls, 1);
    EXPECT_TRUE(r.hasChanged);
    EXPECT_TRUE(c.hasChanged);
    EXPECT_EQ(c.localToWorldMatrix(), before);

    c.removeListener(&heard);
    r.setLocalEulerAngles({0, 90, 0});
    EXPECT_EQ(heard.calls, 1);
    // Two calls: the first move and this turn. The removed listener stays at one.
    EXPECT_EQ(alsoHeard.calls, 2);
    // The turn takes the local offset (0, 0, 2) to (2, 0, 0), and the root's x of 1 makes it 3.
    EXPECT_NEAR(c.position().x, 3, 1e-5f);  // the child's world pose followed the turn
    c.removeListener(&alsoHeard);
}
