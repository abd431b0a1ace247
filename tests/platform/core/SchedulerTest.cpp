/*
 * Drives timed calls and coroutine routines by stepping frames of 1/60 s, then checks how often or
 * how far they ran. Timed waits follow simulation time, so a time scale of 0 freezes them. Calls
 * and routines are tied to their component: destroying its object drops them, and deactivating the
 * object ends its routines. The fixture registers both component types before loading and steps
 * once, so each test begins with a scene already running.
 */
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

class Ticker : public Behaviour {
public:
    int ticks = 0;
    int other = 0;
    std::vector<float> times;
    void tick() {
        ++ticks;
        times.push_back(clock().time());
    }
    void otherTick() { ++other; }
    void selfCancel() {
        ++ticks;
        cancelInvoke(&Ticker::selfCancel);
    }
};

// Not a scheduler type: having `isDone()` is enough for `co_await`, which holds the routine until
// a frame finds it true.
struct Request {
    bool done = false;
    bool isDone() const { return done; }
};

class Sequence : public Behaviour {
public:
    std::vector<std::string> steps;
    Request request;
    // Each wait is of a different kind, and `steps` marks how far the routine came. `request` is a
    // member, so the test can flip it while the routine is suspended.
    Routine run() {
        steps.push_back("begin");
        co_await wait(1.0f);
        steps.push_back("after 1 s");
        co_await nextFrame();
        steps.push_back("next frame");
        co_await request;
        steps.push_back("request done");
        co_await child();
        steps.push_back("child done");
    }
    Routine child() {
        co_await wait(0.5f);
        steps.push_back("child");
    }
};

struct Fixture {
    SceneTestContext ctx;
    GameObject* object;
    Fixture() {
        ctx.registry().add<Ticker>("Ticker");
        ctx.registry().add<Sequence>("Sequence");
        ctx.loadJson(R"({"objects": [{"id": "t", "name": "T", "components": [{"type": "Ticker"}, {"type": "Sequence"}]}]})");
        ctx.step();
        object = ctx.object("T");
    }
    Ticker& ticker() { return *object->getComponent<Ticker>(); }
    Sequence& sequence() { return *object->getComponent<Sequence>(); }
};

} // namespace

TEST(TimedCalls, OnceFiresAtItsDelayAndRepeatingKeepsItsRate) {
    Fixture f;
    const float start = f.ctx.runtime().clock().time();
    f.ticker().invoke(&Ticker::tick, 0.15f);
    f.ctx.step(8);  // 0.133 s
    EXPECT_EQ(f.ticker().ticks, 0);
    // Nine frames are just 0.15 s, where rounding could decide; ten make 0.167 s.
    f.ctx.step(2);
    ASSERT_EQ(f.ticker().ticks, 1);
    EXPECT_GE(f.ticker().times[0] - start, 0.15f - 1e-4f);
    f.ctx.stepSeconds(2);
    EXPECT_EQ(f.ticker().ticks, 1);

    f.ticker().ticks = 0;
    f.ticker().invoke(&Ticker::tick, 0.15f, 1.0f);
    f.ctx.stepSeconds(3.2f);  // 0.15, 1.15, 2.15, 3.15
    EXPECT_EQ(f.ticker().ticks, 4);
    EXPECT_TRUE(f.ticker().isInvoking(&Ticker::tick));
}

TEST(TimedCalls, TimeScaleZeroFreezesThemAndDestroyDropsThem) {
    Fixture f;
    f.ticker().invoke(&Ticker::tick, 0.5f, 0.5f);
    f.ctx.runtime().clock().setTimeScale(0);
    f.ctx.stepSeconds(5);
    EXPECT_EQ(f.ticker().ticks, 0);
    f.ctx.runtime().clock().setTimeScale(1);
    // Calls are due at 0.5 and 1.0 s; the extra 0.01 s keeps the second off the edge.
    f.ctx.stepSeconds(1.01f);
    EXPECT_EQ(f.ticker().ticks, 2);

    f.ctx.scene().destroy(f.object);
    f.ctx.step();
    f.ctx.stepSeconds(2);  // the ticker is gone: nothing may call into it
    EXPECT_EQ(f.ctx.runtime().scheduler().pendingCalls(), 0u);
}

TEST(TimedCalls, RepeatingCallsPileUpWhenScheduledTwiceAndCatchUpBelowTheFrameTime) {
    Fixture f;
    f.ticker().invoke(&Ticker::tick, 0, 1.0f);
    f.ticker().invoke(&Ticker::tick, 0, 1.0f);
    // Each schedule fires at 0, 1 and 2 s, so two of them make 6.
    f.ctx.stepSeconds(2.5f);
    EXPECT_EQ(f.ticker().ticks, 6) << "two schedules of the same method both run";
    f.ticker().cancelInvoke(&Ticker::tick);
    f.ticker().ticks = 0;
    // A rate faster than the frames: every due call still happens, several in one frame. Due half a
    // period off the frame ends, so the count is exact: a schedule that survived the cancel adds one.
    f.ticker().invoke(&Ticker::tick, 0.005f, 0.01f);
    // 60 frames are 1 s. The calls fall due at 0.005, 0.015 and so on up to 0.995 s, which is 100.
    f.ctx.step(60);
    EXPECT_EQ(f.ticker().ticks, 100);
}

TEST(TimedCalls, CancelOneLeavesTheOthersAndCancelAllStopsEverything) {
    Fixture f;
    f.ticker().invoke(&Ticker::tick, 0.1f, 0.1f);
    f.ticker().invoke(&Ticker::otherTick, 0.1f, 0.1f);
    f.ticker().cancelInvoke(&Ticker::tick);
    // Due at 0.1, 0.2 and so on up to 1.0 s, so 10 calls; 1.05 s ends midway before the eleventh.
    f.ctx.stepSeconds(1.05f);
    EXPECT_EQ(f.ticker().ticks, 0);
    EXPECT_EQ(f.ticker().other, 10);
    f.ticker().cancelInvoke();
    EXPECT_FALSE(f.ticker().isInvoking());
    f.ctx.stepSeconds(1);
    EXPECT_EQ(f.ticker().other, 10);

    // A repeating call that cancels itself from inside runs exactly once.
    f.ticker().invoke(&Ticker::selfCancel, 0, 0.02f);
    // With its period of 0.02 s it would run about 50 times in this second if the cancel were
    // lost.
    f.ctx.stepSeconds(1);
    EXPECT_EQ(f.ticker().ticks, 1);
}

TEST(Routines, WaitOnSimulationTimeFramesRequestsAndChildRoutines) {
    Fixture f;
    Sequence& s = f.sequence();
    s.startRoutine(s.run());
    EXPECT_EQ(s.steps, std::vector<std::string>{"begin"}) << "the first stretch runs at once";
    f.ctx.runtime().clock().setTimeScale(0);
    f.ctx.stepSeconds(3);
    EXPECT_EQ(s.steps.size(), 1u) << "frozen at time scale 0";
    f.ctx.runtime().clock().setTimeScale(1);
    f.ctx.stepSeconds(0.9f);
    EXPECT_EQ(s.steps.size(), 1u);
    int frames = 0;
    // About 0.1 s of the wait is left, which is 6 frames. The cap of 100 ends the loop if the wait
    // never finishes, so the test fails instead of hanging.
    while (s.steps.size() < 2 && frames < 100) {
        f.ctx.step();
        ++frames;
    }
    EXPECT_NEAR(frames, 6, 1) << "the last tenth of the second";
    f.ctx.step();
    ASSERT_EQ(s.steps.size(), 3u);
    f.ctx.step(10);
    EXPECT_EQ(s.steps.size(), 3u) << "waits for the request";
    s.request.done = true;
    f.ctx.step();
    ASSERT_EQ(s.steps.size(), 4u);
    // child() waits 0.5 s and run() goes on after it; 0.6 s leaves spare frames for the handover.
    f.ctx.stepSeconds(0.6f);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"begin", "after 1 s", "next frame", "request done", "child", "child done"}));
    f.ctx.step(2);
    EXPECT_EQ(f.ctx.runtime().scheduler().runningRoutines(), 0u);
}

TEST(Routines, StopWithTheirObjectsActivityOrDestruction) {
    Fixture f;
    Sequence& s = f.sequence();
    RoutineId id = s.startRoutine(s.run());
    EXPECT_TRUE(f.ctx.runtime().scheduler().isRunning(id));
    // Switching off ends the routine, and switching on does not bring it back: after 2 s, twice
    // its first wait, `steps` still holds just "begin".
    f.object->setActive(false);
    f.object->setActive(true);
    f.ctx.stepSeconds(2);
    EXPECT_EQ(s.steps.size(), 1u);
    EXPECT_FALSE(f.ctx.runtime().scheduler().isRunning(id));

    s.startRoutine(s.run());
    f.ctx.scene().destroy(f.object);
    f.ctx.stepSeconds(2);
    EXPECT_EQ(f.ctx.runtime().scheduler().runningRoutines(), 0u);
}
