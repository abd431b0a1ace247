#include "platform/services/DesktopServices.h"
#include "platform/services/JsonPhraseTable.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* kShown = "assets/i18n/phrases.json";

PhraseBook germanAndEnglish() {
    return {{"English", {{"Next", "Next"}, {"Back", "Back"}}}, {"German", {{"Next", "Weiter"}}}};
}

int linesWith(const LogCapture& log, const std::string& text) {
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

}  // namespace

TEST(JsonPhraseTable, FallsBackToEnglishThenToTheKeyWithOneLinePerKeyAndLanguage) {
    JsonPhraseTable table(germanAndEnglish());
    table.setCurrentLanguage("German");
    LogCapture log;
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {{"Next", "Weiter"}, {"Back", "Back"}, {"Revive", "Revive"}};
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(table.translate(c.key), c.expected);
        }
    EXPECT_EQ(linesWith(log, "no German text for \"Back\"; showing the English"), 1);
    EXPECT_EQ(linesWith(log, "no German text for \"Revive\"; showing the key"), 1);
    EXPECT_EQ(linesWith(log, "\"Next\""), 0) << "a translated key is not reported";

    // The same key in another language is reported again, for that language.
    table.setCurrentLanguage("English");
    EXPECT_EQ(table.translate("Revive"), "Revive");
    EXPECT_EQ(linesWith(log, "no English text for \"Revive\"; showing the key"), 1);
}

TEST(JsonPhraseTable, AcceptsAnyLanguageNameAndTellsOnlyRealChanges) {
    JsonPhraseTable table(germanAndEnglish());
    std::vector<std::string> changes;
    table.languageChanged = [&](const std::string& name) { changes.push_back(name); };
    table.setCurrentLanguage("English");
    table.setCurrentLanguage("Klingon");
    table.setCurrentLanguage("Klingon");
    EXPECT_EQ(table.currentLanguage(), "Klingon");
    EXPECT_EQ(table.translate("Next"), "Next");
    EXPECT_EQ(changes, std::vector<std::string>{"Klingon"});
}

// The name is any stored text: a language the file does not have is one short printable line.
TEST(JsonPhraseTable, ALanguageWithoutTextsIsOneShortLineHoweverItIsNamed) {
    for (const std::string& name :
         {std::string("Klingon"), std::string(1 << 20, 'x'), std::string("Fr\xe7\nais")}) {
        JsonPhraseTable table(germanAndEnglish());
        table.setCurrentLanguage(name);
        LogCapture log;
        EXPECT_EQ(table.translate("Next"), "Next");
        EXPECT_EQ(table.translate("Back"), "Back");
        EXPECT_EQ(table.translate("Revive"), "Revive");
        ASSERT_EQ(log.lines().size(), 1u) << "one line for a language without texts, not one a key";
        EXPECT_LE(log.lines().front().size(), 120u);
        EXPECT_EQ(log.lines().front().find('\n'), std::string::npos);
        EXPECT_EQ(table.currentLanguage(), name) << "still the language, as stored";
    }
}

TEST(JsonPhraseTable, AnEmptyTextCountsAsMissing) {
    TempDir dir;
    auto table = JsonPhraseTable::fromFile(
        dir.write("phrases.json", R"({"languages": {"English": {"Back": "Back"}, "German": {"Back": ""}}})"),
        kShown);
    table->setCurrentLanguage("German");
    EXPECT_EQ(table->translate("Back"), "Back");
}

TEST(JsonPhraseTable, ABadFileIsOneLineNamingItAndKeysShowAsText) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* why;
    } cases[] = {
        {"missing", nullptr, "cannot be read"},
        {"syntax", R"({"languages": {"English": {"Next": "Next",}}})", "invalid JSON"},
        {"not an object", R"(["Next"])", "expected an object"},
        {"no languages", R"({"English": {"Next": "Next"}})", "no \"languages\""},
        {"languages a list", R"({"languages": ["English"]})", "\"languages\" is not an object"},
        {"phrases a text", R"({"languages": {"English": "Next"}})", "languages.English is not an object"},
        {"a number as text", R"({"languages": {"German": {"Next": 3}}})",
         "languages.German.\"Next\" is not a text"},
        {"bad UTF-8", "{\"languages\": {\"German\": {\"Next\": \"\xff\"}}}", "invalid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = c.text ? dir.write("phrases.json", c.text) : dir.path() / "phrases.json";
        LogCapture log;
        auto table = JsonPhraseTable::fromFile(file, kShown);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_EQ(log.errors()[0].find(kShown), 0u) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find(c.why), std::string::npos) << log.errors()[0];
        EXPECT_TRUE(table->book().empty());
        table->setCurrentLanguage("German");
        EXPECT_EQ(table->translate("Next"), "Next");
    }
}

TEST(JsonPhraseTable, TheShippedFileHasEveryGameplayCaptionInEnglish) {
    const std::filesystem::path file = std::filesystem::path(VANTREL_ASSETS_DIR) / "i18n" / "phrases.json";
    std::string error;
    const auto book = PhraseFile::read(file, kShown, error);
    ASSERT_TRUE(book) << error;
    ASSERT_TRUE(book->count("English"));
    const auto& english = book->at("English");
    const char* keys[] = {
        "Next",
        "Back",
        "Time",
        "Collision",
        "Resume",
        "Home",
        "Restart",
        "Control Modes",
        "Level Success",
        "Level Fail",
        "Skip",
        "Rewarded",
        "Total",
        "Seconds",
        "Objective",
        "Just Park The Bike By Following Destination Arrows",
        "First Charge The Bike,Then Park It",
        "Be Careful, You Need To Repair The Bike From Garage,Then Park The Bike",
        "Charge The Bike From Pump Then Park The Bike Without Hitting Any Civilians And Careful From Traffic",
        "Repair The Bike From Garage Then Park The Bike Within 120 Sec Without Hitting Any Civilians From "
        "Traffic",
        "Recharge The Bike Then Park Within 120 Sec And Careful From Upcoming Traffic, Without Hitting Any "
        "Civilians",
        "Repair The Bike From Garage Then Park The Bike Within 150 Sec Without Hitting Any Civilians From "
        "Traffic",
        "Repair The Bike From Garage Then Park The Bike Within 105 Sec Without Hitting Any Civilians From "
        "Traffic",
        "Charge The Bike Then Park The Bike Within 120 Sec Without Hitting Any Civilians And Careful From "
        "Upcoming Traffic",
        "Repair The Bike From Garage Then Park The Bike Within 100 Sec Without Hitting Any Civilians From "
        "Traffic",
        "PAUSED",
        "Revive",
        "Loading",
        "No Video is Availble, Please Try Later.",
        HouseAds::kNoVideoMessage,
        "Advertisement",
        "Close",
        "Rewarded Video"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(english.count(key));
        EXPECT_EQ(english.at(key), key) << "English texts are their keys";
    }
}

TEST(JsonPhraseTable, TheDesktopTableReadsTheContentAndGivesItsLanguageToTheUi) {
    SceneTestContext ctx;
    LogCapture log;
    addDesktopServices(ctx.runtime(), {});
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    PhraseTable* phrases = ctx.runtime().system<PhraseTable>();
    ASSERT_TRUE(phrases);
    EXPECT_EQ(phrases->translate("Level Success"), "Level Success");
    EXPECT_EQ(linesWith(log, "phrases:"), 0);
    phrases->setCurrentLanguage("Arabic");
    EXPECT_EQ(ctx.runtime().system<UiSystem>()->language(), "Arabic");
}
