/*
 * Checks how phrases are looked up, first on tables built in memory, then on tables read from a
 * temporary folder, and last on the one the desktop services install. A lookup tries the current
 * language, then English, then shows the key itself, and the log tells about gaps without
 * repeating itself. Log captures are therefore placed with care: they start before the step whose
 * lines are counted.
 */
#include "platform/services/DesktopServices.h"
#include "platform/services/JsonPhraseTable.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The two languages are uneven on purpose: "Next" has a German text, "Back" exists in English
// alone, and a key such as "Revive" is in neither, so the three steps of the fallback can each be
// reached.
PhraseBook germanAndEnglish() {
    return {{"English", {{"Next", "Next"}, {"Back", "Back"}}}, {"German", {{"Next", "Weiter"}}}};
}

// Counts log lines of whatever level that contain the text, so a result of 0 also rules out plain
// notices.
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
    // The second round repeats the same three lookups and must add nothing to the log: six
    // translations, yet one line for "Back", one for "Revive" and none for "Next".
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
    // The table already starts in English, so this call tells nobody. Of the three calls only the
    // first "Klingon" is a change, which leaves a single entry in the list.
    table.setCurrentLanguage("English");
    table.setCurrentLanguage("Klingon");
    table.setCurrentLanguage("Klingon");
    EXPECT_EQ(table.currentLanguage(), "Klingon");
    EXPECT_EQ(table.translate("Next"), "Next");
    EXPECT_EQ(changes, std::vector<std::string>{"Klingon"});
}

// The name is any stored text: a language the file does not have is one short printable line.
TEST(JsonPhraseTable, ALanguageWithoutTextsIsOneShortLineHoweverItIsNamed) {
    // Three awkward names: an ordinary one, one of 1,048,576 characters, and one with a byte that
    // is not valid UTF-8 followed by a line break. The log line has to shorten or clean the name,
    // while the table keeps it unaltered.
    for (const std::string& name :
         {std::string("Klingon"), std::string(1 << 20, 'x'), std::string("Fr\xe7\nais")}) {
        JsonPhraseTable table(germanAndEnglish());
        table.setCurrentLanguage(name);
        // Capturing starts after the language is set, so the one line counted below comes from the
        // lookups. "Revive" has no English text either, and still adds no line of its own.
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

namespace {

// A phrase folder with an English and a German file, German written as given.
std::unique_ptr<JsonPhraseTable> tableWithGerman(TempDir& dir, const char* german) {
    // "Home" is in the English file and in none of the German ones used here, so it shows that
    // English still works whatever state the German file is in.
    dir.write("English.json",
              R"({"language": "English", "phrases": {"Next": "Next", "Back": "Back", "Home": "Home"}})");
    if (german) dir.write("German.json", german);
    // The second argument turns a path into the name used in messages, which lets the tests look
    // for "i18n/German.json" and not for a temporary path.
    return JsonPhraseTable::fromFolder(
        dir.path(), [](const std::filesystem::path& f) { return "i18n/" + f.filename().string(); });
}

}  // namespace

TEST(JsonPhraseTable, ABadFileOrEntryIsOneLineNamingTheFileAndKeyAndItsTextsShowInEnglish) {
    struct Case {
        const char* name;
        const char* german;  // null: no file
        const char* why;     // in the one line about German.json
        const char* next;    // what "Next" shows in German
    } cases[] = {
        {"missing", nullptr, "i18n/German.json: missing", "Next"},
        {"syntax", R"({"language": "German", "phrases": {"Next": "Weiter",}})", "invalid JSON", "Next"},
        {"not an object", R"(["Next"])", "expected an object", "Next"},
        {"no name", R"({"phrases": {"Next": "Weiter"}})", "no \"language\"", "Next"},
        {"another name", R"({"language": "Germann", "phrases": {"Next": "Weiter"}})",
         "\"language\" is \"Germann\", not the file's name \"German\"", "Next"},
        {"phrases a list", R"({"language": "German", "phrases": ["Weiter"]})", "no \"phrases\" object",
         "Next"},
        {"bad UTF-8", "{\"language\": \"German\", \"phrases\": {\"Next\": \"\xff\"}}", "invalid JSON",
         "Next"},
        {"a key twice",
         R"({"language": "German", "phrases": {"Next": "Weiter", "Back": "Zurück", "Next": "Nächste"}})",
         "the key \"Next\" is given twice", "Next"},
        {"a number as text", R"({"language": "German", "phrases": {"Next": 3, "Back": "Zurück"}})",
         "the text of \"Next\" is not a string", "Next"},
        {"an empty text", R"({"language": "German", "phrases": {"Next": "", "Back": "Zurück"}})",
         "the text of \"Next\" is empty", "Next"},
    };
    // A single bad entry costs the German "Next" in each case. With the key given twice, neither
    // "Weiter" nor "Nächste" is shown, but the English text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Must exist before the table is made, since the files are read and reported inside
        // fromFolder.
        LogCapture log;
        auto table = tableWithGerman(dir, c.german);
        std::vector<std::string> german;
        // The folder holds no files for the other languages, and those are reported as missing
        // too. Only the lines about the German file are kept for the count.
        for (const std::string& line : log.errors())
            if (line.find("German.json") != std::string::npos) german.push_back(line);
        ASSERT_EQ(german.size(), 1u) << (log.errors().empty() ? "" : log.errors()[0]);
        EXPECT_NE(german[0].find("i18n/German.json"), std::string::npos) << german[0];
        EXPECT_NE(german[0].find(c.why), std::string::npos) << german[0];
        table->setCurrentLanguage("German");
        EXPECT_EQ(table->translate("Next"), c.next);
        EXPECT_EQ(table->translate("Home"), "Home");
    }
}

TEST(JsonPhraseTable, AGoodFolderReadsEveryLanguageAndNamesOnlyTheFilesThatAreMissing) {
    TempDir dir;
    LogCapture log;
    // The additional "comment" member must be accepted without a line in the log.
    auto table = tableWithGerman(dir, R"({"comment": "for translators", "language": "German",
                                          "phrases": {"Next": "Weiter", "Back": "Zurück"}})");
    for (const std::string& line : log.errors()) {
        EXPECT_NE(line.find(": missing;"), std::string::npos) << line;
        EXPECT_EQ(line.find("German.json"), std::string::npos) << line;
        EXPECT_EQ(line.find("English.json"), std::string::npos) << line;
    }
    EXPECT_EQ(log.errors().size(), 9u) << "nine of the eleven languages have no file";
    table->setCurrentLanguage("German");
    EXPECT_EQ(table->translate("Next"), "Weiter");
    EXPECT_EQ(table->translate("Back"), "Zurück");
    EXPECT_EQ(table->translate("Home"), "Home");
    // German is current and lacks "Home", so has() also counts a text that is found through
    // English.
    EXPECT_TRUE(table->has("Home"));
    EXPECT_FALSE(table->has("1000"));
}

TEST(JsonPhraseTable, TheDesktopTableReadsTheContentAndGivesItsLanguageToTheUi) {
    SceneTestContext ctx;
    LogCapture log;
    addDesktopServices(ctx.runtime(), {});
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    PhraseTable* phrases = ctx.runtime().system<PhraseTable>();
    ASSERT_TRUE(phrases);
    EXPECT_FALSE(phrases->translate("Level Success").empty());
    // The lookup above must have found a real text; a fallback or an unknown language would have
    // left a line here.
    EXPECT_EQ(linesWith(log, "phrases:"), 0);
    EXPECT_EQ(phrases->currentLanguage(), "English");
    phrases->setCurrentLanguage("Arabic");
    // The UI is never told directly: the language set on the phrase table has to reach it, along
    // with the reading direction.
    EXPECT_EQ(ctx.runtime().system<UiSystem>()->language(), "Arabic");
    EXPECT_TRUE(ctx.runtime().system<UiSystem>()->rightToLeft());
}

TEST(JsonPhraseTable, TheDesktopTableStartsInTheStoredLanguage) {
    SceneTestContext ctx;
    // The stored language has to be there before the services are added, because nothing sets it
    // on the table afterwards.
    ctx.prefs().setString("Language", "Japanese");
    addDesktopServices(ctx.runtime(), {});
    EXPECT_EQ(ctx.runtime().system<PhraseTable>()->currentLanguage(), "Japanese");
    EXPECT_EQ(ctx.runtime().system<UiSystem>()->language(), "Japanese");
}
