/*
 * Checks where a NavMeshSurface gets its mesh when a scene starts: the baked file beside the
 * source, the cache in the data folder, or a rebuild from the glb. Each test arranges files in a
 * SurfaceScene, starts a runtime on them, and then reads the log, the rebuilt flag and the
 * NavigationSystem. Starting again on the same SurfaceScene acts as a restart, since only the
 * files carry over. The log has to be captured before start, because the surface is loaded during
 * that call.
 */
#include "NavFixtures.h"

#include "platform/nav/NavFiles.h"
#include "platform/nav/NavHash.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

using namespace nav_test;
namespace fs = std::filesystem;

namespace {

// An assets folder holding city/Walk.glb and a data folder, and a runtime on them.
struct SurfaceScene {
    // Each scene has its own pair of folders, so a cache written in one test or case cannot
    // satisfy another.
    TempDir assets, data;

    // Only the source is written, so a start without bakeFile finds neither a baked file nor a
    // cache.
    SurfaceScene() {
        std::string error;
        fs::create_directories(assets.path() / "city");
        EXPECT_TRUE(crossingStripsModel().writeGlb(glb(), error)) << error;
    }
    fs::path glb() const { return assets.path() / "city" / "Walk.glb"; }
    fs::path baked() const { return assets.path() / "city" / "Walk.navmesh"; }
    // The cache repeats the asset's relative path under navmesh in the data folder, leaving the
    // assets folder untouched.
    fs::path cache() const { return data.path() / "navmesh" / "city" / "Walk.navmesh"; }

    // Bakes the source as the tool does, with the hash of `hashedBytes` (the source's by default).
    void bakeFile(std::optional<std::vector<std::uint8_t>> hashedBytes = std::nullopt) const {
        std::vector<std::uint8_t> bytes;
        std::string error;
        // The glb has to exist even when other bytes are hashed, so bakeFile must come before any
        // removal of the source. A failed ASSERT leaves only this helper, not the test that called
        // it.
        ASSERT_TRUE(readFileBytes(glb(), bytes, error));
        // hashedBytes changes the stored hash alone; the geometry is the same either way. A file
        // made with "old" is therefore a valid, usable mesh that merely fails the comparison with
        // its source.
        auto mesh =
            NavMesh::bake(crossingStrips(), {}, navSourceHash(hashedBytes.value_or(bytes), {}), error);
        ASSERT_TRUE(mesh && mesh->save(baked(), error)) << error;
    }

    std::unique_ptr<SceneTestContext> start() const {
        SceneTestContext::Setup setup;
        setup.assetsDir = assets.path();
        setup.platform.dataDir = data.path();
        auto ctx = std::make_unique<SceneTestContext>(setup);
        // The component is given no properties, so its defaults have to lead to the city/Walk
        // files.
        ctx->loadJson(R"({"objects": [{"id": "walk", "name": "Walkway",
                          "components": [{"type": "NavMeshSurface"}]}]})");
        return ctx;
    }
};

// The route runs from the strip at positive z to the one at negative z, so it is complete only if
// the mesh holds both strips and the crossing that joins them.
bool onSurface(SceneTestContext& ctx) {
    NavigationSystem* nav = ctx.runtime().system<NavigationSystem>();
    return nav && nav->mesh() &&
           nav->findPath({-8, kKerb, 5}, {8, kKerb, -5}).status == NavPathStatus::Complete;
}

// Neither pointer is checked, so the scene must still hold the Walkway object with its component.
NavMeshSurface& surfaceOf(SceneTestContext& ctx) {
    return *ctx.object("Walkway")->getComponent<NavMeshSurface>();
}

TEST(NavMeshSurface, LoadsAMatchingBakedFileWithoutRebuilding) {
    SurfaceScene s;
    s.bakeFile();
    LogCapture log;
    auto ctx = s.start();
    EXPECT_FALSE(surfaceOf(*ctx).rebuilt());
    EXPECT_TRUE(log.contains("navmesh: loaded city/Walk.navmesh ("))
        << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_TRUE(onSurface(*ctx));
    // A baked file that matches is used in place, so no copy may appear in the data folder.
    EXPECT_FALSE(fs::exists(s.cache()));
}

TEST(NavMeshSurface, RebuildsWhenTheBakedFileIsMissingStaleOrBadAndCachesTheResult) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the cases capture nothing and get the scene
        // as their argument.
        void (*prepare)(const SurfaceScene&);
        const char* why;
    };
    const Case cases[] = {
        {"missing", [](const SurfaceScene&) {}, "city/Walk.navmesh is missing"},
        {"baked from an older source",
         [](const SurfaceScene& s) {
             s.bakeFile(std::vector<std::uint8_t>{'o', 'l', 'd'});
         },
         "city/Walk.navmesh was baked from other data"},
        {"not a baked mesh",
         [](const SurfaceScene& s) {
             std::string error;
             writeFileReplacing(s.baked(), std::vector<std::uint8_t>{'j', 'u', 'n', 'k'}, error);
         },
         "city/Walk.navmesh: not a baked navigation mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case keeps the cache of the one before from hiding the need to
        // rebuild.
        SurfaceScene s;
        c.prepare(s);
        {
            // The inner scope ends the first runtime and its log capture before the second start,
            // whose log must not contain the first one's rebuild messages.
            LogCapture log;
            auto ctx = s.start();
            EXPECT_TRUE(surfaceOf(*ctx).rebuilt());
            EXPECT_TRUE(log.contains(std::string("navmesh: rebuilding from city/Walk.glb: ") + c.why));
            EXPECT_TRUE(log.contains("navmesh: built from city/Walk.glb ("));
            // A missing, stale or unreadable baked file is an expected condition, so the rebuild
            // may be logged but not as an error.
            EXPECT_TRUE(log.errors().empty());
            EXPECT_TRUE(onSurface(*ctx));
            EXPECT_TRUE(fs::exists(s.cache()));
        }
        // The next start finds the rebuilt mesh in the data folder.
        LogCapture log;
        // The baked file is still missing, stale or junk at this point, so only the cache can
        // spare this start a rebuild.
        auto again = s.start();
        EXPECT_FALSE(surfaceOf(*again).rebuilt());
        EXPECT_FALSE(log.contains("rebuilding"));
        EXPECT_TRUE(log.contains("navmesh: loaded " + s.cache().string()));
        EXPECT_TRUE(onSurface(*again));
    }
}

TEST(NavMeshSurface, AChangedSourceOutdatesTheCacheToo) {
    SurfaceScene s;
    // The returned context is destroyed at the end of this statement; the start is made only for
    // the cache it leaves behind.
    s.start();
    ASSERT_TRUE(fs::exists(s.cache()));
    GltfModel moved = crossingStripsModel();
    for (GltfPrimitive& p : moved.meshes[0].primitives)
        for (Vec3& v : p.positions) v.x += 0.5f;
    std::string error;
    ASSERT_TRUE(moved.writeGlb(s.glb(), error));
    LogCapture log;
    auto ctx = s.start();
    EXPECT_TRUE(surfaceOf(*ctx).rebuilt());
    // No baked file exists in this test, so this message can only be about the cache.
    EXPECT_TRUE(log.contains("was baked from other data"));
}

TEST(NavMeshSurface, WithoutItsSourceTakesTheBakedFileAsItIsOrSaysWhatIsMissing) {
    SurfaceScene s;
    s.bakeFile(std::vector<std::uint8_t>{'o', 'l', 'd'});
    // With the source gone there is nothing to compare the stored hash with, so the mesh hashed
    // from "old" has to be accepted without an error.
    fs::remove(s.glb());
    {
        LogCapture log;
        auto ctx = s.start();
        EXPECT_TRUE(onSurface(*ctx));
        EXPECT_TRUE(log.errors().empty());
    }
    fs::remove(s.baked());
    LogCapture log;
    auto ctx = s.start();
    EXPECT_FALSE(ctx->runtime().system<NavigationSystem>()->mesh());
    // The count is asserted first because the next check reads errors()[0], and it also ensures
    // the failure is reported once.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(
        log.errors()[0].find("Walkway: NavMeshSurface: no walking surface: city/Walk.navmesh is missing"),
        std::string::npos)
        << log.errors()[0];
}

TEST(NavMeshSurface, ASourceWithoutWalkingMeshesIsReported) {
    SurfaceScene s;
    GltfModel other = crossingStripsModel();
    // The geometry stays as it was and only the names change, which shows that the walking meshes
    // are picked by name.
    other.meshes[0].name = "Road";
    other.meshes[1].name = "Kerb";
    std::string error;
    ASSERT_TRUE(other.writeGlb(s.glb(), error));
    LogCapture log;
    auto ctx = s.start();
    EXPECT_FALSE(ctx->runtime().system<NavigationSystem>()->mesh());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("no mesh \"Walk\" or \"Crossings\""), std::string::npos)
        << log.errors()[0];
}

TEST(NavMeshSurface, LeavingTheSceneTakesTheSurfaceAway) {
    SurfaceScene s;
    auto ctx = s.start();
    ASSERT_TRUE(ctx->runtime().system<NavigationSystem>()->mesh());
    // The runtime and its NavigationSystem live on through the scene change, so the mesh would
    // stay in use if the departing surface did not withdraw it.
    ctx->loadJson(R"({"objects": []})");
    EXPECT_FALSE(ctx->runtime().system<NavigationSystem>()->mesh());
}

}  // namespace
