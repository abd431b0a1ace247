#pragma once

#include "platform/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>

// A checked cast of a component to T, as dynamic_cast gives it, without its walk of the class graph
// (which compares type names for every class on the way). Whether a component is a T, and where its
// T part sits, depend only on its most derived type, so each T remembers the answer per type in a
// small table, one per thread. Lookups by type pass many components that are not a T; this makes
// each of them one vtable read and a few pointer compares.
template <class T>
T* componentCast(Component* component) {
    if (!component) return nullptr;
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t offset;  // from the component to its T part; kNotA when it is no T
    };
    constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    constexpr std::size_t kSlots = 64;  // a power of two, above the count of component types
    thread_local Entry table[kSlots];
    const std::type_info* type = &typeid(*component);
    const auto key = reinterpret_cast<std::uintptr_t>(type);
    const std::size_t home = static_cast<std::size_t>((key >> 4) * 0x9E3779B97F4A7C15ull >> 58);
    for (std::size_t i = 0; i < kSlots; ++i) {
        Entry& e = table[(home + i) & (kSlots - 1)];
        if (e.type == type) {
            if (e.offset == kNotA) return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + e.offset);
        }
        if (!e.type) {
            T* cast = dynamic_cast<T*>(component);
            e = {type, cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(component) : kNotA};
            return cast;
        }
    }
    return dynamic_cast<T*>(component);  // table full: answer without remembering
}

template <class T>
const T* componentCast(const Component* component) {
    return componentCast<T>(const_cast<Component*>(component));
}
