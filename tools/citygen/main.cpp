// vantrel_citygen --seed N --out DIR: writes the city (City.json, meshes/*.glb, Walk.glb) into DIR.
// The same seed gives the same bytes.
#include "CityWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::uint64_t seed = 1;
    std::string out;
    bool seedGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that comes last, with no value after it, fails this test and ends at the usage
        // text. A repeated option overwrites the earlier value.
        if ((arg == "--seed" || arg == "--out") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--out") {
                out = value;
                continue;
            }
            char* end = nullptr;
            seed = std::strtoull(value.c_str(), &end, 10);
            // For "12x" the parse stops at the x, so end is not at the terminator. An empty value
            // does leave end there and needs its own test, and strtoull would wrap "-1" to a huge
            // number instead of refusing it.
            if (value.empty() || *end != '\0' || value[0] == '-') {
                std::fprintf(stderr, "vantrel_citygen: --seed needs a whole number, got \"%s\"\n",
                             value.c_str());
                return 2;
            }
            seedGiven = true;
            continue;
        }
        std::fprintf(stderr, "usage: vantrel_citygen --seed N --out DIR\n");
        return 2;
    }
    // The flag tells a given seed of 1 from the initial 1. Command line errors return 2, a failed
    // write returns 1.
    if (out.empty() || !seedGiven) {
        std::fprintf(stderr, "usage: vantrel_citygen --seed N --out DIR\n");
        return 2;
    }
    CityStats stats;
    std::string error;
    if (!writeCity(seed, out, stats, error)) {
        std::fprintf(stderr, "vantrel_citygen: %s\n", error.c_str());
        return 1;
    }
    std::printf("vantrel_citygen: seed %llu: %d objects, %d mesh files, %d lamp lights, %zu vertices\n",
                static_cast<unsigned long long>(seed), stats.objects, stats.meshFiles, stats.lights,
                stats.vertices);
    return 0;
}
