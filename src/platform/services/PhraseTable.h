#pragma once

#include "platform/core/RuntimeSystem.h"

#include <string>

// The localisation service: the current display language by name and the translation of a phrase
// key (the key is the English wording).
class PhraseTable : public RuntimeSystem {
public:
    // Any name is accepted and becomes current, also one the table has no texts for.
    virtual void setCurrentLanguage(const std::string& name) = 0;
    virtual std::string currentLanguage() const = 0;
    // The current language's text for `key`; where it has none, the English text (the key itself
    // when even that is missing), with one log line per key and language.
    virtual std::string translate(const std::string& key) const = 0;
    // Whether `key` is a phrase of the table in any language (a text widget showing it is translated).
    virtual bool has(const std::string& key) const = 0;
};
