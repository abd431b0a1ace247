// vantrel_chargen --out DIR: writes the rider and the pedestrians (DIR/<look>.glb) as skinned models
// with their clips. Every run writes the same bytes.
#include "CharacterFile.h"
#include "CharacterLooks.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--out") {
        std::fprintf(stderr, "usage: vantrel_chargen --out DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::size_t vertices = 0;
    for (const CharacterLook& look : characterLooks()) {
        const GltfModel model = buildCharacter(look);
        std::string error;
        if (!model.writeGlb(out / (look.name + ".glb"), error)) {
            std::fprintf(stderr, "vantrel_chargen: %s\n", error.c_str());
            return 1;
        }
        vertices += model.meshes[0].primitives[0].positions.size();
    }
    std::printf("vantrel_chargen: %zu characters, %zu vertices\n", characterLooks().size(), vertices);
    return 0;
}
