/*
 * Checks the Yes/No dialog of ConsentScript from its start-up through a tap to the stored answer
 * and the ad calls. Two saved values work together: ConsentAccepted says whether the question was
 * answered, and ConsentAnswer says how. Each test builds its own Install with a separate data
 * folder, so cases do not share stored values, while a restart within one shows what a later
 * launch makes of them.
 */
#include "ConsentTestScenes.h"

#include "menus/ConsentScript.h"

#include <gtest/gtest.h>

using namespace consent_test;

namespace {

constexpr const char* kTermsUrl = "https://www.example.test/terms";

// The Yes/No dialog: the component's object and, as its first child, the dialog with its buttons.
std::vector<json> yesNoScene(const std::string& privacyLink = "") {
    std::vector<json> o;
    o.push_back(canvas("YesNo", true,
                       json::array({{{"type", "ConsentScript"},
                                     {"PrivacyPolicyLink", privacyLink},
                                     {"TermConditionsLink", kTermsUrl}}})));
    // The dialog starts inactive under an active parent, so the component can run its start-up and
    // decide whether to show it. The buttons call handlers on the parent, not on the dialog.
    o.push_back(widget("Dialog", "YesNo", false));
    o.push_back(button("YesButton", "Dialog", "YesNo", "ConsentScript", "Yes", true, {-250, -200}));
    o.push_back(button("NoButton", "Dialog", "YesNo", "ConsentScript", "No", true, {250, -200}));
    o.push_back(
        button("PolicyButton", "Dialog", "YesNo", "ConsentScript", "openPrivacyPolicy", true, {-250, 200}));
    o.push_back(
        button("TermsButton", "Dialog", "YesNo", "ConsentScript", "openTermPolicy", true, {250, 200}));
    return o;
}

// The calls expected for an answer, in order: a Yes gives "start 1", "load rewarded 4", "banner
// consent 1".
std::vector<std::string> startedWith(bool consent) {
    const std::string v = consent ? "1" : "0";
    // Listening comes first, so the video is asked for as soon as the service is up.
    return {"start " + v, "load rewarded 4", "banner consent " + v};
}

}  // namespace

// The question is skipped only when ConsentAccepted is 1. After that, just a stored answer of 1
// counts as a Yes: a missing answer or a 7 starts the ads with 0, so consent is not assumed.
TEST(ConsentScript, StartUpAsksUntilAnsweredThenStartsWithTheStoredAnswer) {
    struct Case {
        const char* name;
        std::optional<int> accepted, answer;
        bool asks;
        std::vector<std::string> adCalls;
    };
    const Case cases[] = {
        {"never answered", std::nullopt, std::nullopt, true, {}},
        {"answered flag 0", 0, std::nullopt, true, {}},
        {"answered yes", 1, 1, false, startedWith(true)},
        {"answered no", 1, 0, false, startedWith(false)},
        {"answered before the answer was kept", 1, std::nullopt, false, startedWith(false)},
        {"an answer nobody wrote", 1, 7, false, startedWith(false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install game;
        if (c.accepted) game.prefs().setInt("ConsentAccepted", *c.accepted);
        if (c.answer) game.prefs().setInt("ConsentAnswer", *c.answer);
        game.load(yesNoScene());
        EXPECT_EQ(game.shown("Dialog"), c.asks);
        EXPECT_EQ(game.services.ads->calls, c.adCalls);
        const ConsentScript& script = game.get<ConsentScript>("YesNo");
        // The scene sets no dilog, so the component has to find the dialog object itself.
        EXPECT_EQ(script.dilog.get(), &game.at("Dialog"));
    }
}

// A tap must write both values, since the flag alone would be read as a No at the next start.
// After the restart the doubles are new, so the same list of calls shows that the stored answer
// was handed over again.
TEST(ConsentScript, EachAnswerIsStoredAndHandedToTheAdsNowAndAtLaterStarts) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        Install game;
        game.load(yesNoScene());
        ASSERT_TRUE(game.tap(yes ? "YesButton" : "NoButton"));
        EXPECT_FALSE(game.shown("Dialog"));
        EXPECT_EQ(game.stored("ConsentAccepted"), 1);
        EXPECT_EQ(game.stored("ConsentAnswer"), yes ? 1 : 0);
        EXPECT_EQ(game.services.ads->calls, startedWith(yes));
        EXPECT_EQ(game.services.ads->personalised(), yes);
        EXPECT_EQ(game.services.ads->bigBannerConsent(), yes);

        game.restart();
        game.load(yesNoScene());
        EXPECT_FALSE(game.shown("Dialog"));
        EXPECT_EQ(game.services.ads->calls, startedWith(yes)) << "a No stays a No";
        EXPECT_EQ(game.services.ads->personalised(), yes);
    }
}

TEST(ConsentScript, LinksOpenTheFixedPolicyPageAndTheTerms) {
    Install game;
    game.load(yesNoScene());
    // This reference is used again at the end of the test, so the first game's scene must stay
    // loaded until then.
    const ConsentScript& script = game.get<ConsentScript>("YesNo");
    EXPECT_EQ(script.PrivacyPolicyLink, script.TempPrivacyPolicyLink) << "an empty link takes the fixed page";
    ASSERT_TRUE(game.tap("PolicyButton"));
    ASSERT_TRUE(game.tap("TermsButton"));
    EXPECT_EQ(game.services.application->opened,
              (std::vector<std::string>{script.TempPrivacyPolicyLink, kTermsUrl}));
    EXPECT_TRUE(game.shown("Dialog"));

    // A second install with its own link: the field keeps the scene's address, yet the button
    // opens the fixed page.
    Install other;
    other.load(yesNoScene("https://www.example.test/own-policy"));
    EXPECT_EQ(other.get<ConsentScript>("YesNo").PrivacyPolicyLink, "https://www.example.test/own-policy");
    ASSERT_TRUE(other.tap("PolicyButton"));
    EXPECT_EQ(other.services.application->opened, std::vector<std::string>{script.TempPrivacyPolicyLink})
        << "the dialog's link always opens the fixed page";
}
