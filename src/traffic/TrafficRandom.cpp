#include "traffic/TrafficRandom.h"

namespace {
constexpr unsigned kDefaultSeed = 20261224u;
}

std::mt19937& trafficRandom() {
    static std::mt19937 engine{kDefaultSeed};
    return engine;
}

void seedTrafficRandom(unsigned seed) { trafficRandom().seed(seed); }

float trafficRange(float lo, float hi) {
    if (!(hi > lo)) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(trafficRandom());
}

int trafficRange(int lo, int hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi)(trafficRandom());
}
