#pragma once

#include <string>
#include <string_view>
#include <vector>

// A display language: the name the game stores and the tag fonts and shaping use.
struct Language {
    std::string name;  // "Japanese"
    std::string code;  // BCP 47 tag: "ja", "zh-Hans"
    bool rightToLeft = false;

    // Looks up a language by its name ("Arabic") or tag ("ar", "zh-CN"); English when unknown.
    static const Language& find(std::string_view nameOrCode);
    // Whether `find` knows the name or tag.
    static bool known(std::string_view nameOrCode);
    // Every language the game is shown in.
    static const std::vector<Language>& all();
};
