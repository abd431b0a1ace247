#pragma once

#include <cstdint>
#include <limits>

namespace economy {

// A balance with `coins` added, held at the store's 32-bit limits instead of wrapping round.
inline int addedCoins(int balance, int coins) {
    const std::int64_t sum = static_cast<std::int64_t>(balance) + coins;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

}  // namespace economy
