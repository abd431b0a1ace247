/*
 * Maps a language name or tag to an entry of a fixed table, ignoring case. find and known share
 * lookup, which compares whole names and codes first and then falls back to the primary subtag.
 * find answers an unknown key with the first entry, so English has to stay at the front.
 */
#include "platform/text/Language.h"

#include <algorithm>
#include <cctype>

namespace {

const std::vector<Language> kLanguages{
    {"English", "en", false}, {"German", "de", false},       {"Spanish", "es", false},
    {"French", "fr", false},  {"Chinese", "zh-Hans", false}, {"Russian", "ru", false},
    {"Hindi", "hi", false},   {"Japanese", "ja", false},     {"Portuguese", "pt", false},
    {"Arabic", "ar", true},   {"Korean", "ko", false},
};

bool equalNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const Language* lookup(std::string_view key) {
    for (const Language& l : kLanguages) {
        if (equalNoCase(l.name, key) || equalNoCase(l.code, key)) return &l;
    }
    // "zh-CN", "pt_BR": the primary subtag decides.
    const std::string_view primary = key.substr(0, std::min(key.find_first_of("-_"), key.size()));
    if (primary.size() == key.size()) return nullptr;
    for (const Language& l : kLanguages) {
        const std::string_view code = l.code;
        // Table codes are cut the same way: "zh-CN" becomes "zh", which matches the "zh" of
        // "zh-Hans".
        if (equalNoCase(code.substr(0, std::min(code.find('-'), code.size())), primary)) return &l;
    }
    return nullptr;
}

}  // namespace

const Language& Language::find(std::string_view nameOrCode) {
    const Language* l = lookup(nameOrCode);
    return l ? *l : kLanguages[0];
}

bool Language::known(std::string_view nameOrCode) { return lookup(nameOrCode) != nullptr; }

const std::vector<Language>& Language::all() { return kLanguages; }
