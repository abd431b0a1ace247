#include "app/PrefsCommand.h"

#include "platform/services/KeyValueStore.h"

#include <charconv>
#include <ostream>

int runPrefsCommand(KeyValueStore& store, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string verb = args.empty() ? std::string() : args[0];
    if (verb == "list" && args.size() == 1) {
        for (const KeyValueStore::Entry& e : store.entries()) {
            if (e.kind == KeyValueStore::Kind::Int) out << e.key << "\tint\t" << e.intValue << "\n";
            else out << e.key << "\tstring\t" << e.stringValue << "\n";
        }
        return 0;
    }
    if (verb == "get" && args.size() == 2) {
        const std::string& key = args[1];
        for (const KeyValueStore::Entry& e : store.entries()) {
            if (e.key != key) continue;
            if (e.kind == KeyValueStore::Kind::Int) out << e.intValue << "\n";
            else out << e.stringValue << "\n";
            return 0;
        }
        err << "vantrel prefs: no key \"" << key << "\"\n";
        return 1;
    }
    if (verb == "set-int" && args.size() == 3) {
        int value = 0;
        const std::string& text = args[2];
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || ptr != text.data() + text.size()) {
            err << "vantrel prefs: \"" << text << "\" is not a 32-bit whole number\n";
            return 2;
        }
        store.setInt(args[1], value);
        store.save();
        return 0;
    }
    if (verb == "set-string" && args.size() == 3) {
        store.setString(args[1], args[2]);
        store.save();
        return 0;
    }
    err << "vantrel prefs: expected list, get KEY, set-int KEY N or set-string KEY TEXT\n";
    return 2;
}
