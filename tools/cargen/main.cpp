// vantrel_cargen --out DIR: writes the traffic's car models (DIR/<kind>.glb) into DIR. Every run writes
// the same bytes.
#include "CarDesigns.h"
#include "CarMaterials.h"
#include "CarModel.h"

#include "citygen/GlbExport.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Exits with 2 on wrong arguments, 1 when a model cannot be written and 0 once the models are out.
int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--out") {
        std::fprintf(stderr, "usage: vantrel_cargen --out DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::size_t vertices = 0;
    for (const CarDesign& design : carDesigns()) {
        const CarModel car = buildCar(design);
        std::string error;
        // Stops at the first failure; files written before it stay in the folder. The message
        // comes from the writer through `error`, which is fresh for each model.
        if (!writeMeshFile(out / (design.kind + ".glb"), car.meshes(), carMaterials(), error)) {
            std::fprintf(stderr, "vantrel_cargen: %s\n", error.c_str());
            return 1;
        }
        for (const MeshBuilder* m : car.meshes()) vertices += m->vertexCount();
    }
    std::printf("vantrel_cargen: %zu models, %zu vertices\n", carDesigns().size(), vertices);
    return 0;
}
