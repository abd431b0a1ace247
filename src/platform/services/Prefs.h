#pragma once

class KeyValueStore;

// The process's one key-value store, for the game's static operations (stars per level) that have
// no component to reach the runtime through. The runtime binds its store for its lifetime.
namespace Prefs {

// The bound store; an in-memory store when none is bound, so a static caller never meets nothing.
KeyValueStore& store();
// Binds `store` (may be null) and returns the one bound before.
KeyValueStore* bind(KeyValueStore* store);

}  // namespace Prefs
