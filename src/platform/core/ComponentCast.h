#pragma once

#include "platform/core/Component.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

// A checked cast of a component to T, as dynamic_cast gives it, without its walk of the class graph
// (which compares type names for every class on the way). Whether a component is a T, and where its
// T part sits, depend only on its most derived type, so each T remembers the answer per type in a
// small table. Lookups by type pass many components that are not a T; this makes each of them one
// vtable read and a few pointer compares.
namespace component_cast_detail {

struct Entry {
    // Set last (release), once the offset is in place; kClaimed while a writer fills the entry.
    std::atomic<const std::type_info*> type{nullptr};
    std::atomic<std::ptrdiff_t> offset{0};  // from the component to its T part; kNotA when no T
};
constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
constexpr std::size_t kSlots = 64;  // a power of two, above the count of component types
inline const std::type_info* claimed() { return &typeid(void); }

}  // namespace component_cast_detail

template <class T>
T* componentCast(Component* component) {
    namespace d = component_cast_detail;
    if (!component) return nullptr;
    // A plain table, not one per thread: thread-local storage this size would ride on every thread
    // of the process (drivers start many). Entries are claimed and published atomically instead.
    static d::Entry table[d::kSlots];
    const std::type_info* type = &typeid(*component);
    const auto key = reinterpret_cast<std::uintptr_t>(type);
    const std::size_t home = static_cast<std::size_t>((key >> 4) * 0x9E3779B97F4A7C15ull >> 58);
    for (std::size_t i = 0; i < d::kSlots; ++i) {
        d::Entry& e = table[(home + i) & (d::kSlots - 1)];
        const std::type_info* seen = e.type.load(std::memory_order_acquire);
        if (seen == type) {
            const std::ptrdiff_t offset = e.offset.load(std::memory_order_relaxed);
            if (offset == d::kNotA) return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + offset);
        }
        if (!seen && e.type.compare_exchange_strong(seen, d::claimed(), std::memory_order_acquire)) {
            T* cast = dynamic_cast<T*>(component);
            e.offset.store(
                cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(component) : d::kNotA,
                std::memory_order_relaxed);
            e.type.store(type, std::memory_order_release);
            return cast;
        }
    }
    return dynamic_cast<T*>(component);  // table full: answer without remembering
}

template <class T>
const T* componentCast(const Component* component) {
    return componentCast<T>(const_cast<Component*>(component));
}
