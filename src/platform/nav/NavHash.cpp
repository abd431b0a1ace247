/*
 * Chains FNV-1a over runs of bytes: the hash of one run starts the next, so their order matters.
 */
#include "platform/nav/NavHash.h"

#include "platform/nav/NavBytes.h"

std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= kPrime;
    }
    return hash;
}

std::uint64_t navSourceHash(std::span<const std::uint8_t> sourceBytes, const NavBakeSettings& settings) {
    // Hashed as writeNavSettings writes them, so padding in the struct cannot change the result.
    std::vector<std::uint8_t> settingBytes;
    NavByteWriter writer(settingBytes);
    writeNavSettings(writer, settings);
    return fnv1a64(settingBytes, fnv1a64(sourceBytes));
}
