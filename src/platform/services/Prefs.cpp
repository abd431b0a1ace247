/*
 * Holds a non-owning pointer to the bound store and falls back to a function-local in-memory one
 * while it is null.
 */
#include "platform/services/Prefs.h"

#include "platform/services/MemoryStore.h"

namespace Prefs {
namespace {
KeyValueStore* bound = nullptr;
}

KeyValueStore& store() {
    static MemoryStore unbound;
    return bound ? *bound : unbound;
}

KeyValueStore* bind(KeyValueStore* store) {
    KeyValueStore* previous = bound;
    bound = store;
    return previous;
}

} // namespace Prefs
