/*
 * Checks the traffic manager from waking up to its status display, and then its setup in the real
 * city scene. Most tests load the small managerScene(), step some frames and read the manager
 * through the static AIContoller::manager, which is replaced when a scene is loaded again. The
 * overlay test needs a real GL picture and is skipped where no context can be made. The city test
 * also changes the static Constant values, so it restores them for the tests that follow.
 */
#include "bike/BikeCamera.h"
#include "platform/core/Assets.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/overlay/DeveloperOverlay.h"
#include "state/Constant.h"
#include "support/GlTestRuntime.h"
#include "support/SceneTestContext.h"
#include "traffic/AIContoller.h"
#include "traffic/CreateAI.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

using json = nlohmann::json;

namespace {

// The scene name has to match the file name that the reload test writes. The limits 8 and 6 differ
// so that swapped labels would show, and with no spawner in the scene the counts stay as a test
// sets them.
json managerScene(bool showStatus) {
    return {{"scene", "TrafficManagerTest"},
            {"objects", json::array({{{"id", "player"},
                                      {"name", "Player"},
                                      {"components", json::array({{{"type", "HookRecorder"}}})}},
                                     {{"id", "m"},
                                      {"name", "TrafficManager"},
                                      {"components", json::array({{{"type", "AIContoller"},
                                                                   {"playerCamera", "#player"},
                                                                   {"showStatus", showStatus},
                                                                   {"maxVehicles", 8},
                                                                   {"maxHumans", 6}}})}}})}};
}

}  // namespace

TEST(TrafficManager, WakesWithThePlayerOfItsCameraRig) {
    SceneTestContext ctx;
    ctx.loadJson(managerScene(true));
    ctx.step();
    ASSERT_TRUE(AIContoller::manager);
    EXPECT_EQ(AIContoller::playerObject(), ctx.object("Player"));
    // No frame is stepped after this load, so loading alone must drop the old manager, and
    // playerObject() must cope with there being none.
    ctx.loadJson(json{{"objects", json::array()}});
    EXPECT_EQ(AIContoller::playerObject(), nullptr) << "the manager goes with its scene";
}

TEST(TrafficManager, RReloadsTheCurrentScene) {
    TempDir dir;
    // The scene is written to disk and loaded by name, so that a reload has a file to read again.
    dir.write("scenes/TrafficManagerTest.json", managerScene(true).dump());
    SceneTestContext::Setup setup;
    setup.assetsDir = dir.path();
    SceneTestContext ctx(setup);
    ctx.load("TrafficManagerTest");
    ctx.step();
    // Kept for comparing addresses. Once the scene has reloaded, this pointer must not be
    // followed.
    AIContoller* first = AIContoller::manager.get();
    ASSERT_NE(first, nullptr);
    // A marker: a manager that lived through the key press would still hold 5, while a fresh one
    // starts at 0.
    first->currentVehicles = 5;
    InputSystem& input = *ctx.runtime().system<InputSystem>();

    input.scriptKey(KeyCode::T, true);
    ctx.step(2);
    EXPECT_EQ(AIContoller::manager.get(), first) << "another key reloads nothing";
    // T is released first, so that R is the only key down in the second half.
    input.scriptKey(KeyCode::T, false);

    input.scriptKey(KeyCode::R, true);
    ctx.step(2);
    ASSERT_TRUE(AIContoller::manager);
    EXPECT_NE(AIContoller::manager.get(), first);
    EXPECT_EQ(AIContoller::manager->currentVehicles, 0);
    EXPECT_EQ(ctx.scene().name(), "TrafficManagerTest");
}

// A reading divides the frames since the last reading by all the time gathered, the carried-over
// remainder included, so at a steady 60 frames a second the readings after the first show 6 frames
// in 7/60 s.
TEST(TrafficManager, MeasuresTheFrameRateTenTimesASecondWhileTheStatusShows) {
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show);
        SceneTestContext ctx;  // 60 frames a second
        ctx.loadJson(managerScene(show));
        // Six frames gather 6/60 = 0.1 s, which does not pass the limit, so there is no reading
        // yet and fps keeps its initial 0.
        ctx.step(6);  // a tenth of a second is not more than a tenth
        const AIContoller& m = *AIContoller::manager;
        EXPECT_EQ(m.fps, 0);
        // The seventh frame brings the time to 7/60 s, and 7 frames / (7/60 s) = 60. Taking off
        // the tenth leaves 1/60 s for the next reading.
        ctx.step();
        EXPECT_NEAR(m.fps, show ? 60.0f : 0.0f, 0.01f);
        // The 1/60 s left over plus six frames is 7/60 s again, but only six frames are counted: 6
        // / (7/60) is about 51.4.
        ctx.step(6);
        EXPECT_NEAR(m.fps, show ? 6 / (7 / 60.0f) : 0.0f, 0.01f);
        // The remainder is again 7/60 - 6/60 = 1/60 s, while the frame count restarts from 0. With
        // the status off, neither of them moves.
        EXPECT_NEAR(m.dt, show ? 1 / 60.0f : 0.0f, 1e-4f);
        EXPECT_EQ(m.frameCount, 0);
    }
}

TEST(TrafficManager, StatusLabelsShowTheCountsAndTheRateToOneDecimal) {
    SceneTestContext ctx;
    ctx.loadJson(managerScene(true));
    ctx.step();
    AIContoller& m = *AIContoller::manager;
    // The values are written after the last step, so no frame can replace them before the labels
    // are read.
    m.currentVehicles = 3;
    m.currentHumans = 0;
    m.fps = 59.94f;
    const auto lines = m.statusLines();
    EXPECT_EQ(lines[0], "Max Vehicles: 3/8");
    EXPECT_EQ(lines[1], "Max Humans: 0/6");
    EXPECT_EQ(lines[2], "FPS: 59.9");
    // A whole number must still show its decimal.
    m.fps = 0;
    EXPECT_EQ(m.statusLines()[2], "FPS: 0.0");
}

// Black text in the first label's box (x 10..210, y 30..50 from the top) over a white picture, only
// while the developer overlay is shown and the manager's status is on.
TEST(TrafficManager, StatusOverlayDrawsBlackLabelsAtTheLeft) {
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show);
        GlTestRuntime gl(480, 270);
        // The skip leaves the whole test, not just this round of the loop.
        if (!gl.available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << gl.why();
        json document = managerScene(show);
        // The camera clears to plain white without a sky, so a dark pixel can only come from the
        // overlay's text.
        document["objects"].push_back({{"id", "cam"},
                                       {"name", "Cam"},
                                       {"tag", "MainCamera"},
                                       {"components", json::array({{{"type", "Camera"},
                                                                    {"clearToSky", false},
                                                                    {"backgroundColor", {1, 1, 1, 1}}}})}});
        gl.loadJson(document);
        auto* overlay = gl.runtime().system<DeveloperOverlay>();
        ASSERT_NE(overlay, nullptr);
        // The overlay is shown in both rounds, which leaves showStatus as the only difference
        // between them.
        overlay->setShown(true);
        gl.step(3);
        const GlTestRuntime::Pixels p = gl.capture();
        int dark = 0, outside = 0;
        // The scan takes in a margin around the label's box: 5 rows above, 6 below, 10 columns to
        // the left and 30 to the right. Dark pixels there mean that text has spilled out.
        for (int y = 25; y < 56; ++y)
            for (int x = 0; x < 240; ++x) {
                const std::uint8_t* c = p.at(x, y);
                // A pixel counts as dark only if all three channels are below 60, so the pale
                // edges of smoothed letters are ignored.
                if (c[0] >= 60 || c[1] >= 60 || c[2] >= 60) continue;
                const bool inBox = x >= 10 && x < 210 && y >= 30 && y < 50;
                (inBox ? dark : outside) += 1;
            }
        if (show) {
            EXPECT_GT(dark, 30);
        } else {
            EXPECT_EQ(dark, 0);
        }
        EXPECT_EQ(outside, 0);
    }
}

// The city's traffic: the manager's limits and car templates, and the spawner on the bike camera,
// which is also the traffic's player, so both ride along with the bike.
TEST(TrafficManager, TheCityCarriesTheManagerAndASpawnerRidingWithThePlayer) {
    Constant::restoreInitialValues();
    // Traffic begins at level index 3, so this must be set before the city loads or no car would
    // appear.
    Constant::levelControllerVar = 3;
    SceneTestContext ctx;
    ctx.load("SmallCity (Touch) 1");
    ctx.step();
    ASSERT_TRUE(AIContoller::manager);
    const AIContoller& m = *AIContoller::manager;
    EXPECT_EQ(m.maxVehicles, 8);
    EXPECT_EQ(m.maxHumans, 8);
    EXPECT_TRUE(m.showStatus);
    std::vector<std::string> names;
    // An empty slot gets a readable name, so it shows up as a mismatch in the list below instead
    // of a null access.
    for (const auto& t : m.vehiclesPrefabs) names.push_back(t ? t->name() : "(empty)");
    EXPECT_EQ(names,
              (std::vector<std::string>{"CarSedan", "CarHatchback", "CarVan", "CarTaxi", "CarPolice"}));
    GameObject* player = AIContoller::playerObject();
    ASSERT_NE(player, nullptr);
    const CreateAI* spawner = player->getComponent<CreateAI>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->nodeMask, layerBit(11));
    EXPECT_NE(player->getComponent<BikeCamera>(), nullptr);

    ctx.step(3);
    // Taken after the last step, so the player and the cars are measured in the same frame.
    const Vec3 from = player->transform().position();
    int cars = 0;
    for (GameObject* root : ctx.scene().rootObjects()) {
        if (root->name() != "AIVehicle") continue;
        ++cars;
        const float d = glm::distance(from, root->transform().position());
        // The 70 to 110 m range applies to the waypoint, not the car. A car is set to the side of
        // its waypoint, and both it and the player may have moved since, hence 4 m of slack: 66 to
        // 114 m.
        EXPECT_GT(d, 70 - 4.0f);
        EXPECT_LT(d, 110 + 4.0f);
    }
    // Without a car the loop above would have checked nothing.
    EXPECT_GT(cars, 0);
    EXPECT_EQ(m.currentVehicles, cars);
    Constant::restoreInitialValues();
}
