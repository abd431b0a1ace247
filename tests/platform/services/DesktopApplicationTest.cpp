#include "platform/services/DesktopApplication.h"

#include <gtest/gtest.h>

TEST(DesktopApplication, KeepsTheTargetFrameRateUsable) {
    struct Case {
        int asked, kept;
    } cases[] = {{300, 300}, {30, 30}, {0, 60}, {-1, 60}, {100000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        DesktopApplication app;
        app.setTargetFrameRate(c.asked);
        EXPECT_EQ(app.targetFrameRate(), c.kept);
    }
}
