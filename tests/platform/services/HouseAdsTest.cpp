/*
 * Drives the house ad service through a simulated scene and compares its flags with the log lines
 * and with the widgets or pixels that result. Requests go in through the service, steps of the
 * context move time on, and the state is read afterwards. Two gates decide whether a request shows
 * anything: the start call and the RemoveAds preference. With drawing off the same logic runs, but
 * no widgets are expected. Timed checks sit just before and just after a limit, leaving room for
 * the extra single steps.
 */
#include "platform/services/HouseAds.h"
#include "platform/input/InputSystem.h"
#include "platform/services/HouseAdsView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"
#include "support/SceneTestContext.h"
#include "support/UiRaster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

constexpr const char* kScene = R"({"scene": "AdsTest", "objects": [{"id": "a", "name": "Thing"}]})";

// A runtime with house ads (drawn unless asked otherwise, started unless asked otherwise, as the menu
// does once the privacy notice is answered) and a counter of completed videos.
struct AdsRig {
    SceneTestContext ctx;
    // Borrowed: the runtime inside ctx owns the service, so the pointer is good for as long as the
    // rig lives.
    HouseAds* ads = nullptr;
    int completed = 0;

    explicit AdsRig(bool drawn = true, float cooldown = 0, bool started = true) {
        HouseAdsOptions options;
        options.drawn = drawn;
        options.rewardedCooldownSeconds = cooldown;
        options.cards = {{"Ride at night", "A card", {0.9f, 0.3f, 0.1f, 1}}};
        // The service is registered under its interface, and the cast brings back the concrete
        // type, whose state queries the tests need.
        ads = static_cast<HouseAds*>(
            &ctx.runtime().addSystem<AdService>(std::make_unique<HouseAds>(ctx.runtime(), options)));
        // The handler captures the rig's address, so a copied or moved rig would leave it counting
        // in the old one.
        ads->rewardedVideoCompleted.add([this] { ++completed; });
        if (started) ads->start(false);
        ctx.loadJson(kScene);
        ctx.step();
        // Ads count real time: a frozen simulation (pause, result panels) does not stop them.
        ctx.runtime().clock().setTimeScale(0);
    }
    GameObject* widget(const char* name) const { return ctx.object(name); }
    // False both for a widget that was not built and for one that is switched off. Tests that need
    // to know nothing was built compare widget() with nullptr instead.
    bool active(const char* name) const {
        GameObject* o = widget(name);
        return o && o->activeInHierarchy();
    }
};

}  // namespace

TEST(HouseAds, TheAdFreeKeyShowsNoInterstitialAndNoBanner) {
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "headless");
        AdsRig rig(drawn);
        // The key is set after the service has started, so it has to be read when an ad is
        // requested, not once at construction or start.
        rig.ctx.prefs().setInt("RemoveAds", 1);
        LogCapture log;
        rig.ads->showInterstitial(2);
        rig.ads->showBigBanner(AdService::BannerSide::Right);
        rig.ctx.step();
        EXPECT_FALSE(rig.ads->interstitialShown());
        EXPECT_FALSE(rig.ads->bigBannerShown());
        EXPECT_EQ(rig.widget(HouseAdsView::kRootName), nullptr) << "nothing was built to be drawn";
        EXPECT_TRUE(log.contains("ads: skipped, ad-free (interstitial, placement 2)"));
        EXPECT_TRUE(log.contains("ads: skipped, ad-free (big banner)"));

        // The same requests once the switch is off.
        rig.ctx.prefs().setInt("RemoveAds", 0);
        rig.ads->showInterstitial(2);
        rig.ads->showBigBanner(AdService::BannerSide::Right);
        // No step comes between the requests and these checks: flags and widgets must change
        // within the calls themselves.
        EXPECT_TRUE(rig.ads->interstitialShown());
        EXPECT_TRUE(rig.ads->bigBannerShown());
        EXPECT_TRUE(log.contains("ads: interstitial at placement 2"));
        EXPECT_EQ(rig.active("HouseAdInterstitial"), drawn);
        EXPECT_EQ(rig.active("HouseAdBanner"), drawn);
    }
}

TEST(HouseAds, AnInterstitialClosesOnlyAfterTwoRealSecondsAndStaysAcrossSceneLoads) {
    AdsRig rig;
    rig.ads->showInterstitial(3);
    rig.ctx.step();
    Button* close = rig.widget(HouseAdsView::kCloseButtonName)->getComponent<Button>();
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->isInteractable());
    // The label rounds the remaining time up: it still reads 2 although a frame has already been
    // stepped.
    EXPECT_EQ(close->gameObject().getComponentInChildren<Text>()->text, "2");

    rig.ctx.loadJson(kScene);  // the game moved on under it
    // Frozen again after the load, so the close delay is measured with simulated time standing
    // still whatever the load did to the scale.
    rig.ctx.runtime().clock().setTimeScale(0);
    // Together with the single step before the load this stays short of two seconds. The 0.15
    // added further down brings the total past 2.05.
    rig.ctx.stepSeconds(1.9f);
    // Both ways of closing are tried early, the direct call, which answers false, and the button's
    // click. The button pointer was taken before the scene load, so the widget must have survived
    // it.
    EXPECT_FALSE(rig.ads->closeInterstitial());
    close->click();
    EXPECT_TRUE(rig.active("HouseAdInterstitial")) << "the close button does nothing yet";

    rig.ctx.stepSeconds(0.15f);
    EXPECT_TRUE(close->isInteractable());
    close->click();
    rig.ctx.step();
    EXPECT_FALSE(rig.ads->interstitialShown());
    EXPECT_FALSE(rig.active("HouseAdInterstitial"));
}

TEST(HouseAds, HeadlessTheInterstitialGoesWhenItCouldBeClosed) {
    AdsRig rig(false);
    rig.ads->showInterstitial(2);
    rig.ctx.stepSeconds(1.9f);
    EXPECT_TRUE(rig.ads->interstitialShown());
    // Headless there is no button to press, so the ad ends by itself: still shown at 1.9 seconds,
    // gone at 2.05.
    rig.ctx.stepSeconds(0.15f);
    EXPECT_FALSE(rig.ads->interstitialShown());
}

TEST(HouseAds, TheBigBannerIsDrawnOnItsSideUntilHidden) {
    AdsRig rig;
    Display& display = *rig.ctx.runtime().system<Display>();
    // The size is fixed before anything is drawn because the pixel ranges below are written for a
    // 1920 by 1080 screen.
    display.width = 1920;
    display.height = 1080;
    UiSystem& ui = *rig.ctx.runtime().system<UiSystem>();
    const Color background{0, 0, 0, 1};
    // Draws the current UI into a new raster on each call, so nothing from an earlier measurement
    // remains, and returns how much of rows 300 to 780 is covered between the two columns.
    const auto coverage = [&](int x0, int x1) {
        UiRaster raster(1920, 1080, background);
        raster.draw(ui.buildUiDrawList(display.size()));
        if (const char* dir = std::getenv("VANTREL_UI_DUMP"))
            raster.writePng(std::string(dir) + "/house_banner.png");
        return raster.coverage(x0, 300, x1, 780);
    };
    // The ranges mirror each other on a 1920 wide screen: 1920 - 300 = 1620 and 1920 - 40 = 1880.
    // What is covered in one case must be clear in the other.
    struct Case {
        AdService::BannerSide side;
        int coveredX0, coveredX1, clearX0, clearX1;
    } cases[] = {{AdService::BannerSide::Right, 1620, 1880, 40, 300},
                 {AdService::BannerSide::Left, 40, 300, 1620, 1880}};
    for (const Case& c : cases) {
        // The second pass asks for the left side without hiding the right one first, so the banner
        // has to move rather than appear twice.
        rig.ads->showBigBanner(c.side);
        rig.ctx.step();
        EXPECT_GT(coverage(c.coveredX0, c.coveredX1), 0.9f);
        EXPECT_LT(coverage(c.clearX0, c.clearX1), 0.01f);
        EXPECT_LT(coverage(500, 1400), 0.01f) << "the middle of the screen stays free";
    }
    rig.ads->hideBigBanner();
    rig.ctx.step();
    EXPECT_FALSE(rig.ads->bigBannerShown());
    EXPECT_LT(coverage(0, 1920), 0.01f);
}

TEST(HouseAds, ARewardedVideoCompletesOnceAfterItsCountdownAndNotBefore) {
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "headless");
        AdsRig rig(drawn);
        ASSERT_TRUE(rig.ads->rewardedVideoReady());
        rig.ads->showRewardedVideo(4);
        rig.ctx.step();
        EXPECT_TRUE(rig.ads->rewardedVideoPlaying());
        EXPECT_FALSE(rig.ads->rewardedVideoReady());
        if (drawn) {
            EXPECT_TRUE(rig.active("HouseAdVideo"));
            EXPECT_EQ(rig.widget("Countdown")->getComponent<Text>()->text, "5");
        }
        // With the single step above this comes just short of the five-second video. The countdown
        // rounds up, so the last fraction of a second still reads 1, and the next 0.2 seconds
        // cross the end.
        rig.ctx.stepSeconds(4.85f);
        EXPECT_EQ(rig.completed, 0);
        if (drawn) {
            EXPECT_EQ(rig.widget("Countdown")->getComponent<Text>()->text, "1");
        }

        rig.ctx.stepSeconds(0.2f);
        EXPECT_EQ(rig.completed, 1);
        EXPECT_FALSE(rig.ads->rewardedVideoPlaying());
        EXPECT_FALSE(rig.active("HouseAdVideo"));
        // Longer than another whole video, so a countdown that started over would show up as a
        // second completion.
        rig.ctx.stepSeconds(6);
        EXPECT_EQ(rig.completed, 1);
        EXPECT_TRUE(rig.ads->rewardedVideoReady()) << "no cool-down by default";
    }
}

TEST(HouseAds, WithNoVideoReadyThePlayerSeesTheMessageForTwoSecondsAndNothingElse) {
    AdsRig rig(true, 30);
    rig.ads->showRewardedVideo(4);
    // Runs the five-second video to its end, which leaves the 30-second cool-down in force for the
    // next request.
    rig.ctx.stepSeconds(5.1f);
    ASSERT_EQ(rig.completed, 1);
    ASSERT_FALSE(rig.ads->rewardedVideoReady()) << "cooling down";

    LogCapture log;
    rig.ads->showRewardedVideo(4);
    rig.ctx.step();
    EXPECT_FALSE(rig.ads->rewardedVideoPlaying());
    EXPECT_FALSE(rig.active("HouseAdVideo"));
    ASSERT_TRUE(rig.active("HouseAdMessage"));
    EXPECT_EQ(rig.widget("HouseAdMessage")->getComponentInChildren<Text>()->text,
              "No Video is Availble, Please Try Later.");
    EXPECT_TRUE(log.contains("ads: no rewarded video ready (placement 4)"));
    // Still inside the two seconds with the step above; the 0.3 that follows takes the total past
    // 2.1.
    rig.ctx.stepSeconds(1.8f);
    EXPECT_TRUE(rig.ads->messageShown());
    rig.ctx.stepSeconds(0.3f);
    EXPECT_FALSE(rig.ads->messageShown());
    EXPECT_FALSE(rig.active("HouseAdMessage"));
    // The cool-down is still running here, so a completion now could only come from the refused
    // request having been counted or queued.
    rig.ctx.stepSeconds(10);
    EXPECT_EQ(rig.completed, 1);

    // The waits since the video now add up to 1.8 + 0.3 + 10 + 20 = 32.1 seconds, more than the 30
    // required.
    rig.ctx.stepSeconds(20);
    EXPECT_TRUE(rig.ads->rewardedVideoReady()) << "ready again after the cool-down";
}

TEST(HouseAds, AVideoRequestedAgainWhilePlayingStillCompletesOnce) {
    AdsRig rig;
    rig.ads->showRewardedVideo(4);
    rig.ctx.stepSeconds(2);
    rig.ads->showRewardedVideo(4);
    // The total is 5.1 seconds, enough for the first countdown alone. Had the second request
    // restarted it, the video would run until 7 and the count would still be 0.
    rig.ctx.stepSeconds(3.1f);
    EXPECT_EQ(rig.completed, 1);
    // Reaches 8.1 seconds, past the 7 at which a second countdown begun at 2 would have completed.
    rig.ctx.stepSeconds(3);
    EXPECT_EQ(rig.completed, 1);
}

TEST(HouseAds, StartingRaisesInitialisedOnce) {
    AdsRig rig(true, 0, false);
    int raised = 0;
    rig.ads->initialised.add([&] { ++raised; });
    rig.ads->start(false);
    // A repeated start is not ignored altogether: it must not raise the event again, but it does
    // update the consent.
    rig.ads->start(true);
    EXPECT_TRUE(rig.ads->started());
    EXPECT_TRUE(rig.ads->consent());
    EXPECT_EQ(raised, 1);
}

TEST(HouseAds, WidgetsGoWithTheServiceSoTheirButtonNeverCallsIntoIt) {
    SceneTestContext ctx;
    ctx.loadJson(kScene);
    // The test owns this service instead of handing it to the runtime, so it can be destroyed
    // while the scene lives on.
    auto ads = std::make_unique<HouseAds>(ctx.runtime(), HouseAdsOptions{});
    ads->start(false);
    ads->showInterstitial(0);
    ctx.step();
    // A Ref tests false once its object is gone, whereas a raw pointer could not be examined after
    // the reset.
    Ref<GameObject> root = ctx.object(HouseAdsView::kRootName)->ref();
    ads.reset();
    EXPECT_FALSE(root);
    // Runs a frame without the service, where a widget or callback left behind would reach into a
    // destroyed object.
    ctx.step();
}

TEST(HouseAds, TheBannerStripSitsOnTheBottomEdgeUntilHidden) {
    AdsRig rig;
    Display& display = *rig.ctx.runtime().system<Display>();
    display.width = 1920;
    display.height = 1080;
    UiSystem& ui = *rig.ctx.runtime().system<UiSystem>();
    // Raster rows count from the top.
    const auto coverage = [&](int x0, int y0, int x1, int y1, const char* dump = nullptr) {
        UiRaster raster(1920, 1080, {0, 0, 0, 1});
        raster.draw(ui.buildUiDrawList(display.size()));
        if (const char* dir = std::getenv("VANTREL_UI_DUMP"); dir && dump)
            raster.writePng(std::string(dir) + "/" + dump);
        return raster.coverage(x0, y0, x1, y1);
    };
    LogCapture log;
    rig.ads->showBanner(0);
    rig.ctx.step();
    EXPECT_TRUE(rig.ads->bannerShown());
    EXPECT_EQ(rig.ads->bannerPlacement(), 0);
    EXPECT_TRUE(log.contains("ads: banner (placement 0)"));
    EXPECT_GT(coverage(1000, 980, 1400, 1050, "house_strip.png"), 0.9f) << "the middle of the bottom edge";
    EXPECT_LT(coverage(0, 0, 1920, 900), 0.01f) << "the rest of the screen stays free";
    EXPECT_LT(coverage(0, 960, 400, 1080), 0.01f) << "the corners too";

    // A second placement keeps the one strip; the side banner does not cover it.
    rig.ads->showBanner(1);
    rig.ads->showBigBanner(AdService::BannerSide::Right);
    rig.ctx.step();
    // A later request replaces the stored placement; there is no count of requests, so one
    // hideBanner below is enough for both.
    EXPECT_EQ(rig.ads->bannerPlacement(), 1);
    EXPECT_GT(coverage(1000, 980, 1400, 1050, "house_strip_and_banner.png"), 0.9f);

    rig.ads->hideBigBanner();
    rig.ads->hideBanner();
    rig.ctx.step();
    EXPECT_FALSE(rig.ads->bannerShown());
    EXPECT_FALSE(rig.active("HouseAdStrip"));
    EXPECT_LT(coverage(0, 0, 1920, 1080), 0.01f);
    EXPECT_TRUE(log.contains("ads: banner hidden"));
}

TEST(HouseAds, TheAdFreeKeyKeepsTheStripAwayDrawnOrNot) {
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "headless");
        AdsRig rig(drawn);
        rig.ctx.prefs().setInt("RemoveAds", 1);
        LogCapture log;
        rig.ads->showBanner(0);
        rig.ctx.step();
        EXPECT_FALSE(rig.ads->bannerShown());
        EXPECT_EQ(rig.widget(HouseAdsView::kRootName), nullptr);
        EXPECT_TRUE(log.contains("ads: skipped, ad-free (banner, placement 0)"));

        // The refused request is not kept for later: clearing the key is followed by a new
        // showBanner before the strip is expected.
        rig.ctx.prefs().setInt("RemoveAds", 0);
        rig.ads->showBanner(0);
        rig.ctx.step();
        EXPECT_TRUE(rig.ads->bannerShown());
        EXPECT_EQ(rig.active("HouseAdStrip"), drawn) << "headless, only the logic runs";
    }
}

TEST(HouseAds, AStartWithoutConsentLowersItAtOnceAndOnlyAConsentingStartRaisesIt) {
    // One call to start, with the personalised state it must leave and the single line it must
    // log.
    struct Step {
        bool consent;
        bool personalised;
        const char* line;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"confirmed, then withdrawn",
         {{true, true, "ads: started (personalised with consent)"},
          {false, false, "ads: consent withdrawn, no longer personalised"}}},
        {"withdrawn, then confirmed again",
         {{true, true, "ads: started (personalised with consent)"},
          {false, false, "ads: consent withdrawn, no longer personalised"},
          {true, true, "ads: consent given, personalised from now on"}}},
        {"declined at first, accepted later",
         {{false, false, "ads: started (without consent)"},
          {true, true, "ads: consent given, personalised from now on"}}},
        {"the same answer again changes nothing",
         {{false, false, "ads: started (without consent)"},
          {false, false, "ads: started already (without consent)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built unstarted, because the first step of each case has to be the service's first
        // start. Drawing is off since only flags and log lines are compared.
        AdsRig rig(false, 0, false);
        int raised = 0;
        rig.ads->initialised.add([&] { ++raised; });
        EXPECT_FALSE(rig.ads->personalised()) << "nothing personalised before the start";
        for (const Step& s : c.steps) {
            // A new capture for each step, so the count of one line covers this call alone and not
            // those before it.
            LogCapture log;
            rig.ads->start(s.consent);
            EXPECT_EQ(rig.ads->personalised(), s.personalised);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0], s.line);
        }
        EXPECT_EQ(raised, 1) << "initialised is raised by the first start only";
    }
}

TEST(HouseAds, TheBigBannersConsentIsKeptApart) {
    AdsRig rig(false);
    LogCapture log;
    // The rig started the ads without consent, so both consents begin as false and a change to
    // either can be told from the other.
    EXPECT_FALSE(rig.ads->bigBannerConsent());
    rig.ads->setBigBannerConsent(true);
    EXPECT_TRUE(rig.ads->bigBannerConsent());
    EXPECT_FALSE(rig.ads->personalised()) << "the ad service's own consent is untouched";
    rig.ads->setBigBannerConsent(false);
    EXPECT_FALSE(rig.ads->bigBannerConsent());
    EXPECT_TRUE(log.contains("ads: big banner personalised with consent"));
    EXPECT_TRUE(log.contains("ads: big banner without consent"));
}

// The menu asks for its banner at start-up, while the privacy notice is still open: nothing may show
// (nor cover the notice) before the answer starts the ads. A banner waits for the start; an interstitial's
// moment has passed by then, so it is dropped; a video asked for finds none ready.
TEST(HouseAds, NothingShowsBeforeTheStartAndAWaitingBannerShowsAtIt) {
    // One request made before the start and what must follow from it, both while waiting and after
    // the start. A null line means that no log text is checked for the case.
    struct Case {
        const char* what;
        std::function<void(HouseAds&, SceneTestContext&)> before;  // requests before the start
        bool strip, bigBanner;                                     // shown once started
        bool message;                                              // "no video" before the start
        const char* line;                                          // logged before the start
    } cases[] = {
        {"the menu's banner", [](HouseAds& a, SceneTestContext&) { a.showBanner(0); }, true, false, false,
         "ads: banner (placement 0) waits for the ads to start"},
        {"a banner hidden again before the start",
         [](HouseAds& a, SceneTestContext&) {
             a.showBanner(0);
             // Hiding also cancels a banner that is merely waiting, or the start would bring back
             // something the game had withdrawn.
             a.hideBanner();
         },
         false, false, false, nullptr},
        {"the big banner",
         [](HouseAds& a, SceneTestContext&) { a.showBigBanner(AdService::BannerSide::Left); }, false, true,
         false, "ads: big banner on the left waits for the ads to start"},
        {"an interstitial", [](HouseAds& a, SceneTestContext&) { a.showInterstitial(0); }, false, false,
         false, "ads: interstitial at placement 0 dropped, the ads are not started"},
        {"a rewarded video", [](HouseAds& a, SceneTestContext&) { a.showRewardedVideo(4); }, false, false,
         true, "ads: no rewarded video ready (placement 4)"},
        {"a banner asked for before remove-ads was bought",
         [](HouseAds& a, SceneTestContext& ctx) {
             a.showBanner(0);
             // The purchase falls between request and start, so the key has to be checked again
             // when the waiting banner is released.
             ctx.prefs().setInt("RemoveAds", 1);
         },
         false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsRig rig(true, 0, false);
        Display& display = *rig.ctx.runtime().system<Display>();
        display.width = 1920;
        display.height = 1080;
        UiSystem& ui = *rig.ctx.runtime().system<UiSystem>();
        // Measures the whole screen, so a widget drawn anywhere would count.
        const auto covered = [&] {
            UiRaster raster(1920, 1080, {0, 0, 0, 1});
            raster.draw(ui.buildUiDrawList(display.size()));
            return raster.coverage(0, 0, 1920, 1080);
        };
        LogCapture log;
        c.before(*rig.ads, rig.ctx);
        rig.ctx.step();
        EXPECT_FALSE(rig.ads->bannerShown() || rig.ads->bigBannerShown() || rig.ads->interstitialShown() ||
                     rig.ads->rewardedVideoPlaying());
        EXPECT_EQ(rig.ads->messageShown(), c.message);
        // The message is itself drawn, so the empty-screen check applies only to cases that do not
        // raise it.
        if (!c.message) {
            EXPECT_LT(covered(), 0.001f) << "nothing drawn over the notice";
        }
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }

        // Releases the waiting banners. The widgets are looked up after a step, and the dropped
        // interstitial and the refused video must not come back.
        rig.ads->start(true);
        rig.ctx.step();
        EXPECT_EQ(rig.ads->bannerShown(), c.strip);
        EXPECT_EQ(rig.active("HouseAdStrip"), c.strip);
        if (c.strip) {
            EXPECT_EQ(rig.ads->bannerPlacement(), 0);
        }
        EXPECT_EQ(rig.ads->bigBannerShown(), c.bigBanner);
        if (c.bigBanner) {
            EXPECT_EQ(rig.ads->bannerSide(), AdService::BannerSide::Left);
        }
        EXPECT_FALSE(rig.ads->interstitialShown()) << "an interstitial asked for before is not shown late";
        EXPECT_FALSE(rig.ads->rewardedVideoPlaying());
        EXPECT_EQ(rig.completed, 0);

        // Once started, an interstitial shows at once and a video is ready.
        rig.ctx.prefs().setInt("RemoveAds", 0);
        rig.ads->showInterstitial(1);
        EXPECT_TRUE(rig.ads->interstitialShown());
        EXPECT_TRUE(rig.ads->rewardedVideoReady());
    }
}

// A phone's back key closes a full-screen ad once it may be closed, and whatever lies under the ad
// never sees the press (the menu would open its exit dialog under it).
TEST(HouseAds, TheBackKeyIsTheCoveringAdsAndClosesAnInterstitialOnceItMay) {
    AdsRig rig;
    InputSystem* input = rig.ctx.runtime().system<InputSystem>();
    ASSERT_TRUE(input);
    // Presses the key for one frame and releases it for another, so each call is a separate press.
    // The result is read before the release, while the press still belongs to the current frame,
    // and tells whether the game could see it.
    const auto pressBack = [&] {
        input->scriptKey(KeyCode::Escape, true);
        rig.ctx.step();
        const bool seen = input->backPressed();  // as the scene's components saw it this frame
        input->scriptKey(KeyCode::Escape, false);
        rig.ctx.step();
        return seen;
    };
    EXPECT_TRUE(pressBack()) << "with nothing covering, the key is the game's";

    rig.ads->showInterstitial(0);
    // An ad that may not close yet still takes the key: the press is hidden from the game and has
    // no effect on the ad.
    EXPECT_FALSE(pressBack());
    EXPECT_TRUE(rig.ads->interstitialShown()) << "not before the close delay";
    rig.ctx.stepSeconds(2.1f);
    // The press that closes the ad is hidden from the game too, even though the ad is gone by the
    // end of it. Otherwise one press would act twice.
    EXPECT_FALSE(pressBack());
    EXPECT_FALSE(rig.ads->interstitialShown());
    EXPECT_TRUE(pressBack()) << "the ad is gone, the next press is the game's again";

    rig.ads->showRewardedVideo(4);
    ASSERT_TRUE(rig.ads->rewardedVideoPlaying());
    // Unlike an interstitial, the video is not ended by the key, so a press cannot cut it short.
    EXPECT_FALSE(pressBack()) << "a playing video keeps the key and plays on";
    EXPECT_TRUE(rig.ads->rewardedVideoPlaying());
}
