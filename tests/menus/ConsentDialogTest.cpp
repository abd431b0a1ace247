/*
 * Drives the Consent component through small scenes built in JSON and checks what a player and the
 * services would notice: whether the dialog shows, which text and buttons it carries, what is
 * stored and which ad calls follow. An Install keeps its saved values across restarts but gets new
 * service doubles from them, so tests set network state and scripted answers again after a
 * restart. Consent::firstRunOnly is static and shared by the whole process; the fixture resets it
 * around each test, and cases that need a particular launch state set it after restarting and
 * before loading. Most tests script the download, while the last one runs a real client against a
 * loopback server.
 */
#include "ConsentTestScenes.h"

#include "menus/Consent.h"
#include "platform/services/CurlWebText.h"
#include "platform/ui/Text.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace consent_test;

namespace {

constexpr const char* kTextUrl = "https://www.example.test/policy.txt";
constexpr const char* kPageUrl = "https://www.example.test/privacy";

// The consent dialog: a canvas carrying the component, its heading and policy texts, and the three
// buttons, hidden until the text is ready.
std::vector<json> consentScene() {
    std::vector<json> o;
    // canvas() puts its own Canvas component first, so Consent lands at index 1 of this object's
    // components. The loopback test relies on that position, and on this object being first in the
    // scene, to swap the text address.
    o.push_back(canvas("ConsentDialog", true,
                       json::array({{{"type", "Consent"},
                                     {"privacyLink", kPageUrl},
                                     {"privacyTextLink", kTextUrl},
                                     {"AcceptButton", "#AcceptButton"},
                                     {"DeclineButton", "#DeclineButton"},
                                     {"PrivacyPolicyButton", "#PrivacyPolicyButton"},
                                     {"mText", "#PolicyLabel"},
                                     {"Heading", "#HeadingLabel"}}})));
    o.push_back(label("HeadingLabel", "ConsentDialog"));
    o.push_back(label("PolicyLabel", "ConsentDialog"));
    // The buttons start inactive, so finding them active later proves that the component switched
    // them on.
    o.push_back(button("AcceptButton", "ConsentDialog", "ConsentDialog", "Consent", "ConsentAccepted", false,
                       {-400, -300}));
    o.push_back(button("DeclineButton", "ConsentDialog", "ConsentDialog", "Consent", "ConsentDeclined", false,
                       {0, -300}));
    o.push_back(button("PrivacyPolicyButton", "ConsentDialog", "ConsentDialog", "Consent", "PrivacyPolicy",
                       false, {400, -300}));
    return o;
}

// Taken from a freshly constructed Consent, because a download that is shown overwrites PolicyText
// in the component in the scene. Comparing with that component alone could not tell the default
// from a replaced text.
const std::string& builtInText() {
    static const std::string text = Consent().PolicyText;
    return text;
}

// Every line the dialog sent to the ads' log, without the prefix.
std::vector<std::string> adsLines(const LogCapture& log) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the very start of the line, so a line
    // that merely mentions the prefix further on is left out. The prefix "ads: " is five
    // characters, hence substr(5).
    for (const std::string& line : log.lines())
        if (line.rfind("ads: ", 0) == 0) out.push_back(line.substr(5));
    return out;
}

class ConsentDialog : public ::testing::Test {
protected:
    // Each test begins as a fresh launch of the game.
    void SetUp() override { Consent::firstRunOnly = true; }
    // Loading a dialog clears the static flag, so it is put back for whatever test runs next in
    // the same process.
    void TearDown() override { Consent::firstRunOnly = true; }

    std::string policyShown() const { return game.get<Text>("PolicyLabel").text; }
    // Switched on, whether or not the dialog around them is shown.
    bool buttonsShown() const {
        // The accept button stands for all three. If another one differs, the expectation is
        // recorded as a failure but the caller still gets a value and carries on.
        const bool accept = game.at("AcceptButton").activeSelf();
        EXPECT_EQ(game.at("DeclineButton").activeSelf(), accept);
        EXPECT_EQ(game.at("PrivacyPolicyButton").activeSelf(), accept);
        return accept;
    }
    // Scripts a successful download in the current web double. A restart replaces the doubles, so
    // an answer set before it is lost and has to be given again.
    void answerWith(const std::string& text) { game.services.web->answers[kTextUrl] = {true, text, ""}; }

    Install game;
};

}  // namespace

// Crosses the stored answer (absent, 1 for declined, 2 for accepted) with whether this is the
// launch's first showing. The download happens on a first showing or after a stored refusal; the
// dialog is skipped only for a stored 2, which starts the ads at once.
TEST_F(ConsentDialog, StartUpFollowsTheStoredAnswerAndTheLaunchsFirstShowing) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool firstInLaunch;
        bool downloads;
        bool dialogShown;
        std::vector<std::string> adCalls;
    };
    const Case cases[] = {
        {"never asked, first showing", std::nullopt, true, true, true, {}},
        {"never asked, shown before in this launch", std::nullopt, false, false, true, {}},
        {"declined, first showing", 1, true, true, true, {}},
        {"declined, shown before", 1, false, true, true, {}},
        {"accepted, first showing", 2, true, true, false, {"start 1", "load rewarded 4"}},
        {"accepted, shown before", 2, false, false, false, {"start 1", "load rewarded 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting comes first because closing the game can set firstRunOnly back to true and
        // replaces the doubles; done later, it would undo the set-up below. The store survives it,
        // which is why the never-asked cases must delete the key.
        game.restart();
        if (c.stored)
            game.prefs().setInt("ConsentValue", *c.stored);
        else
            game.prefs().deleteKey("ConsentValue");
        Consent::firstRunOnly = c.firstInLaunch;
        // Holding the answer back keeps the download pending after load(), so the state before the
        // text arrives can be checked. deliver() then releases it.
        game.services.web->holdAnswers = true;
        answerWith("Plain words about your data.");
        game.load(consentScene());

        EXPECT_EQ(game.services.web->asked,
                  c.downloads ? std::vector<std::string>{kTextUrl} : std::vector<std::string>{});
        // Showing the scene uses up the first showing whatever was stored, even when the dialog
        // itself stays hidden.
        EXPECT_FALSE(Consent::firstRunOnly);
        EXPECT_EQ(game.shown("ConsentDialog"), c.dialogShown);
        EXPECT_EQ(game.services.ads->calls, c.adCalls);
        EXPECT_EQ(game.get<Text>("HeadingLabel").text, "Consent Required!");
        EXPECT_EQ(game.get<Consent>("ConsentDialog").appPackage, "com.rozuzoriru.vantrel");
        EXPECT_FALSE(buttonsShown()) << "the buttons wait for the text";

        game.services.web->deliver();
        game.ctx->step();
        // Only a download brings the buttons: a second showing in a launch keeps them hidden, and a
        // download ends with the dialog it was for once that is hidden.
        const bool arrives = c.downloads && c.dialogShown;
        EXPECT_EQ(buttonsShown(), arrives);
        EXPECT_EQ(policyShown(), arrives ? "Plain words about your data." : "");
    }
}

// A successful download is refused when it contains markup-like words, even inside ordinary ones:
// "divided" holds "div" and "ahead" holds "head". A refusal falls back to the built-in text
// silently, while a failed download falls back and also logs "There was". Either way the buttons
// come, so the player can answer.
TEST_F(ConsentDialog, ADownloadedTextIsShownOnlyWhenItIsPlainText) {
    struct Case {
        const char* name;
        ScriptedWebText::Answer answer;
        bool shownAsPolicy;
        bool failed;
    };
    const Case cases[] = {
        {"plain text", {true, "We count finished levels. Nothing else.", ""}, true, false},
        {"plain text in another script", {true, "Wir zählen Level. 我们统计关卡。", ""}, true, false},
        {"a web page",
         {true, "<html><head><title>Policy</title></head><body>x</body></html>", ""},
         false,
         false},
        {"the word script", {true, "Our script counts nothing.", ""}, false, false},
        {"the word div", {true, "Data is divided into levels.", ""}, false, false},
        {"the word element", {true, "Each element of play is counted.", ""}, false, false},
        {"head inside a word", {true, "Go ahead and play.", ""}, false, false},
        {"a server error", {false, "", "HTTP 404"}, false, true},
        {"a body over the cap", {false, "", "larger than 1048576 bytes"}, false, true},
        {"a body not in UTF-8", {false, "", "not UTF-8"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.restart();
        Consent::firstRunOnly = true;
        // Set directly rather than through answerWith(), which can only script successes.
        game.services.web->answers[kTextUrl] = c.answer;
        // Created after the restart, so lines logged while the previous case's game closes do not
        // count towards this one.
        LogCapture log;
        game.load(consentScene());
        game.ctx->step();

        const Consent& consent = game.get<Consent>("ConsentDialog");
        EXPECT_EQ(policyShown(), c.shownAsPolicy ? c.answer.text : builtInText());
        EXPECT_EQ(consent.PolicyText, policyShown()) << "a shown download becomes the policy text";
        EXPECT_TRUE(buttonsShown());
        const std::vector<std::string> lines = adsLines(log);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "There was"), c.failed ? 1 : 0);
        EXPECT_TRUE(log.errors().empty());
    }
}

// With no network there is nothing to wait for: the two steps inside load() are enough, and no
// request is made.
TEST_F(ConsentDialog, WithoutANetworkTheBuiltInTextAndButtonsComeAtOnce) {
    game.services.application->online = false;
    game.load(consentScene());
    EXPECT_TRUE(game.services.web->asked.empty());
    EXPECT_EQ(policyShown(), builtInText());
    EXPECT_TRUE(buttonsShown());
}

TEST_F(ConsentDialog, AcceptingIsKeptAndLaterStartsSkipTheDialog) {
    answerWith("Plain words.");
    game.load(consentScene());
    game.ctx->step();
    // Capturing starts once the dialog is ready, so the exact list below holds just what the tap
    // causes.
    LogCapture log;
    ASSERT_TRUE(game.tap("AcceptButton"));

    EXPECT_EQ(game.stored("ConsentValue"), 2);
    EXPECT_FALSE(game.shown("ConsentDialog"));
    EXPECT_EQ(game.services.ads->calls, (std::vector<std::string>{"start 1", "load rewarded 4"}));
    EXPECT_TRUE(game.services.ads->personalised());
    EXPECT_EQ(adsLines(log),
              (std::vector<std::string>{"Consent Set to Status.", "InitEveryThingAfterConsent",
                                        "Status is True", "Init with Value: 2", "Consent Accepted."}));

    // The same capture is still running, so the last line comes from closing the game. The new
    // doubles begin with no calls, so the ad calls checked at the end belong to the second launch
    // alone.
    game.restart();
    EXPECT_EQ(adsLines(log).back(), "Consent Destroyed.") << "closing the game ends the launch";
    EXPECT_TRUE(Consent::firstRunOnly);
    game.load(consentScene());
    EXPECT_FALSE(game.shown("ConsentDialog"));
    EXPECT_EQ(game.services.ads->calls, (std::vector<std::string>{"start 1", "load rewarded 4"}));
}

TEST_F(ConsentDialog, DecliningIsKeptAndTheDialogAsksAgainAtEveryStart) {
    answerWith("Plain words.");
    game.load(consentScene());
    game.ctx->step();
    LogCapture log;
    ASSERT_TRUE(game.tap("DeclineButton"));

    EXPECT_EQ(game.stored("ConsentValue"), 1);
    EXPECT_FALSE(game.shown("ConsentDialog"));
    // "start 0" is the refusal handed to the ads: declining still starts them and loads the
    // rewarded video, but without personalisation.
    EXPECT_EQ(game.services.ads->calls, (std::vector<std::string>{"start 0", "load rewarded 4"}));
    EXPECT_FALSE(game.services.ads->personalised());
    EXPECT_EQ(adsLines(log),
              (std::vector<std::string>{"Consent Set to Status.", "InitEveryThingAfterConsent",
                                        "Status is False", "Init with Value: 1", "Consent Declined."}));

    // The scene again in the same launch, then after a restart: the dialog and its text each time,
    // and no ads until it is answered.
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "next launch" : "same launch");
        if (restart) game.restart();
        // In the same launch the doubles are the ones already used, so their records are cleared
        // to leave just what this showing adds. After a restart they are new and empty anyway.
        game.services.web->asked.clear();
        game.services.ads->calls.clear();
        answerWith("Plain words.");
        game.load(consentScene());
        game.ctx->step();
        EXPECT_TRUE(game.shown("ConsentDialog"));
        EXPECT_EQ(game.services.web->asked, std::vector<std::string>{kTextUrl});
        EXPECT_TRUE(buttonsShown());
        EXPECT_TRUE(game.services.ads->calls.empty());
    }
}

TEST_F(ConsentDialog, TheValueReadsAreLoggedAsTheyHappen) {
    struct Case {
        std::optional<int> stored;
        bool firstInLaunch;
        std::vector<std::string> lines;
    };
    // The cases with nothing stored must come first: saved values outlive the restarts and this
    // loop does not delete the key, so a stored 2 would carry over into any case placed after it.
    const Case cases[] = {
        // The first showing skips the declined test, so one read; later showings read twice.
        {std::nullopt, true, {"Consent Value is 0"}},
        {std::nullopt, false, {"Consent Value is 0", "Consent Value is 0"}},
        {2,
         false,
         {"Consent Value is 2", "Consent Value is 2", "InitEveryThingAfterConsent", "Status is True",
          "Init with Value: 2"}},
    };
    for (const Case& c : cases) {
        game.restart();
        // Going offline brings the built-in text at once, so no download can add lines to the
        // exact lists. It has to follow the restart, which installs a new application double.
        game.services.application->online = false;
        if (c.stored) game.prefs().setInt("ConsentValue", *c.stored);
        Consent::firstRunOnly = c.firstInLaunch;
        LogCapture log;
        game.load(consentScene());
        EXPECT_EQ(adsLines(log), c.lines);
    }
}

// Reading the policy is not an answer: the page opens, the dialog stays up and nothing is stored.
TEST_F(ConsentDialog, ThePrivacyButtonOpensThePrivacyPage) {
    game.services.application->online = false;
    game.load(consentScene());
    ASSERT_TRUE(game.tap("PrivacyPolicyButton"));
    EXPECT_EQ(game.services.application->opened, std::vector<std::string>{kPageUrl});
    EXPECT_TRUE(game.shown("ConsentDialog"));
    EXPECT_FALSE(game.stored("ConsentValue").has_value());
}

TEST_F(ConsentDialog, RunsWithoutServices) {
    // This context gets no service doubles, unlike the fixture's game, and has a store of its own.
    // The dialog must still fall back to the built-in text and keep an answer.
    SceneTestContext bare;
    LogCapture log;
    json list = json::array();
    for (const json& o : consentScene()) list.push_back(o);
    bare.loadJson(json{{"objects", list}});
    bare.step(2);
    Consent& consent = *bare.object("ConsentDialog")->getComponent<Consent>();
    EXPECT_EQ(bare.object("PolicyLabel")->getComponent<Text>()->text, builtInText());
    // Called directly, since tap() belongs to Install and this scene runs outside one.
    consent.ConsentAccepted();
    EXPECT_EQ(bare.prefs().getInt("ConsentValue", 0), 2);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(ConsentDialog, TheTextIsFetchedAtTheFirstShowingOfEachLaunchOnly) {
    LogCapture log;
    answerWith("Plain words.");
    game.load(consentScene());
    game.ctx->step();
    EXPECT_EQ(game.services.web->asked.size(), 1u);
    EXPECT_TRUE(buttonsShown());

    // Another scene and back is no new launch: no download, and the buttons never come.
    game.load({canvas("elsewhere")});
    game.load(consentScene());
    game.ctx->step();
    EXPECT_EQ(game.services.web->asked.size(), 1u);
    EXPECT_FALSE(buttonsShown());
    EXPECT_TRUE(game.shown("ConsentDialog"));
    const std::vector<std::string> sameLaunch = adsLines(log);
    EXPECT_EQ(std::count(sameLaunch.begin(), sameLaunch.end(), "Consent Destroyed."), 0);

    game.restart();
    answerWith("Plain words.");
    game.load(consentScene());
    game.ctx->step();
    EXPECT_EQ(game.services.web->asked, std::vector<std::string>{kTextUrl});
    EXPECT_TRUE(buttonsShown());
}

// The real download against a server on this machine: a text of 10 MB, one not in UTF-8 and one
// that names "script" each end with the built-in text and the buttons; a failure is the service's
// one line naming the address and why, and the dialog's own "There was".
TEST_F(ConsentDialog, BadTextsFromARealServerLeaveTheBuiltInTextAndTheButtons) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    // 10 << 20 is 10,485,760 bytes, ten times the 1,048,576 named in the cap message of the
    // scripted cases.
    server.answer("/big.txt", {.body = std::string(10 << 20, 'a')});
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // of "es" is one. The byte E9 followed by a plain "e" is not valid UTF-8.
    server.answer("/latin1.txt", {.body = "Vos donn\xe9"
                                          "es"});
    // This body arrives intact, so it is refused for its content and leaves no failure line.
    server.answer("/page.txt", {.body = "<script>track()</script>"});
    server.answer("/plain.txt", {.body = "We count finished levels."});
    const struct {
        const char* path;
        bool shownAsPolicy;
        int failureLines;
    } cases[] = {
        {"/big.txt", false, 1},
        {"/latin1.txt", false, 1},
        {"/page.txt", false, 0},
        {"/plain.txt", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        game.restart();
        Consent::firstRunOnly = true;
        // Added after the restart, which sets up the scripted double, and before the scene loads,
        // because the dialog asks for its text at start-up.
        game.ctx->runtime().addSystem<WebText>(std::make_unique<CurlWebText>());
        std::vector<json> scene = consentScene();
        scene[0]["components"][1]["privacyTextLink"] = server.url(c.path);
        LogCapture log;
        game.load(scene);
        // A real transfer ends in its own time, so the game is stepped until the buttons appear,
        // with five seconds as the limit. The assertion after the loop tells success from a
        // timeout.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!buttonsShown() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            game.ctx->step();
        }
        ASSERT_TRUE(buttonsShown()) << "the buttons come once the download ends";
        EXPECT_EQ(policyShown(), c.shownAsPolicy ? "We count finished levels." : builtInText());
        int failures = 0;
        for (const std::string& line : log.lines()) {
            // The comparison adds 1 for a line that begins with the service's failure prefix for
            // this address, and 0 otherwise.
            failures += line.rfind("web text: " + server.url(c.path) + " failed: ", 0) == 0;
            // Keeps log lines short whatever was downloaded; a line quoting the 10 MB body would
            // fail here.
            EXPECT_LE(line.size(), 300u);
        }
        EXPECT_EQ(failures, c.failureLines);
        const std::vector<std::string> lines = adsLines(log);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "There was"), c.failureLines);
        EXPECT_TRUE(log.errors().empty());
        // Declining leaves 1 in the store, so the next path's dialog still shows. Accepting would
        // store 2, the next start would skip the dialog, and its buttons would not come.
        ASSERT_TRUE(game.tap("DeclineButton")) << "the dialog still answers";
        EXPECT_EQ(game.stored("ConsentValue"), 1);
    }
}
