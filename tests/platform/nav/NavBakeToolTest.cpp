/*
 * Runs the navmesh baking tool as a separate process through the shell and judges it by its exit
 * code, its output and the file it leaves. The helpers build the command line, with paths in
 * quotes so that spaces in them do no harm. One test reads the baked mesh back, the other goes
 * through bad command lines and bad input.
 */
#include "NavFixtures.h"

#include "platform/nav/NavFiles.h"
#include "platform/nav/NavHash.h"
#include "platform/nav/NavMesh.h"
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

using namespace nav_test;

namespace {

// A path in double quotes for the shell. Appending keeps gcc 12 from a false -Wrestrict warning.
std::string quoted(const std::filesystem::path& path) {
    std::string s(1, '"');
    s += path.string();
    s += '"';
    return s;
}

std::string both(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::string s = quoted(a);
    s += ' ';
    s += quoted(b);
    return s;
}

std::string navbake(const std::string& arguments) {
    std::string line = quoted(VANTREL_NAVBAKE);
    line += ' ';
    line += arguments;
    return line;
}

TEST(NavBakeTool, WritesTheMeshWithTheSourcesHash) {
    TempDir dir;
    // The test does not create the folder "out", so the tool has to.
    const auto glb = dir.path() / "Walk.glb", out = dir.path() / "out" / "Walk.navmesh";
    std::string error;
    ASSERT_TRUE(crossingStripsModel().writeGlb(glb, error)) << error;
    const CommandResult run = runCommand(navbake(both(glb, out)));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("polygons"), std::string::npos) << run.output;

    std::vector<std::uint8_t> source;
    ASSERT_TRUE(readFileBytes(glb, source, error));
    auto mesh = NavMesh::loadFile(out, error);
    ASSERT_TRUE(mesh) << error;
    // The hash covers the bytes of the GLB together with the bake settings, here the defaults, so
    // it is worked out again from the file as written.
    EXPECT_EQ(mesh->sourceHash(), navSourceHash(source, {}));
    EXPECT_EQ(mesh->settings(), NavBakeSettings{});
}

TEST(NavBakeTool, SaysWhatIsWrongAndFails) {
    TempDir dir;
    const auto junk = dir.write("junk.glb", "not a model");
    struct Case {
        std::string arguments;
        int exitCode;
        const char* says;
    };
    // Exit code 2 goes with a wrong command line, which prints the usage, and 1 with work that
    // failed on its files.
    const Case cases[] = {
        {"", 2, "usage: vantrel-navbake SOURCE.glb OUT.navmesh"},
        {quoted(junk), 2, "usage"},
        {both(dir.path() / "none.glb", dir.path() / "out.navmesh"), 1, "cannot open"},
        {both(junk, dir.path() / "x.navmesh"), 1, "junk.glb: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult run = runCommand(navbake(c.arguments));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    // A failed bake must not leave an output file that could pass for a mesh.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.navmesh"));
}

}  // namespace
