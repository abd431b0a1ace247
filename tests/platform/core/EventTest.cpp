/*
 * Checks who is called when an event is raised, as handlers come and go. Handlers are removed by
 * the id that adding them returned, or drop out when the component or object they were tied to is
 * destroyed. Call lists and counters show which ones ran and in what order.
 */
#include "platform/core/Event.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Event, AddedHandlersCanBeRemovedAgainEvenWhileTheEventIsRaised) {
    // The handler passed to the constructor has no id here, so nothing below can remove it.
    Event<int> event{[](int) {}};
    std::vector<std::string> calls;
    const auto first = event.add([&](int v) { calls.push_back("first " + std::to_string(v)); });
    // Declared ahead of the remover, which captures it by reference; the real id is filled in
    // below, before the first raise.
    Event<int>::Id second = 0;
    // Removes the one after it during the raise: that one is not called any more, this time either.
    const auto remover = event.add([&](int) {
        calls.push_back("remover");
        event.remove(second);
    });
    second = event.add([&](int v) { calls.push_back("second " + std::to_string(v)); });
    // The built-in handler and the three added ones.
    EXPECT_EQ(event.size(), 4u);

    event.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "remover"}));
    EXPECT_TRUE(event.remove(first));
    EXPECT_FALSE(event.remove(first)) << "already gone";
    EXPECT_FALSE(event.remove(second));
    calls.clear();
    // The remover runs again and asks for an id that is already gone, which must do no harm.
    event.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"remover"}));
    EXPECT_TRUE(event.remove(remover));
    EXPECT_EQ(event.size(), 1u) << "the built-in handler stays";
    calls.clear();
    event += [&](int v) { calls.push_back("added " + std::to_string(v)); };
    event.raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"added 3"}));
}

TEST(Event, AnOwnersHandlersGoWhenTheOwnerIsDestroyed) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "HookRecorder"}]},
                                  {"id": "b", "name": "B"}]})");
    ctx.step();
    Event<> event;
    int objectCalls = 0;
    auto* recorder = ctx.object("A")->getComponent<HookRecorder>();
    event.add(*recorder, [recorder] { ++recorder->updates; });
    event.add(*ctx.object("B"), [&objectCalls] { ++objectCalls; });
    // Read just before the raise, because the frame above may already have counted updates.
    const int updates = recorder->updates;
    event.raise();
    EXPECT_EQ(recorder->updates, updates + 1);
    EXPECT_EQ(objectCalls, 1);

    ctx.scene().destroy(ctx.object("A"));
    ctx.scene().destroy(ctx.object("B"));
    // The handlers are expected to be gone once the frame after the destroy calls has run.
    ctx.step();
    EXPECT_EQ(event.size(), 0u);
    event.raise();  // would touch the freed recorder (AddressSanitizer) if its handler were still there
    EXPECT_EQ(objectCalls, 1);
}
