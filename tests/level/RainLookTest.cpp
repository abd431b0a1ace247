/*
 * Checks that the game's weather part turns rain on or off as a whole according to one static
 * flag, RainLook::chosen. The flag has to be set before the scene is loaded, because the look is
 * applied at start-up. After that the tests read the result from the systems it touches: the
 * render settings, the materials, the particles and the audio source. The rain sound is a tone
 * written to a temporary folder.
 */
#include "level/RainLook.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "support/AudioAnalysis.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// The game's weather part in a small street: the main camera, a piece of the city's road and a plain
// panel that never gets wet.
class RainLookStart : public ::testing::Test {
protected:
    // The flag is static and would carry over into other tests, so it is cleared before and after
    // each one. The clip folder is added before any scene loads, so that the clip named "rain" can
    // be found there.
    void SetUp() override {
        RainLook::chosen = false;
        audio_test::writeWav(dir.path() / "rain.wav", audio_test::tone(2000, 2.0));
        ctx.runtime().system<AudioSystem>()->addClipFolder(dir.path());
    }
    void TearDown() override { RainLook::chosen = false; }

    // May be called again in the same test. It replaces the scene, so look is fetched anew each
    // time and pointers from the scene before must not be kept.
    void load() {
        ctx.loadJson(json::parse(R"({"include": ["parts/Weather.json"],
            "render": {"fog": {"enabled": true, "start": 140, "end": 720}},
            "objects": [
            {"id": "camera", "name": "Main Camera", "position": [0, 2.5, 0], "components": [{"type": "Camera"}]},
            {"id": "road", "name": "Road", "components": [{"type": "MeshRenderer", "model": "city/meshes/roads_sw.glb",
                "modelMesh": "Road", "static": true}]},
            {"id": "panel", "name": "Panel", "components": [{"type": "MeshRenderer", "mesh": "Plane"}]}]})"));
        ctx.step();
        look = ctx.find<RainLook>();
        ASSERT_NE(look, nullptr);
    }
    RenderSettings& render() { return ctx.runtime().system<RenderSystem>()->settings(); }
    bool wettable(const char* name) {
        return ctx.object(name)->getComponent<MeshRenderer>()->material().wettable;
    }

    // Declared before the context so that it is destroyed after it: the folder outlasts the audio
    // system that reads from it.
    TempDir dir;
    SceneTestContext ctx;
    RainLook* look = nullptr;
};

}  // namespace

TEST_F(RainLookStart, ShowsTheRainWetsTheRoadsAndPlaysTheRainOnlyWhenRainWasChosen) {
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "rain chosen" : "rain not chosen");
        RainLook::chosen = chosen;
        // Set before loading, so that a start-up that raised the volume would be caught by the
        // check further down. A muted source still counts as playing.
        ctx.runtime().system<AudioSystem>()->setMasterVolume(0);  // the sound switch is off
        load();
        ASSERT_NE(look->rain.get(), nullptr);
        ASSERT_NE(look->rainSound.get(), nullptr);
        GameObject& rain = *look->rain.get();
        EXPECT_EQ(rain.transform().parent(), &ctx.object("Main Camera")->transform())
            << "the rain follows the camera";
        EXPECT_EQ(rain.activeSelf(), chosen);
        EXPECT_EQ(render().wetness, chosen ? look->wetness : 0);
        // Without this a wetness of 0 in the weather part would pass the line above in both cases
        // and prove nothing.
        EXPECT_GT(look->wetness, 0.5f);
        // Rain scales the far end of the fog set in the scene. A factor of 0.5, for example, would
        // bring it from 720 to 360.
        EXPECT_EQ(render().fog.end, chosen ? 720 * look->fogDistance : 720);
        EXPECT_EQ(wettable("Road"), chosen);
        EXPECT_FALSE(wettable("Panel"));
        const AudioSource& sound = *look->rainSound.get();
        EXPECT_EQ(sound.clip().name, "rain");
        EXPECT_EQ(sound.isPlaying(), chosen);
        EXPECT_TRUE(sound.loop);
        // It plays under the master volume like every sound: the switch stays off.
        EXPECT_EQ(ctx.runtime().system<AudioSystem>()->masterVolume(), 0);

        ctx.stepSeconds(2.5f);  // longer than the clip
        const ParticleSystem* drops = rain.getComponent<ParticleSystem>();
        ASSERT_NE(drops, nullptr);
        // With rain there must be more than 100 drops by now, without it 100 at most.
        EXPECT_EQ(drops->particleCount() > 100, chosen);
        EXPECT_EQ(sound.isPlaying(), chosen) << "the rain loops";
    }
}

TEST_F(RainLookStart, WetMeshesThatTheSceneLacksAreReported) {
    RainLook::chosen = true;
    // Capturing starts before the load, so a message from either the load or the first step is
    // seen. The scene has no mesh at all, so "Canal" cannot match.
    LogCapture log;
    ctx.loadJson(R"({"objects": [{"id": "look", "name": "Look", "components": [
        {"type": "RainLook", "wetMeshes": ["Canal"]}]}]})");
    ctx.step();
    EXPECT_TRUE(log.contains("none of the meshes named in wetMeshes is in the scene"));
}
