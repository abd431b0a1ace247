/*
 * Checks that behaviours hear of the application's end exactly when the context is shut down, and
 * not on a scene change. A listener writes its object's name to a list that outlives the scene,
 * and the test compares that list before and after the context is destroyed.
 */
#include "platform/core/Fields.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Static, because the listeners are already destroyed when the list is read. It lasts for the
// whole process, so a test has to clear it first.
std::vector<std::string>& heard() {
    static std::vector<std::string> names;
    return names;
}

class QuitListener : public Behaviour {
public:
    bool throws = false;
    void describe(Fields& f) override { f("throws", throws); }
    void onApplicationQuit() override {
        // Recorded before the throw, so the name is in the list even when the hook fails.
        heard().push_back(gameObject().name());
        if (throws) throw std::runtime_error("refused");
    }
};

}  // namespace

TEST(ApplicationQuit, OnlyTheShutdownTellsEveryBehaviourShownOrNot) {
    heard().clear();
    LogCapture log;
    {
        SceneTestContext ctx;
        // The type must be registered before the JSON that names it is loaded.
        ctx.registry().add<QuitListener>("QuitListener");
        const std::string scene = R"({"objects": [
            {"id": "a", "name": "Shown", "components": [{"type": "QuitListener", "throws": true}]},
            {"id": "b", "name": "Hidden", "active": false, "components": [{"type": "QuitListener"}]}]})";
        ctx.loadJson(scene);
        ctx.step();
        ctx.loadJson(scene);  // a scene change is no quit
        ctx.step();
        EXPECT_TRUE(heard().empty());
    }
    // Checked after the inner scope, whose end destroys the context and thereby sends the quit.
    EXPECT_EQ(heard(), (std::vector<std::string>{"Shown", "Hidden"})) << "a throwing hook stops no other";
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors().front().find("refused"), std::string::npos);
}
