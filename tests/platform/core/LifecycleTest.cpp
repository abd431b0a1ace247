/*
 * Checks the order and timing of component hooks through a recorder that writes lines such as
 * "a.awake" to a shared log, which the tests filter and compare. Loading or creating an object
 * wakes and enables it at once, while starts, frame hooks, deferred destruction and requested
 * scene loads happen inside `step()`. The log belongs to the type, not to one object, so tests
 * clear it between phases to see just the next one. Frames last 1/60 s and fixed steps 0.02 s of
 * scaled time, so a frame can pass without a fixed step.
 */
#include "platform/core/Fields.h"
#include "support/SceneTestContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Creates a recorder object from its frame hook, and destroys another one from it.
class Spawner : public Behaviour {
public:
    bool spawned = false;
    Ref<GameObject> victim;
    void describe(Fields& f) override { f("victim", victim); }
    void update() override {
        // Acts in the first frame only; otherwise each frame would create another "made" and
        // lengthen the log.
        if (spawned) return;
        spawned = true;
        GameObject* made = scene().createObject("made");
        made->addComponent<HookRecorder>("made");
        if (victim) scene().destroy(victim.get());
    }
};

// Two recorders run. The other two are held back in different ways, one by an inactive object and
// one by a disabled component, so tests can tell the effects apart.
const char* kTwoRecorders = R"({
    "objects": [
        {"id": "a", "name": "A", "components": [{"type": "HookRecorder", "label": "a"}]},
        {"id": "b", "name": "B", "components": [{"type": "HookRecorder", "label": "b"}]},
        {"id": "off", "name": "Off", "active": false, "components": [{"type": "HookRecorder", "label": "off"}]},
        {"id": "dis", "name": "Dis", "components": [{"type": "HookRecorder", "label": "dis", "enabled": false}]}
    ]
})";

} // namespace

TEST(Lifecycle, SceneLoadWakesAllThenEnablesThenStartsBeforeTheFirstFrame) {
    SceneTestContext ctx;
    ctx.loadJson(kTwoRecorders);
    // Inactive objects do not wake; disabled components wake but neither enable nor start.
    EXPECT_THAT(HookRecorder::log(), ElementsAre("a.awake", "b.awake", "dis.awake", "a.enable", "b.enable"));
    HookRecorder::log().clear();
    ctx.step();
    EXPECT_THAT(HookRecorder::filtered("start"), ElementsAre("a.start", "b.start"));
    const auto& log = HookRecorder::log();
    // Compares positions in the log. b starts after a, and a updates before b, so b's start ahead
    // of a's update puts both starts before both updates.
    EXPECT_LT(std::find(log.begin(), log.end(), "b.start") - log.begin(),
              std::find(log.begin(), log.end(), "a.update") - log.begin());
    EXPECT_TRUE(HookRecorder::filtered("off.").empty());
    EXPECT_TRUE(HookRecorder::filtered("dis.update").empty());
}

TEST(Lifecycle, ActivatingAndEnablingLaterRunsTheMissingHooksOnce) {
    SceneTestContext ctx;
    ctx.loadJson(kTwoRecorders);
    ctx.step();
    HookRecorder::log().clear();
    // Off never woke, so activating it runs awake and then enable. Dis already woke at load and
    // lacks just its enable.
    ctx.object("Off")->setActive(true);
    ctx.object("Dis")->getComponent<HookRecorder>()->setEnabled(true);
    EXPECT_THAT(HookRecorder::log(), ElementsAre("off.awake", "off.enable", "dis.enable"));
    ctx.step();
    EXPECT_THAT(HookRecorder::filtered("start"), ElementsAre("off.start", "dis.start"));
    HookRecorder::log().clear();
    // Switching off and on again repeats disable and enable, but neither awake nor start: those
    // have already run.
    ctx.object("Off")->setActive(false);
    ctx.object("Off")->setActive(true);
    ctx.step();
    EXPECT_THAT(HookRecorder::filtered("off."), ElementsAre("off.disable", "off.enable", "off.fixed", "off.update", "off.late"));
}

TEST(Lifecycle, ObjectsCreatedDuringPlayWakeAtOnceAndStartBeforeTheirNextFrame) {
    SceneTestContext ctx;
    ctx.registry().add<Spawner>("Spawner");
    ctx.loadJson(R"({"objects": [
        {"id": "s", "name": "S", "components": [{"type": "Spawner", "victim": "#b"}]},
        {"id": "b", "name": "B", "components": [{"type": "HookRecorder", "label": "b"}]}
    ]})");
    // The first frame is shorter than a fixed step (1/60 s against 0.02 s), so b records no
    // "b.fixed" here. Two frames make 0.033 s, which is why "made.fixed" shows up after the next
    // step.
    ctx.step();
    // Made in the frame hook: woken and enabled at once; no frame hook until it has started.
    EXPECT_THAT(HookRecorder::filtered("made."), ElementsAre("made.awake", "made.enable"));
    // Destroyed in the same frame: the rest of the frame still ran for it, the teardown came at the end.
    EXPECT_THAT(HookRecorder::filtered("b."),
                ElementsAre("b.awake", "b.enable", "b.start", "b.update", "b.late", "b.disable", "b.destroy"));
    EXPECT_EQ(ctx.object("B"), nullptr);
    HookRecorder::log().clear();
    ctx.step();
    EXPECT_THAT(HookRecorder::filtered("made."), ElementsAre("made.start", "made.fixed", "made.update", "made.late"));
}

TEST(Lifecycle, SceneLoadRequestedDuringAFrameIsAppliedAtItsEndAndKeptObjectsAreNotWokenAgain) {
    TempDir assets;
    assets.write("scenes/First.json", R"({"scene": "First", "objects": [
        {"id": "keep", "name": "Keep", "components": [{"type": "HookRecorder", "label": "keep"}]},
        {"id": "gone", "name": "Gone", "components": [{"type": "HookRecorder", "label": "gone"}]}]})");
    assets.write("scenes/Second.json", R"({"scene": "Second", "objects": [
        {"id": "new", "name": "New", "components": [{"type": "HookRecorder", "label": "new"}]}]})");
    SceneTestContext ctx({assets.path()});
    ctx.load("First");
    ctx.step();
    ctx.scene().dontDestroyOnLoad(*ctx.object("Keep"));
    HookRecorder::log().clear();

    // Only queues the change: First stays current through the frame, so its objects still get
    // their hooks, and the swap comes at the end of `step()`.
    ctx.runtime().loadScene("Second");
    EXPECT_EQ(ctx.scene().name(), "First");
    ctx.step();
    EXPECT_EQ(ctx.scene().name(), "Second");
    EXPECT_THAT(HookRecorder::filtered("gone."), ElementsAre("gone.fixed", "gone.update", "gone.late", "gone.disable", "gone.destroy"));
    // New wakes after the hooks of this frame have run, so its start waits for the next one.
    EXPECT_THAT(HookRecorder::filtered("new."), ElementsAre("new.awake", "new.enable"));
    EXPECT_TRUE(HookRecorder::filtered("keep.awake").empty());
    EXPECT_NE(ctx.object("Keep"), nullptr);
    EXPECT_EQ(ctx.object("Gone"), nullptr);
    EXPECT_FLOAT_EQ(ctx.runtime().clock().timeSinceLevelLoad(), 0.0f);
}

TEST(Lifecycle, ARequestedSceneThatCannotLoadStopsTheRuntimeWithItsMessage) {
    SceneTestContext ctx;
    ctx.load("Boot");
    LogCapture log;
    // The request itself does not fail; the missing scene shows when the step applies it. That
    // sets quit, exit code 1 and a message rather than throwing, and Boot stays the current scene.
    ctx.runtime().loadScene("NoSuchScene");
    ctx.step();
    EXPECT_TRUE(ctx.runtime().quitRequested());
    EXPECT_EQ(ctx.runtime().exitCode(), 1);
    EXPECT_NE(ctx.runtime().failure().find("NoSuchScene"), std::string::npos);
    EXPECT_EQ(ctx.scene().name(), "Boot");
}

TEST(Lifecycle, DestroyedReferencesReadEmptyAndDeferredDestroyWaitsForTheEndOfTheFrame) {
    SceneTestContext ctx;
    ctx.loadJson(kTwoRecorders);
    GameObject* a = ctx.object("A");
    Ref<GameObject> object = a->ref();
    Ref<HookRecorder> component = refTo(a->getComponent<HookRecorder>());
    // Built from the pointer and the liveness of the owning object, so it empties together with
    // that object.
    Ref<Transform> transform(&a->transform(), a->liveness());
    ctx.scene().destroy(a);
    EXPECT_TRUE(object) << "still there until the frame ends";
    ctx.step();
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_FALSE(transform);
    EXPECT_EQ(component.get(), nullptr);

    // After a delay of simulation time, which a time scale of 0 holds back.
    GameObject* b = ctx.object("B");
    Ref<GameObject> later = b->ref();
    // The 0.5 s count in simulation time: 2 s of frames at scale 0 add nothing, so the object
    // lives until 0.5 s at scale 1 have passed.
    ctx.scene().destroy(b, 0.5f);
    ctx.runtime().clock().setTimeScale(0);
    ctx.stepSeconds(2);
    EXPECT_TRUE(later);
    ctx.runtime().clock().setTimeScale(1);
    ctx.stepSeconds(0.5f);
    EXPECT_FALSE(later);
}

TEST(Lifecycle, DestroyingAParentTakesItsChildrenAndAHookThatThrowsIsLoggedNotFatal) {
    struct Thrower : Behaviour {
        void update() override { throw std::runtime_error("boom"); }
    };
    SceneTestContext ctx;
    ctx.registry().add<Thrower>("Thrower");
    ctx.loadJson(R"({"objects": [
        {"id": "p", "name": "P", "components": [{"type": "Thrower"}],
         "children": [{"id": "c", "name": "C", "components": [{"type": "HookRecorder", "label": "c"}]}]}]})");
    LogCapture log;
    // Two frames give two throws and two logged errors, and c, whose parent throws, is still
    // updated in both.
    ctx.step(2);
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_NE(log.errors()[0].find("boom"), std::string::npos);
    EXPECT_EQ(HookRecorder::filtered("c.update").size(), 2u);
    Ref<GameObject> child = ctx.object("C")->ref();
    ctx.scene().destroy(ctx.object("P"));
    ctx.step();
    EXPECT_FALSE(child);
    EXPECT_EQ(HookRecorder::filtered("c.destroy").size(), 1u);
}

TEST(Lifecycle, FixedStepsFollowScaledTimeAndLookupsFindByNameTagAndType) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": [
        {"id": "a", "name": "A", "tag": "Player", "components": [{"type": "HookRecorder", "label": "a"}]},
        {"id": "h", "name": "Hidden", "tag": "Player", "active": false}]})");
    ctx.step(60);  // one second at 60 frames per second: 50 steps of 0.02 s
    EXPECT_EQ(HookRecorder::filtered("a.fixed").size(), 50u);
    // At half speed 60 frames cover 0.5 s of scaled time, so 0.5 / 0.02 = 25 fixed steps, while
    // update still runs once a frame, 60 times.
    ctx.runtime().clock().setTimeScale(0.5f);
    HookRecorder::log().clear();
    ctx.step(60);
    EXPECT_EQ(HookRecorder::filtered("a.fixed").size(), 25u);
    EXPECT_EQ(HookRecorder::filtered("a.update").size(), 60u);

    EXPECT_EQ(ctx.scene().find("A"), ctx.object("A"));
    EXPECT_EQ(ctx.scene().find("Hidden"), nullptr) << "inactive objects are not found by name";
    // A and Hidden share the tag, so a count of 1 shows that inactive objects are left out here
    // too.
    EXPECT_EQ(ctx.scene().findGameObjectsWithTag("Player").size(), 1u);
    EXPECT_NE(ctx.scene().findObjectOfType<HookRecorder>(), nullptr);
}
