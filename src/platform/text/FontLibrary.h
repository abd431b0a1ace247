#pragma once

#include "platform/text/FontFace.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The fonts text is drawn with, found through fontconfig at run time: a fallback chain per language
// (Latin and Cyrillic first, then the language's own script, then every other script, with the CJK
// variant that matches the language ahead of the other variants).
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The chain for a language name or tag; empty when no font at all was found (text shows boxes).
    const std::vector<FontFace*>& chainFor(const std::string& language);
    // Replaces the families every chain is built from (first choice first); chains are rebuilt.
    void setFamilies(std::vector<std::string> families);
    // The family list the chain of a language is built from, before lookup.
    std::vector<std::string> familiesFor(const std::string& language) const;
    // A face found through fontconfig by family name; null (and one error line) when missing.
    FontFace* findFamily(const std::string& family, const std::string& languageCode = "");
    // A face from a font file; null (and one error line) when the file is missing or bad.
    FontFace* openFile(const std::string& file, int index = 0);

private:
    std::vector<std::string> overrideFamilies_;
    bool overridden_ = false;
    std::map<std::string, std::vector<FontFace*>> chains_;
    std::map<std::string, FontFace*> byKey_;  // "file#index" and "family" lookups, null for misses
    std::vector<std::unique_ptr<FontFace>> faces_;
};
