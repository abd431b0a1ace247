/*
 * Checks that an animator's IK pass bends a leg to a goal set from a handler, and that the
 * two-bone solver beneath gives sound turns by itself. In the scene tests a FootGoal on the
 * animator's object holds the wanted goal; a test changes its fields, calls ctx.step, and the
 * handler passes them to the animator during that step. The bones' world positions are then
 * compared with the target or the animated pose. Fields must be set before the step, as the goals
 * are reset for each evaluation.
 */
#include "platform/anim/Animator.h"
#include "platform/anim/TwoBoneIk.h"

#include "AnimatorFixture.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

using namespace animfix;

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Places the left foot's goal; records what it saw.
class FootGoal : public Behaviour, public AnimatorIKHandler {
public:
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    float weight = 1, rotationWeight = 0;
    int calls = 0;
    // Starts at -1, a value no reset goal gives, so a handler that was never called can't pass for
    // one that saw 0.
    float weightSeen = -1;  // the goal's weight when the pass called in

    void onAnimatorIK(Animator& a) override {
        ++calls;
        // Read before the setters below, or it would show this call's own weights instead of what
        // the pass started with.
        weightSeen = a.ikPositionWeight(AvatarIKGoal::LeftFoot) + a.ikRotationWeight(AvatarIKGoal::LeftFoot);
        a.setIKPosition(AvatarIKGoal::LeftFoot, position);
        a.setIKRotation(AvatarIKGoal::LeftFoot, rotation);
        a.setIKPositionWeight(AvatarIKGoal::LeftFoot, weight);
        a.setIKRotationWeight(AvatarIKGoal::LeftFoot, rotationWeight);
    }
};

class AnimatorIkTest : public ::testing::Test {
protected:
    // An empty scene has to be loaded first, since character() adds its object to ctx.scene().
    AnimatorIkTest() { ctx.loadJson(R"({"objects": []})"); }

    // The rig standing still, its left leg a limb; a FootGoal on the animator's object.
    Character character() {
        // The clip moves only the spine marker, so the leg keeps its rest pose and whatever the
        // leg does comes from the IK pass.
        json g = {{"states", {{{"name", "Stand"}, {"clip", "Still"}}}},
                  {"ik", {{"LeftFoot", {"UpperLeg.L", "LowerLeg.L", "Foot.L"}}}}};
        Character c = addCharacter(ctx.scene(), rigModel({markerClip("Still", 1.0f, 1)}), graphOf(g));
        goal = c.object->addComponent<FootGoal>();
        return c;
    }
    Vec3 hip(const Character& c) { return c.bone(kUpperLeg).position(); }
    Vec3 knee(const Character& c) { return c.bone(kLowerLeg).position(); }
    Vec3 foot(const Character& c) { return c.bone(kFoot).position(); }

    SceneTestContext ctx;
    FootGoal* goal = nullptr;
};

TEST_F(AnimatorIkTest, AReachableGoalIsReachedWithTheKneeInItsAnimatedPlane) {
    // The hip is at (-0.1, 1, 0) and the leg is 1 m long when straight. All four targets are
    // within that: the first is 0.7 m away, the last about 0.51 m.
    const Vec3 targets[] = {
        {-0.1f, 0.3f, 0.0f}, {-0.1f, 0.4f, 0.3f}, {0.2f, 0.35f, -0.2f}, {-0.4f, 0.9f, 0.4f}};
    Character c = character();
    for (const Vec3& target : targets) {
        SCOPED_TRACE(testing::Message() << target.x << ", " << target.y << ", " << target.z);
        goal->position = target;
        ctx.step();
        EXPECT_LT(glm::distance(foot(c), target), 0.001f);
        EXPECT_NEAR(glm::distance(hip(c), knee(c)), kThigh, 1e-4f);
        EXPECT_NEAR(glm::distance(knee(c), foot(c)), kShin, 1e-4f);
    }
    // Straight below the hip the knee still points forward, as animated.
    goal->position = Vec3(-0.1f, 0.3f, 0.0f);
    ctx.step();
    // With the foot 0.7 m below the hip, the knee is 0.35 m down and sqrt(0.5² - 0.35²), about
    // 0.36 m, to the front. A knee bent backwards would have a negative z.
    EXPECT_GT(knee(c).z, 0.1f);
    EXPECT_NEAR(knee(c).x, -0.1f, 1e-4f);
}

TEST_F(AnimatorIkTest, HalfAWeightPutsTheFootHalfWay) {
    Character c = character();
    // A step with weight 0 gives the animated foot position that the later steps are measured
    // against.
    goal->weight = 0;
    ctx.step();
    const Vec3 animated = foot(c);
    const Vec3 target(-0.1f, 0.4f, 0.3f);
    goal->position = target;
    goal->weight = 0.5f;
    ctx.step();
    // The weight blends positions, not joint angles: the foot lands on the midpoint of the
    // straight line from the animated foot to the target.
    EXPECT_LT(glm::distance(foot(c), (animated + target) * 0.5f), 0.001f);
    goal->weight = 0;
    ctx.step();
    EXPECT_LT(glm::distance(foot(c), animated), 1e-5f) << "weight 0: the animated limb";
}

TEST_F(AnimatorIkTest, AnUnreachableGoalStretchesTheLegStraightAtIt) {
    Character c = character();
    const Vec3 target(1.5f, -2.0f, 2.0f);
    goal->position = target;
    ctx.step();
    // The target is nearly 4 m from the hip and the leg is 1 m long, so the foot should stop 1 m
    // along this direction with the knee at 0.5 m.
    const Vec3 dir = glm::normalize(target - hip(c));
    EXPECT_LT(glm::distance(foot(c), hip(c) + dir * (kThigh + kShin)), 1e-3f);
    EXPECT_LT(glm::distance(knee(c), hip(c) + dir * kThigh), 1e-3f);
}

TEST_F(AnimatorIkTest, DegenerateGoalsGiveNoNaN) {
    Character c = character();
    const Vec3 h = hip(c);
    const Vec3 k = knee(c);
    const float nan = std::nanf("");
    // In turn: no distance from the hip, the knee itself, a distance near float precision, a NaN,
    // and a length whose square overflows a float. One character takes them all, so a bad value
    // that stuck in a bone would show in later rounds too.
    const Vec3 targets[] = {h, k, h + Vec3(0, 1e-7f, 0), Vec3(nan, 0, 0), Vec3(1e30f, 0, 0)};
    for (const Vec3& target : targets) {
        goal->position = target;
        // A quaternion of length 0 can't be normalised; the full rotation weight makes sure that
        // it is used.
        goal->rotation = Quat(0, 0, 0, 0);
        goal->rotationWeight = 1;
        ctx.step();
        for (int j : {kUpperLeg, kLowerLeg, kFoot}) {
            EXPECT_TRUE(finite(c.bone(j).position()));
            EXPECT_TRUE(finite(c.bone(j).rotation()));
        }
    }
}

TEST_F(AnimatorIkTest, RotationWeightTurnsTheFootTowardsTheGoalRotation) {
    Character c = character();
    goal->weight = 0;
    goal->rotation = math::fromEuler(Vec3(30, 90, 0));
    for (float w : {1.0f, 0.5f}) {
        SCOPED_TRACE(w);
        goal->rotationWeight = w;
        ctx.step();
        const float angle = glm::degrees(glm::angle(glm::inverse(goal->rotation) * c.bone(kFoot).rotation()));
        // The foot is animated without rotation, so the goal's own angle is the whole turn. A
        // quaternion and its negative are the same rotation, hence the smaller of the angle and
        // 360 minus it. At weight 0.5 half of that turn must remain.
        const float full = std::min(glm::degrees(glm::angle(goal->rotation)),
                                    360 - glm::degrees(glm::angle(goal->rotation)));
        EXPECT_NEAR(std::min(angle, 360 - angle), full * (1 - w), 0.05f);
    }
}

TEST_F(AnimatorIkTest, HandlersOnTheOwnObjectAreCalledOncePerEvaluationWithGoalsReset) {
    Character c = character();
    // Two handlers that must stay silent: this one is disabled, and the other is enabled but sits
    // on a child object.
    FootGoal* off = c.object->addComponent<FootGoal>();
    off->setEnabled(false);
    GameObject* child = ctx.scene().createObject("Child", &c.object->transform());
    FootGoal* below = child->addComponent<FootGoal>();
    goal->position = foot(c);
    ctx.step(3);
    EXPECT_EQ(goal->calls, 3);
    EXPECT_FLOAT_EQ(goal->weightSeen, 0.0f) << "the weights set last time were reset";
    // The weights stay readable after the pass, so the reset comes before the next call of the
    // handlers and not at the end of this one.
    EXPECT_FLOAT_EQ(c.animator->ikPositionWeight(AvatarIKGoal::LeftFoot), 1.0f);
    EXPECT_EQ(off->calls, 0);
    EXPECT_EQ(below->calls, 0);
    c.animator->setEnabled(false);
    ctx.step(2);
    EXPECT_EQ(goal->calls, 3) << "no evaluation, no pass";
}

TEST(TwoBoneIk, SolvesFiniteTurnsThatKeepTheBoneLengths) {
    const Vec3 a(0, 1, 0), b(0, 0.5f, 0.1f), c(0, 0, 0);
    const Vec3 hint(0, 0, 1);
    struct Case {
        const char* what;
        Vec3 target;
        bool reached;
    };
    // Where `reached` is false only the check on the end point is dropped; finite turns and
    // unchanged bone lengths are still required.
    const Case cases[] = {
        {"reachable", {0.3f, 0.4f, 0.2f}, true}, {"at the end", c, true},
        {"too far", {0, -5, 0}, false},          {"too close", {0, 0.999f, 0}, false},
        {"at the upper joint", a, false},
    };
    const float l1 = glm::distance(a, b), l2 = glm::distance(b, c);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const TwoBoneTurns t = solveTwoBoneIk(a, b, c, k.target, hint);
        ASSERT_TRUE(finite(t.upper) && finite(t.lower));
        const Vec3 nb = a + t.upper * (b - a);
        // The lower turn applies on top of the upper one: the second bone is first carried along
        // by t.upper, then turned by t.lower. Swapping the two would put the end elsewhere.
        const Vec3 nc = nb + t.lower * (t.upper * (c - b));
        EXPECT_NEAR(glm::distance(a, nb), l1, 1e-5f);
        EXPECT_NEAR(glm::distance(nb, nc), l2, 1e-5f);
        if (k.reached) {
            EXPECT_LT(glm::distance(nc, k.target), 1e-4f);
        }
    }
    // A straight limb bends towards the hint.
    const TwoBoneTurns straight = solveTwoBoneIk(a, Vec3(0, 0.5f, 0), c, Vec3(0, 0.2f, 0), hint);
    // The target is 0.8 from the upper joint and both bones are 0.5 long, so the middle joint
    // moves sqrt(0.5² - 0.4²) = 0.3 sideways. A straight limb has no bend plane of its own, so the
    // hint must choose the side.
    EXPECT_GT((a + straight.upper * Vec3(0, -0.5f, 0)).z, 0.1f);
    // Bones of no length: nothing to bend, nothing broken.
    for (const TwoBoneTurns& t :
         {solveTwoBoneIk(a, a, c, Vec3(1, 0, 0), hint), solveTwoBoneIk(a, a, a, a, Vec3(0.0f))})
        EXPECT_TRUE(finite(t.upper) && finite(t.lower));
    // A zero vector has no direction to turn from, so the result is exactly the identity.
    EXPECT_EQ(rotationBetween(Vec3(0.0f), Vec3(1, 0, 0)), Quat(1, 0, 0, 0));
    // Opposite vectors have a zero cross product and so give no axis; a half turn about some
    // perpendicular axis has to be chosen.
    const Quat flip = rotationBetween(Vec3(0, 1, 0), Vec3(0, -1, 0));
    EXPECT_LT(glm::distance(flip * Vec3(0, 1, 0), Vec3(0, -1, 0)), 1e-5f);
}

}  // namespace
