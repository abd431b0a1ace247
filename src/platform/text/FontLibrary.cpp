/*
 * Turns a language into an ordered list of font faces by asking fontconfig for one family after
 * another. chainFor takes the names from familiesFor, resolves each through findFamily and
 * openFile, and caches the chain under the language's code. The raw pointers in chains_ and byKey_
 * are owned by faces_, which is only appended to, so they stay valid as long as the library lives.
 * Misses are cached as null, so a missing font is searched for and logged once per key.
 */
#include "platform/text/FontLibrary.h"

#include "platform/core/Log.h"
#include "platform/text/Language.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Han characters share code points across languages but differ in shape, hence a variant per
// language; codes not named here, English included, get SC.
const char* cjkVariant(const std::string& code) {
    if (code == "ja") return "Noto Sans CJK JP";
    if (code == "ko") return "Noto Sans CJK KR";
    if (code == "zh-Hant") return "Noto Sans CJK TC";
    return "Noto Sans CJK SC";
}

}  // namespace

FontLibrary::FontLibrary() = default;
FontLibrary::~FontLibrary() = default;

std::vector<std::string> FontLibrary::familiesFor(const std::string& language) const {
    if (overridden_) return overrideFamilies_;
    const std::string code = Language::find(language).code;
    std::vector<std::string> out{"Noto Sans"};
    const std::vector<std::string> scripts{"Noto Sans Arabic", "Noto Sans Devanagari"};
    if (code == "ar") out.push_back("Noto Sans Arabic");
    if (code == "hi") out.push_back("Noto Sans Devanagari");
    out.push_back(cjkVariant(code));
    // Scripts not listed yet follow, so that mixed text still finds glyphs. For "ar" the order is
    // Noto Sans, Arabic, CJK SC, Devanagari, CJK JP, KR and TC, then DejaVu Sans.
    for (const std::string& s : scripts)
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    for (const char* v : {"Noto Sans CJK SC", "Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans CJK TC"})
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    // Symbols and anything else the Noto set lacks.
    out.push_back("DejaVu Sans");
    return out;
}

void FontLibrary::setFamilies(std::vector<std::string> families) {
    overrideFamilies_ = std::move(families);
    overridden_ = true;
    // Cached chains came from the former families. References that chainFor returned earlier end
    // here, while the faces themselves stay open.
    chains_.clear();
}

const std::vector<FontFace*>& FontLibrary::chainFor(const std::string& language) {
    // With an override every language shares one chain, kept under "*", and its families are
    // looked up without a language.
    const std::string code = overridden_ ? std::string("*") : Language::find(language).code;
    auto it = chains_.find(code);
    if (it != chains_.end()) return it->second;
    std::vector<FontFace*> chain;
    for (const std::string& family : familiesFor(language)) {
        FontFace* face = findFamily(family, code == "*" ? "" : code);
        // Two families can resolve to the same file and index, for which openFile returns the same
        // pointer; it keeps only its first, preferred place.
        if (face && std::find(chain.begin(), chain.end(), face) == chain.end()) chain.push_back(face);
    }
    if (chain.empty()) Log::error("Text: no font found for language \"{}\"; text shows as boxes", language);
    return chains_.emplace(code, std::move(chain)).first->second;
}

FontFace* FontLibrary::findFamily(const std::string& family, const std::string& languageCode) {
    const std::string key = "family:" + lower(family) + "|" + languageCode;
    if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;
    FontFace* found = nullptr;
    if (FcInit()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        if (!languageCode.empty())
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(languageCode.c_str()));
        // Applies the configuration's rules, then fills unset properties with defaults; fontconfig
        // expects both before a match.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match) {
            // fontconfig always answers with something; only the family asked for counts.
            bool sameFamily = false;
            FcChar8* name = nullptr;
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
                if (lower(reinterpret_cast<const char*>(name)) == lower(family)) sameFamily = true;
            FcChar8* file = nullptr;
            int index = 0;
            // The file string belongs to the match pattern, so openFile has to run before that
            // pattern is destroyed.
            if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                found = openFile(reinterpret_cast<const char*>(file), index);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    if (!found)
        Log::error("Text: font \"{}\" not found through fontconfig; the next font of the chain is used",
                   family);
    byKey_[key] = found;
    return found;
}

FontFace* FontLibrary::openFile(const std::string& file, int index) {
    const std::string key = "file:" + file + "#" + std::to_string(index);
    if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;
    std::unique_ptr<FontFace> face = FontFace::open(file, index);
    // Taken before the move below empties the pointer; null after a failed open, and cached as
    // such.
    FontFace* raw = face.get();
    if (face) faces_.push_back(std::move(face));
    byKey_[key] = raw;
    return raw;
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig's configuration parser loses a block once per process; sanitizer builds would otherwise
// fail every run that shows text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
