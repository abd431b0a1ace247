/*
 * Checks that the three intro cameras show the bike at each spawn point of the gameplay scene,
 * without playing the intro. The scene is loaded and stepped once. The camera clips are then
 * sampled by hand, placed on each spawn point in turn, and tested with a ray for obstacles and a
 * projection for framing. The spawn points come from BikeController, the clips and the base field
 * of view from the objects IntroCamera0 to IntroCamera2.
 */
#include "level/BikeController.h"
#include "platform/anim/Animation.h"
#include "platform/core/Assets.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using json = nlohmann::json;

namespace {

// The gameplay scene with the intro part in it (added here while the scene does not include it yet).
json gameplaySceneWithIntro() {
    const std::filesystem::path assets(VANTREL_ASSETS_DIR);
    json doc = Assets(VANTREL_ASSETS_DIR).readJson(assets / "scenes" / "SmallCity.json");
    json& includes = doc["include"];
    // The part and its controller object go in together, and only when the include list lacks the
    // part, so neither is added twice. A scene with no include list also works: the lookup makes a
    // null entry, which searches as empty and turns into an array on the first push_back.
    if (std::find(includes.begin(), includes.end(), json("parts/IntroCameras.json")) == includes.end()) {
        includes.push_back("parts/IntroCameras.json");
        doc["objects"].push_back(
            {{"id", "gameController"},
             {"components", json::array({{{"type", "GameController"}, {"enabled", false}}})}});
    }
    return doc;
}

// How long the intro shows each camera, seconds.
constexpr float kShown[3] = {2.2f, 3.0f, 2.9f};

struct Pose {
    Vec3 position;
    Quat rotation;
    float fieldOfView;
};

// Where a camera of the rig is `t` seconds into its clip, with the rig on `spawn`.
Pose poseAt(const Animation& animation, const Transform& spawn, float t, float fieldOfView) {
    const AnimationClip* clip = animation.findClip(animation.clip);
    // A clip without a position or rotation track leaves the camera at the spawn point, turned as
    // the spawn point is. The field of view likewise stays at the value passed in unless a track
    // sets it.
    Vec3 local(0);
    Quat turn(1, 0, 0, 0);
    for (const AnimationTrack& track : clip->tracks) {
        // Only tracks without a target count as the camera's own movement.
        if (!track.target.empty()) continue;
        if (track.kind() == AnimationTrack::Kind::Position) {
            const auto v = track.sample(t);
            local = {v[0], v[1], v[2]};
        } else if (track.kind() == AnimationTrack::Kind::Rotation) {
            turn = track.sampleRotation(t);
        } else if (track.property == "Camera.fieldOfView") {
            fieldOfView = track.sample(t)[0];
        }
    }
    // The clip is relative to the rig, so the offset is turned by the spawn rotation before it is
    // added. With a spawn turned 90 degrees about y, a local (0, 0, -5) becomes an offset of (-5,
    // 0, 0).
    return {spawn.position() + spawn.rotation() * local, spawn.rotation() * turn, fieldOfView};
}

TEST(IntroShots, AtEveryLevelsStartEachIntroCameraSeesTheBikeWithNothingInTheWay) {
    if (!std::filesystem::exists(std::filesystem::path(VANTREL_ASSETS_DIR) / "city" / "City.json"))
        GTEST_SKIP() << "no assets/city/City.json in the content folder";
    Constant::restoreInitialValues();
    SceneTestContext ctx;
    ctx.loadJson(gameplaySceneWithIntro());
    ctx.step();
    const BikeController& bikes = *ctx.find<BikeController>();
    PhysicsSystem& physics = *ctx.runtime().system<PhysicsSystem>();
    // What can stand between the camera and the rider: the city's solid geometry.
    LayerMask solid = kAllLayers;
    // Layers that the scene does not name give a negative index and are passed over, since such an
    // index has no bit to clear.
    for (const char* layer : {"Player", "Node", "Vehicle", "Human", "Volume"})
        if (const int index = ctx.runtime().layerFromName(layer); index >= 0) solid &= ~layerBit(index);

    for (std::size_t level = 0; level < bikes.PlayerSpawnPoints.size(); ++level) {
        const Transform& spawn = *bikes.PlayerSpawnPoints[level];
        const Vec3 rider = spawn.position() + spawn.up() * 0.9f;
        for (int k = 0; k < 3; ++k) {
            const GameObject& cameraObject = *ctx.object("IntroCamera" + std::to_string(k));
            const Animation& animation = *cameraObject.getComponent<Animation>();
            const float baseFov = cameraObject.getComponent<Camera>()->fieldOfView;
            // Steps of 0.1 s give about 23 poses for the 2.2 s of the first camera.
            for (float t = 0; t <= kShown[k]; t += 0.1f) {
                SCOPED_TRACE(::testing::Message()
                             << "level " << level << ", camera " << k << ", " << t << " s");
                const Pose pose = poseAt(animation, spawn, t, baseFov);
                const Vec3 toRider = rider - pose.position;
                const float distance = glm::length(toRider);
                // The ray ends 0.6 m short of the rider, so at a distance of 5 m only the first
                // 4.4 m must be free.
                const auto blocked =
                    physics.raycast(pose.position, toRider, distance - 0.6f, solid, QueryTriggers::Ignore);
                // The streamed text is evaluated only when the expectation fails, which is when
                // there is a hit to read the name and distance from.
                EXPECT_FALSE(blocked) << "'" << blocked->collider->gameObject().name() << "' at "
                                      << blocked->distance << " of " << distance << " m";
                // The last camera starts over the streets ahead and comes down onto the bike.
                if (k == 2 && t < 2.0f) continue;
                const Vec3 seen = glm::inverse(pose.rotation) * toRider;
                // The limits keep the rider in the inner 80 % of a 16:9 picture. For a field of
                // view of 60 degrees, tan 30 is 0.577, so the limits are 0.46 up or down and 0.82
                // to either side.
                const float halfHeight = std::tan(pose.fieldOfView * 0.5f * math::kDeg2Rad);
                // The absolute ratios below would also accept a rider behind the camera, so the
                // forward distance has to be positive as well.
                EXPECT_GT(seen.z, 0);
                EXPECT_LT(std::abs(seen.y / seen.z), 0.8f * halfHeight) << "in the picture, top to bottom";
                EXPECT_LT(std::abs(seen.x / seen.z), 0.8f * halfHeight * 16.0f / 9.0f) << "and side to side";
            }
        }
    }
    Constant::restoreInitialValues();
}

}  // namespace
