// The phrase check: every phrase key a scene or the code shows is in all eleven phrase files with a
// real translation, and every text fits its widget in every language on a 16:9 and a 20:9 screen,
// measured with the game's own shaper and fonts.
#include "economy/BonusPanel_ViewPresenter.h"
#include "level/GamePlayUIController.h"
#include "level/GameplaySceneDocument.h"
#include "menus/BikeSelectionUI.h"
#include "menus/FirstRunControlMode.h"
#include "menus/MainMenuUIController.h"
#include "platform/core/GameObject.h"
#include "platform/services/DesktopPurchasing.h"
#include "platform/services/HouseAds.h"
#include "platform/services/JsonPhraseTable.h"
#include "platform/text/Language.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kAssets = VANTREL_ASSETS_DIR;

PhraseBook readBook(std::vector<std::string>& problems) {
    std::vector<std::string> names;
    for (const Language& l : Language::all()) names.push_back(l.name);
    return PhraseFile::readFolder(
        kAssets / "i18n", names, [](const fs::path& f) { return "assets/i18n/" + f.filename().string(); },
        problems);
}

// A text with no letter (a number, a time, an arrow or a star) is shown as it stands in every language.
bool hasLetters(const std::string& text) {
    for (char32_t c : TextShaper::decodeUtf8(text)) {
        if (c < 0x80 ? std::isalpha(static_cast<int>(c)) != 0
                     : (c >= 0xC0 && c < 0x2000 && c != 0xD7 && c != 0xF7) || (c >= 0x3040 && c < 0xA000) ||
                           (c >= 0xAC00 && c < 0xD7B0))
            return true;
    }
    return false;
}

// The texts of the Text widgets of a scene or template file that show their phrase key translated.
void collectSceneTexts(const json& object, const std::string& file, std::map<std::string, std::string>& out) {
    if (!object.is_object()) return;
    if (const auto c = object.find("components"); c != object.end() && c->is_array())
        for (const json& component : *c) {
            if (component.value("type", "") != "Text" || !component.value("translated", true)) continue;
            const std::string text = component.value("text", "");
            if (hasLetters(text))
                out.emplace(text, file + " " + object.value("id", object.value("name", "?")));
        }
    for (const char* list : {"objects", "children"})
        if (const auto l = object.find(list); l != object.end() && l->is_array())
            for (const json& child : *l) collectSceneTexts(child, file, out);
}

// Phrase key -> where it is used.
std::map<std::string, std::string> usedKeys() {
    std::map<std::string, std::string> used;
    for (const std::string& key : MainMenuUIController::phraseKeys())
        used.emplace(key, "MainMenuUIController");
    for (const std::string& key : GamePlayUIController::phraseKeys())
        used.emplace(key, "GamePlayUIController");
    for (const char* key : HouseAds::kPhraseKeys) used.emplace(key, "HouseAds");
    for (const char* key : DesktopPurchasing::kPhraseKeys) used.emplace(key, "DesktopPurchasing");
    used.emplace(BonusPanel_ViewPresenter::kCollected, "BonusPanel_ViewPresenter");
    // The house ads' cards and the desktop store's product titles are shown through the phrase table.
    const json cards = Assets(kAssets).readJson(kAssets / "ads/cards.json");
    for (const json& card : cards.at("cards"))
        for (const char* field : {"headline", "line"})
            if (card.contains(field)) used.emplace(card[field].get<std::string>(), "ads/cards.json");
    const json offers = Assets(kAssets).readJson(kAssets / "store/offers.json");
    for (const json& offer : offers.at("offers"))
        used.emplace(offer.at("title").get<std::string>(), "store/offers.json");
    // The game's three scenes with the files they include, and the templates; the development scenes
    // (the title screen, the test track, the showcases) are not translated.
    for (const char* file : {"scenes/Splash.json", "scenes/MainMenu.json", "scenes/SmallCity.json"}) {
        const json scene = Assets(kAssets).readJson(kAssets / file);
        collectSceneTexts(scene, file, used);
        for (const json& include : scene.value("include", json::array())) {
            const fs::path part = (kAssets / file).parent_path() / include.get<std::string>();
            if (part.filename() == "City.json") continue;  // the generated city has no texts
            collectSceneTexts(Assets(kAssets).readJson(part), fs::relative(part, kAssets).string(), used);
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(kAssets / "templates"))
        if (entry.path().extension() == ".json")
            collectSceneTexts(Assets(kAssets).readJson(entry.path()),
                              fs::relative(entry.path(), kAssets).string(), used);
    return used;
}

bool isPlaceholder(const std::string& text) {
    std::string t;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) t += static_cast<char>(std::toupper(c));
    for (const char* mark : {"TODO", "TBD", "FIXME", "XXX", "???", "TRANSLATE"})
        if (t.find(mark) != std::string::npos) return true;
    return t == "..." || t == "-" || t == "?";
}

// English left in place of a translation: a phrase of two words or more that reads as in English
// (names and single words such as "Total" or "OK" may well be the same).
bool looksUntranslated(const std::string& text, const std::string& english) {
    if (text != english) return false;
    int words = 0, letters = 0;
    for (char c : english + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            ++letters;
        } else {
            words += letters >= 3;
            letters = 0;
        }
    }
    return words >= 2;
}

// The numbers of a text, as ASCII digit strings.
std::multiset<std::string> numbers(const std::string& text) {
    std::multiset<std::string> out;
    std::string n;
    for (char c : text + " ") {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            n += c;
        } else if (!n.empty()) {
            out.insert(n);
            n.clear();
        }
    }
    return out;
}

// Digits the player would not expect: Arabic-Indic, Persian, Devanagari and full-width ones.
bool hasOtherDigits(const std::string& text) {
    for (char32_t c : TextShaper::decodeUtf8(text))
        if ((c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9) || (c >= 0x966 && c <= 0x96F) ||
            (c >= 0xFF10 && c <= 0xFF19))
            return true;
    return false;
}

TEST(PhraseCheck, EveryKeyInUseHasARealTextInAllElevenLanguages) {
    std::vector<std::string> problems;
    const PhraseBook book = readBook(problems);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    ASSERT_EQ(book.size(), 11u);
    const auto& english = book.at("English");
    const auto used = usedKeys();
    EXPECT_GT(used.size(), 100u);
    std::vector<std::string> faults;
    for (const auto& [key, where] : used) {
        for (const auto& [language, texts] : book) {
            const auto it = texts.find(key);
            if (it == texts.end()) {
                faults.push_back(language + ": no text for \"" + key + "\" (" + where + ")");
                continue;
            }
            if (isPlaceholder(it->second))
                faults.push_back(language + ": \"" + key + "\" is a placeholder: \"" + it->second + "\"");
            if (language != "English" && english.count(key) && looksUntranslated(it->second, english.at(key)))
                faults.push_back(language + ": \"" + key + "\" is left in English");
            // A number the English spells out ("Five bikes") may well be digits in another language.
            const auto keyNumbers = numbers(key);
            if (hasOtherDigits(it->second) || (!keyNumbers.empty() && numbers(it->second) != keyNumbers))
                faults.push_back(language + ": \"" + key +
                                 "\" does not show its numbers in ASCII digits: \"" + it->second + "\"");
        }
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

// Every text of the loaded scene, drawn in `language`, against its widget; "what language size: ..."
// for each one that does not fit or has a character no font draws.
void checkTexts(SceneTestContext& ctx, const std::string& language, std::vector<std::string>& faults,
                int& checked) {
    UiSystem& ui = *ctx.runtime().system<UiSystem>();
    Display& display = *ctx.runtime().system<Display>();
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        display.width = w;
        display.height = h;
        const std::string where = language + " " + std::to_string(w) + "x" + std::to_string(h) + ": ";
        for (Text* text : ctx.scene().findObjectsOfType<Text>(true)) {
            const RectTransform* rt = text->getComponent<RectTransform>();
            const std::string shown = text->shownText(ui);
            if (!rt || shown.empty()) continue;
            const float scale = ui.textScaleFor(*text);
            const UiRect rect = rt->rect();
            const ShapedText& s = text->shaped(ui, scale, rect.size.x);
            const std::string name = text->gameObject().name() + " \"" + shown + "\"";
            ++checked;
            if (!Text::fits(s, rect.size.x * scale, rect.size.y * scale))
                faults.push_back(where + name + " overflows its widget at " +
                                 std::to_string(int(s.fontSize)) + " px in " +
                                 std::to_string(s.lines.size()) + " lines");
            for (const ShapedLine& line : s.lines)
                for (const ShapedGlyph& g : line.glyphs)
                    if (!g.face && g.glyph != 0) {
                        faults.push_back(where + name + " has a character no font draws");
                        goto nextText;
                    }
        nextText:;
        }
    }
}

class PhraseFit : public ::testing::Test {
protected:
    void SetUp() override {
        Constant::restoreInitialValues();
        BikeSelectionUI::bikeNumber = 0;
        auto table =
            JsonPhraseTable::fromFolder(kAssets / "i18n", [](const fs::path& f) { return f.string(); });
        UiSystem* ui = ctx.runtime().system<UiSystem>();
        table->languageChanged = [ui](const std::string& name) { ui->setLanguage(name); };
        ctx.runtime().addSystem<PhraseTable>(std::move(table));
    }
    void TearDown() override { Constant::restoreInitialValues(); }
    void report(const std::vector<std::string>& faults, int checked) {
        EXPECT_GT(checked, 1000);
        for (std::size_t i = 0; i < faults.size() && i < 60; ++i) ADD_FAILURE() << faults[i];
        EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not fit or show boxes";
    }
    SceneTestContext ctx;
};

TEST_F(PhraseFit, EveryMenuTextFitsInEveryLanguage) {
    ctx.prefs().setInt("GDRPEnable", 1);
    ctx.prefs().setInt(FirstRunControlMode::kChoiceKey, 0);
    ctx.load("MainMenu");
    ctx.step(2);
    MainMenuUIController& menu = *ctx.find<MainMenuUIController>();
    std::vector<std::string> faults;
    int checked = 0;
    for (const Language& l : Language::all()) {
        menu.Change_Language(l.name);
        checkTexts(ctx, l.name, faults, checked);
    }
    report(faults, checked);
}

TEST_F(PhraseFit, TheSplashFitsInEveryLanguage) {
    ctx.load("Splash");
    ctx.step();
    std::vector<std::string> faults;
    int checked = 0;
    for (const Language& l : Language::all()) {
        ctx.runtime().system<PhraseTable>()->setCurrentLanguage(l.name);
        checkTexts(ctx, l.name, faults, checked);
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_GE(checked, 22);
}

TEST_F(PhraseFit, EveryGameplayTextFitsInEveryLanguage) {
    ctx.loadJson(gameplaySceneWithoutCity());
    ctx.step(2);
    GamePlayUIController& screen = *ctx.find<GamePlayUIController>();
    std::vector<std::string> faults;
    int checked = 0;
    for (const Language& l : Language::all()) {
        screen.Change_Language(l.name);
        checkTexts(ctx, l.name, faults, checked);
    }
    report(faults, checked);
}

}  // namespace
