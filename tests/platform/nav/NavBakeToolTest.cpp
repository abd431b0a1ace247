#include "NavFixtures.h"

#include "platform/nav/NavFiles.h"
#include "platform/nav/NavHash.h"
#include "platform/nav/NavMesh.h"
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

using namespace nav_test;

namespace {

std::string navbake(const std::string& arguments) {
    return std::string("\"") + VANTREL_NAVBAKE + "\" " + arguments;
}

TEST(NavBakeTool, WritesTheMeshWithTheSourcesHash) {
    TempDir dir;
    const auto glb = dir.path() / "Walk.glb", out = dir.path() / "out" / "Walk.navmesh";
    std::string error;
    ASSERT_TRUE(crossingStripsModel().writeGlb(glb, error)) << error;
    const CommandResult run = runCommand(navbake("\"" + glb.string() + "\" \"" + out.string() + "\""));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("polygons"), std::string::npos) << run.output;

    std::vector<std::uint8_t> source;
    ASSERT_TRUE(readFileBytes(glb, source, error));
    auto mesh = NavMesh::loadFile(out, error);
    ASSERT_TRUE(mesh) << error;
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
    const Case cases[] = {
        {"", 2, "usage: vantrel-navbake SOURCE.glb OUT.navmesh"},
        {"\"" + junk.string() + "\"", 2, "usage"},
        {"\"" + (dir.path() / "none.glb").string() + "\" out.navmesh", 1, "cannot open"},
        {"\"" + junk.string() + "\" \"" + (dir.path() / "x.navmesh").string() + "\"", 1, "junk.glb: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult run = runCommand(navbake(c.arguments));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.navmesh"));
}

}  // namespace
