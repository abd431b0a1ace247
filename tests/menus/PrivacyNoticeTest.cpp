/*
 * Checks the privacy notice of a menu built in code, from first start through confirming,
 * withdrawing and starting again. privacyScene() returns the objects as JSON, an Install loads
 * them, and the tests drive it by tapping buttons by name. Results are read in three places: which
 * objects are shown, the stored GDRPEnable value and the calls recorded by the ads service.
 * restart() keeps the stored value but begins a fresh ads record, and a scene has to be loaded
 * again after it.
 */
#include "ConsentTestScenes.h"

#include "menus/GDPR_InitializeOnGameStart.h"
#include "menus/GDRPPopupCallbacks.h"

#include <gtest/gtest.h>

using namespace consent_test;

namespace {

constexpr const char* kPolicyUrl = "https://www.example.test/privacy";

// The menu's privacy pieces: the start-up test on one object, the notice with its tick, its two OK
// buttons (the greyed one under the live one) and the privacy link, and the withdraw question.
std::vector<json> privacyScene() {
    std::vector<json> o;
    // Values starting with # refer to objects by id, and here they point at objects appended
    // further down. Both this component and the one on GDPRPopup are wired to the same four
    // buttons, so a renamed id has to change in both.
    o.push_back({{"id", "privacy"},
                 {"name", "Privacy"},
                 {"components", json::array({{{"type", "GDPR_InitializeOnGameStart"},
                                              {"GDRPSettingPopup", "#SettingsPopup"},
                                              {"GDPRPopup", "#GDPRPopup"},
                                              {"IAccetptedButton", "#AccetptButton"},
                                              {"IAcceptedDone", "#AfterAccetpt"},
                                              {"OkButton", "#OkButton"},
                                              {"AfterOkButton", "#AfterOk"}}})}});
    o.push_back(canvas("menuCanvas"));
    o.push_back(button("WithdrawButton", "menuCanvas", "privacy", "GDPR_InitializeOnGameStart",
                       "OnGDRPClicked", true, {-700, -400}));
    o.push_back(canvas("GDPRPopup", false,
                       json::array({{{"type", "GDRPPopupCallbacks"},
                                     {"IAccetptedButton", "#AccetptButton"},
                                     {"IAcceptedDoneButton", "#AfterAccetpt"},
                                     {"OkButton", "#OkButton"},
                                     {"AfterOkButton", "#AfterOk"},
                                     {"URL_PrivacyPolicy", kPolicyUrl}}})));
    o.push_back(button("AccetptButton", "GDPRPopup", "GDPRPopup", "GDRPPopupCallbacks",
                       "IAcceptedButtonClicked", true, {-300, 0}));
    o.push_back(widget("AfterAccetpt", "GDPRPopup", false, {-300, 0}));
    // Bound to the same handler as the live OK, so only the closing false keeps a tap here from
    // confirming. It is the one button in the scene built with that argument.
    o.push_back(button("OkButton", "GDPRPopup", "GDPRPopup", "GDRPPopupCallbacks", "AfterOkButtonClicked",
                       true, {300, 0}, false));
    // Starts hidden at the same position as the greyed OK, so the tick swaps one for the other in
    // place.
    o.push_back(button("AfterOk", "GDPRPopup", "GDPRPopup", "GDRPPopupCallbacks", "AfterOkButtonClicked",
                       false, {300, 0}));
    o.push_back(button("PrivacyLink", "GDPRPopup", "GDPRPopup", "GDRPPopupCallbacks",
                       "OnPrivacyButtonClicked", true, {0, -250}));
    json settings = canvas("SettingsPopup", false);
    // Writes into the first component, so this relies on canvas() putting the one that takes
    // sortingOrder at index 0.
    settings["components"][0]["sortingOrder"] = 5;
    o.push_back(settings);
    // Yes and No sit on the settings popup but call the component on the privacy object, which is
    // outside that popup and so stays active while it is hidden.
    o.push_back(button("WithdrawYes", "SettingsPopup", "privacy", "GDPR_InitializeOnGameStart",
                       "OnGDRPSettingsYesClicked", true, {-200, 0}));
    o.push_back(button("WithdrawNo", "SettingsPopup", "privacy", "GDPR_InitializeOnGameStart",
                       "OnGDRPSettingsNoClicked", true, {200, 0}));
    return o;
}

// The notice's four buttons: tick, ticked, greyed OK, live OK.
struct NoticeLook {
    // The order matters: look() and the two constants below fill these by position.
    bool tick, ticked, greyOk, liveOk;
    bool operator==(const NoticeLook&) const = default;
};
NoticeLook look(const Install& game) {
    return {game.shown("AccetptButton"), game.shown("AfterAccetpt"), game.shown("OkButton"),
            game.shown("AfterOk")};
}
constexpr NoticeLook kFirstState{true, false, true, false};
constexpr NoticeLook kTickedState{false, true, false, true};

// A bare {} gives EXPECT_EQ no type to deduce, so the empty list gets one here.
std::vector<std::string> noCalls() { return {}; }

}  // namespace

TEST(PrivacyNotice, StartUpShowsTheNoticeUntilItWasConfirmed) {
    struct Case {
        // nullopt leaves the key unwritten, which is a different start from a stored 0 even though
        // both show the notice.
        std::optional<int> stored;
        bool noticeShown;
        std::vector<std::string> adCalls;
    };
    const Case cases[] = {
        {std::nullopt, true, {}},
        {0, true, {}},
        {1, false, {"start 1"}},
        {2, false, {"start 1"}},  // anything but 0 counts as confirmed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // A new Install for each case keeps one case's stored value from reaching the next.
        Install game;
        // Has to come before load(), which already runs the start-up test.
        if (c.stored) game.prefs().setInt("GDRPEnable", *c.stored);
        game.load(privacyScene());
        EXPECT_EQ(game.shown("GDPRPopup"), c.noticeShown);
        // A stored 2 still gives "start 1": the ads receive a yes or no, not the stored number.
        EXPECT_EQ(game.services.ads->calls, c.adCalls);
        // The notice writes its starting value once it is up; a confirmed store is left alone.
        EXPECT_EQ(game.stored("GDRPEnable"), c.stored ? *c.stored : 0);
    }
}

TEST(PrivacyNotice, OkIsReachableOnlyAfterTheTickAndConfirmsForLaterStarts) {
    Install game;
    game.load(privacyScene());
    ASSERT_TRUE(game.shown("GDPRPopup"));
    EXPECT_EQ(look(game), kFirstState);

    EXPECT_FALSE(game.tap("AfterOk")) << "the live OK is not on screen before the tick";
    // tap() returns true although the button is greyed, so its result says a button was hit, not
    // that a handler ran. The checks after it show that nothing happened.
    EXPECT_TRUE(game.tap("OkButton"));
    EXPECT_TRUE(game.shown("GDPRPopup")) << "the greyed OK does nothing";
    EXPECT_EQ(game.stored("GDRPEnable"), 0);
    EXPECT_EQ(game.services.ads->calls, noCalls());

    ASSERT_TRUE(game.tap("AccetptButton"));
    EXPECT_EQ(look(game), kTickedState);
    EXPECT_TRUE(game.shown("GDPRPopup"));
    EXPECT_EQ(game.services.ads->calls, noCalls()) << "the tick alone starts nothing";

    ASSERT_TRUE(game.tap("AfterOk"));
    EXPECT_FALSE(game.shown("GDPRPopup"));
    EXPECT_EQ(game.stored("GDRPEnable"), 1);
    EXPECT_EQ(game.services.ads->calls, std::vector<std::string>{"start 1"});
    EXPECT_TRUE(game.services.ads->personalised());

    game.restart();
    // The expected list holds one "start 1", not two, because the restart emptied the record; the
    // entry comes from this load finding the stored 1.
    game.load(privacyScene());
    EXPECT_FALSE(game.shown("GDPRPopup"));
    EXPECT_EQ(game.services.ads->calls, std::vector<std::string>{"start 1"});
}

TEST(PrivacyNotice, WithdrawingResetsTheNoticeLowersTheAdsAndAsksAgainNextStart) {
    Install game;
    game.load(privacyScene());
    ASSERT_TRUE(game.tap("AccetptButton"));
    ASSERT_TRUE(game.tap("AfterOk"));
    ASSERT_TRUE(game.services.ads->personalised());

    // No keeps everything as it was.
    ASSERT_TRUE(game.tap("WithdrawButton"));
    EXPECT_TRUE(game.shown("SettingsPopup"));
    ASSERT_TRUE(game.tap("WithdrawNo"));
    EXPECT_FALSE(game.shown("SettingsPopup"));
    EXPECT_FALSE(game.shown("GDPRPopup"));
    EXPECT_EQ(game.stored("GDRPEnable"), 1);
    EXPECT_TRUE(game.services.ads->personalised());

    // The notice was left in its ticked state when it was confirmed, so the first-state check
    // below proves that Yes resets the buttons and does not merely reopen the popup.
    ASSERT_TRUE(game.tap("WithdrawButton"));
    ASSERT_TRUE(game.tap("WithdrawYes"));
    EXPECT_FALSE(game.shown("SettingsPopup"));
    EXPECT_TRUE(game.shown("GDPRPopup"));
    EXPECT_EQ(look(game), kFirstState) << "the notice is back as it first came up, not ticked";
    EXPECT_EQ(game.stored("GDRPEnable"), 0);
    // The earlier start stays in the list and withdrawing adds a second one with 0. The outer
    // parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(game.services.ads->calls, (std::vector<std::string>{"start 1", "start 0"}));
    EXPECT_FALSE(game.services.ads->personalised()) << "personalising stops at once";

    // Closed with the notice still open: it is there again at the next start, and no ads start.
    game.restart();
    game.load(privacyScene());
    EXPECT_TRUE(game.shown("GDPRPopup"));
    EXPECT_EQ(look(game), kFirstState);
    EXPECT_EQ(game.services.ads->calls, noCalls());

    // Confirming has to work a second time, on a notice that came back through a withdrawal.
    ASSERT_TRUE(game.tap("AccetptButton"));
    ASSERT_TRUE(game.tap("AfterOk"));
    EXPECT_EQ(game.stored("GDRPEnable"), 1);
    EXPECT_TRUE(game.services.ads->personalised());
}

TEST(PrivacyNotice, ThePrivacyLinkOpensThePolicyPage) {
    Install game;
    game.load(privacyScene());
    ASSERT_TRUE(game.tap("PrivacyLink"));
    // Comparing the whole list also proves that one tap opens the page once.
    EXPECT_EQ(game.services.application->opened, std::vector<std::string>{kPolicyUrl});
    EXPECT_TRUE(game.shown("GDPRPopup"));
}

TEST(PrivacyNotice, InstanceIsTheComponentOfTheSceneLoadedNow) {
    Install game;
    game.load(privacyScene());
    GDPR_InitializeOnGameStart* first = &game.get<GDPR_InitializeOnGameStart>("Privacy");
    EXPECT_EQ(GDPR_InitializeOnGameStart::Instance(game.ctx->scene()), first);
    // Loading again replaces the scene, so first must not be dereferenced from here on. It is not
    // compared with second either, since a new object may reuse the old address.
    game.load(privacyScene());
    GDPR_InitializeOnGameStart* second = &game.get<GDPR_InitializeOnGameStart>("Privacy");
    EXPECT_EQ(GDPR_InitializeOnGameStart::Instance(game.ctx->scene()), second);
    // A scene without the component must give null, not the one from the scene before.
    game.load({canvas("nothing")});
    EXPECT_EQ(GDPR_InitializeOnGameStart::Instance(game.ctx->scene()), nullptr);
}
