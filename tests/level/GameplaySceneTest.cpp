/*
 * Loads the gameplay scene's own wiring over a flat ground and checks what the global indices in
 * Constant make of it: which level group and bike are active, where the bike stands and what the
 * camera follows. The indices are set before the load, and the result is read two frames later.
 * The volume test inspects the scene as loaded, without a step. The ground tag test builds no
 * scene and reads the bike templates alone.
 */
#include "GameplaySceneDocument.h"
#include "bike/BikeCamera.h"
#include "platform/core/Assets.h"
#include "platform/physics/Collider.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using json = nlohmann::json;

namespace {

class GameplayScene : public ::testing::Test {
protected:
    // Constant outlives a test, so it is reset on both sides: a bike or level chosen here can
    // neither leak in nor out.
    void SetUp() override { Constant::restoreInitialValues(); }
    void TearDown() override { Constant::restoreInitialValues(); }
    // 60 frames a second: the first frame after the load comes before the first physics step.
    SceneTestContext ctx;
};

TEST_F(GameplayScene, EachLevelShowsItsGroupAndPutsTheChosenBikeOnItsSpawnPoint) {
    const json doc = gameplaySceneWithoutCity();
    const char* groups[] = {"Level1", "Level2", "Level3", "Level4",  "Level5",  "Level6",
                            "Level7", "Level8", "Level9", "Level10", "FreeRide"};
    // Every level index, each bike at least twice.
    const struct {
        int bike, level;
    } cases[] = {{0, 5}, {2, 3}, {4, 9}, {1, 10}, {3, 7}, {0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 6}, {0, 8}};
    // Every bike bought: only an owned bike is put into play.
    for (int b = 2; b <= 5; ++b) ctx.prefs().setInt("Bike" + std::to_string(b), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE("bike " + std::to_string(c.bike) + " level " + std::to_string(c.level));
        Constant::bikeIndex = c.bike;
        Constant::levelControllerVar = c.level;
        // Created anew for each case and before the load, so an error from an earlier case cannot
        // fail this one.
        LogCapture log;
        ctx.loadJson(doc);
        ctx.step(2);
        EXPECT_EQ(ctx.scene().name(), "SmallCity (Touch) 1");
        for (int g = 0; g <= 10; ++g) {
            const GameObject* group = ctx.object(groups[g]);
            ASSERT_NE(group, nullptr) << groups[g];
            EXPECT_EQ(group->activeSelf(), g == c.level) << groups[g];
        }
        GameObject* bike = nullptr;
        for (int b = 0; b < 5; ++b) {
            // Names count from one while the index counts from zero: bikeIndex 2 must activate
            // Bike3 and leave the other four inactive.
            GameObject* o = ctx.object("Bike" + std::to_string(b + 1));
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->activeSelf(), b == c.bike);
            if (b == c.bike) bike = o;
        }
        const GameObject* spawn = ctx.object("SpawnPoint" + std::to_string(c.level));
        ASSERT_TRUE(bike && spawn);
        // Half a second on: still there and facing the spawn point's way (the riding model's own
        // rotation control must start from the placed pose, not the one the scene had).
        ctx.stepSeconds(0.5f);
        // Measured on x and z only, so the bike may settle in height during the half second
        // without failing.
        EXPECT_LT(glm::length(Vec2(bike->transform().position().x - spawn->transform().position().x,
                                   bike->transform().position().z - spawn->transform().position().z)),
                  0.3f);
        // The remainder takes the short way round the circle: 359.5 against 0.5 differs by 359,
        // which becomes -1 and passes as 1 degree.
        const float yawError = std::abs(
            std::remainder(bike->transform().eulerAngles().y - spawn->transform().eulerAngles().y, 360.0f));
        EXPECT_LT(yawError, 2.0f) << "yaw " << bike->transform().eulerAngles().y;
        const BikeCamera* camera = ctx.find<BikeCamera>();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->target.get(), &bike->transform());
        ASSERT_NE(camera->BikerMan.get(), nullptr);
        EXPECT_TRUE(camera->BikerMan->isChildOf(bike->transform())) << "the camera's rider is this bike's";
        EXPECT_EQ(camera->cameraSwitchView.size(), 3u) << "the camera started after the bike was placed";
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    }
}

TEST_F(GameplayScene, EveryLevelVolumeIsATriggerOnTheVolumeLayer) {
    ctx.loadJson(gameplaySceneWithoutCity());
    int volumes = 0;
    for (const char* name : {"ParkingSpot", "ChargingPoint", "Garage", "NoTouchPlaza", "NoTouchPark"}) {
        SCOPED_TRACE(name);
        for (Collider* collider : ctx.scene().findObjectsOfType<Collider>(true)) {
            GameObject& o = collider->gameObject();
            // The second condition keeps only the collider that getComponent returns, so an object
            // with several colliders counts once.
            if (o.name() != name || collider != o.getComponent<Collider>()) continue;
            EXPECT_TRUE(collider->isTrigger());
            EXPECT_EQ(o.layer(), 14);
            ++volumes;
        }
    }
    // The exact total of 21 matters: a renamed or lost volume would otherwise just be passed over
    // by the loop above.
    EXPECT_EQ(volumes, 10 + 4 + 5 + 2) << "parking spots, chargers, garages and no-touch zones";
}

}  // namespace

TEST(CityGround, EveryBikeKnowsEveryGroundTagOfTheCity) {
    Assets assets(VANTREL_ASSETS_DIR);
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "Bike" + std::to_string(i);
        SCOPED_TRACE(name);
        const json& bike = assets.loadTemplate(name)->objects()[0];
        // Gathers the hitGround tags of the bike's BikeControl; tags beyond the three looked for
        // below do no harm.
        std::vector<std::string> tags;
        for (const json& c : bike["components"])
            if (c["type"] == "BikeControl")
                for (const json& g : c["bikeSetting"]["hitGround"]) tags.push_back(g["tag"]);
        for (const char* tag : {"street", "sidewalk", "grass"})
            EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
    }
}
