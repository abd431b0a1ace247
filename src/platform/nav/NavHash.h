#pragma once

#include "platform/nav/NavMeshTypes.h"

#include <cstdint>
#include <span>

constexpr std::uint64_t kFnv1aOffset = 0xcbf29ce484222325ull;

// 64-bit FNV-1a of the bytes, continuing from `hash`.
std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t hash = kFnv1aOffset);

// The content hash a baked mesh carries: the source file's bytes, then the bake settings, so that a
// change to either calls for a new bake.
std::uint64_t navSourceHash(std::span<const std::uint8_t> sourceBytes, const NavBakeSettings& settings);
