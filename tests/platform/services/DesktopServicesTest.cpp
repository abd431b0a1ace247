#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/HouseAdsView.h"
#include "platform/services/PhraseTable.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(DesktopServices, AddsTheFourServicesUnderTheirInterfaces) {
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        TempDir data;
        SceneTestContext ctx;
        ctx.loadJson(R"({"objects": []})");
        addDesktopServices(ctx.runtime(), {.dataDir = data.path(), .headless = headless});
        Runtime& rt = ctx.runtime();
        ASSERT_TRUE(rt.system<PhraseTable>() && rt.system<AdService>() && rt.system<Analytics>() &&
                    rt.system<Application>());

        rt.system<Analytics>()->designEvent("GamePlay");
        std::ifstream lines(data.path() / "analytics.jsonl");
        std::string line;
        EXPECT_TRUE(std::getline(lines, line)) << "analytics go to the data directory";

        EXPECT_EQ(rt.system<Application>()->targetFrameRate(), 60);

        rt.system<AdService>()->showInterstitial(1);
        ctx.step();
        EXPECT_EQ(ctx.object(HouseAdsView::kRootName) != nullptr, !headless) << "headless ads draw nothing";
    }
}
