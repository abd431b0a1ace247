/*
 * Keeps two separate random engines, one for traffic and one for pedestrians, and draws uniform
 * numbers from either through shared range helpers.
 */
#include "traffic/TrafficRandom.h"

namespace {
constexpr unsigned kDefaultSeed = 20261224u;
constexpr unsigned kPedestrianSalt = 0x9e3779b9u;

float range(std::mt19937& engine, float lo, float hi) {
    // An empty or reversed range, or a NaN bound, returns lo without drawing, so the engine's
    // sequence does not advance.
    if (!(hi > lo)) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(engine);
}

int range(std::mt19937& engine, int lo, int hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi)(engine);
}
}  // namespace

std::mt19937& trafficRandom() {
    static std::mt19937 engine{kDefaultSeed};
    return engine;
}

std::mt19937& pedestrianRandom() {
    // The XOR gives this engine a different seed from the traffic one, so both can start from one
    // number without repeating each other's sequence.
    static std::mt19937 engine{kDefaultSeed ^ kPedestrianSalt};
    return engine;
}

void seedTrafficRandom(unsigned seed) {
    trafficRandom().seed(seed);
    pedestrianRandom().seed(seed ^ kPedestrianSalt);
}

float trafficRange(float lo, float hi) { return range(trafficRandom(), lo, hi); }
int trafficRange(int lo, int hi) { return range(trafficRandom(), lo, hi); }
float pedestrianRange(float lo, float hi) { return range(pedestrianRandom(), lo, hi); }
int pedestrianRange(int lo, int hi) { return range(pedestrianRandom(), lo, hi); }
