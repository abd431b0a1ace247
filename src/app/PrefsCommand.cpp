/*
 * Runs one prefs command against a key-value store and returns its exit code. The verb and word
 * count are checked first, then the key, and only then is the store read or written, so a wrong
 * command line changes nothing. Results go to `out` and complaints to `err`, which keeps the
 * output fit for scripts. Both writing commands end in afterWrite, which saves the store and picks
 * the code.
 */
#include "app/PrefsCommand.h"

#include "platform/services/KeyValueStore.h"

#include <charconv>
#include <cstdio>
#include <istream>
#include <iterator>
#include <ostream>

namespace {

constexpr const char* kUsage =
    "vantrel prefs: expected list, get KEY, set-int KEY N or set-string KEY TEXT|-\n";

// A write the store could not save has already been reported (one line naming the key).
int afterWrite(KeyValueStore& store) {
    // Asked before saving: a store whose writes are failing ends the command with 1 and no save
    // call.
    if (store.writesFailing()) return 1;
    store.save();
    return 0;
}

}  // namespace

// Doubling the backslash keeps the output unambiguous: a real tab prints as \t, while a backslash
// followed by the letter t prints as \\t.
std::string escapeListField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                // char may be signed; without the cast, bytes from 0x80 up would compare as
                // negative and be escaped. With it, UTF-8 text passes through unchanged.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    // Room for the backslash, the x, two digits and the closing null: byte 0x1B
                    // becomes \x1B.
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

int runPrefsCommand(KeyValueStore& store, const std::vector<std::string>& args, std::istream& in,
                    std::ostream& out, std::ostream& err) {
    // With no words the verb is empty, matches no command and ends in the usage text.
    const std::string verb = args.empty() ? std::string() : args[0];
    if (verb == "list" && args.size() == 1) {
        for (const KeyValueStore::Entry& e : store.entries()) {
            out << escapeListField(e.key);
            if (e.kind == KeyValueStore::Kind::Int)
                out << "\tint\t" << e.intValue << "\n";
            else
                out << "\tstring\t" << escapeListField(e.stringValue) << "\n";
        }
        return 0;
    }
    // Checking the count with the verb is what makes args[1], and args[2] for the two writes,
    // valid to read below.
    const bool known = (verb == "get" && args.size() == 2) || (verb == "set-int" && args.size() == 3) ||
                       (verb == "set-string" && args.size() == 3);
    if (!known) {
        err << kUsage;
        return 2;
    }
    const std::string& key = args[1];
    if (key.empty()) {
        err << "vantrel prefs: the key is empty\n";
        return 2;
    }
    if (verb == "get") {
        // Searching the entries gives the kind along with the value, so the caller needn't name
        // it. The value is printed raw, unlike in `list`.
        for (const KeyValueStore::Entry& e : store.entries()) {
            if (e.key != key) continue;
            if (e.kind == KeyValueStore::Kind::Int)
                out << e.intValue << "\n";
            else
                out << e.stringValue << "\n";
            return 0;
        }
        err << "vantrel prefs: no key \"" << escapeListField(key) << "\"\n";
        return 1;
    }
    if (verb == "set-int") {
        int value = 0;
        const std::string& text = args[2];
        // Reading into an int makes the range check: 2147483648 fails, as do "12x" and "+5".
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || ptr != text.data() + text.size()) {
            err << "vantrel prefs: \"" << text << "\" is not a 32-bit whole number\n";
            return 2;
        }
        store.setInt(key, value);
        return afterWrite(store);
    }
    // Standard input carries values of any length and any bytes, exactly as given.
    const std::string value = args[2] == "-" ? std::string(std::istreambuf_iterator<char>(in), {}) : args[2];
    store.setString(key, value);
    return afterWrite(store);
}
