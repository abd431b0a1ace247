/*
 * Lists the materials of the car models as a constant table, built on first use and sorted by
 * name. Entries hold a name and a base colour; the lamps, the taxi sign and the light bar's two
 * lenses have a second colour as well. buildWheel picks Tyre, Hub and Rim or RimSteel by these
 * same names, so a rename has to be made on both sides.
 */
#include "CarMaterials.h"

#include <algorithm>

namespace {

Color rgb(float r, float g, float b) { return {r, g, b, 1}; }

std::vector<CityMaterial> makeMaterials() {
    std::vector<CityMaterial> m = {
        {"Paint", rgb(1, 1, 1)},
        {"Glass", rgb(0.09f, 0.12f, 0.17f)},
        {"Trim", rgb(0.05f, 0.05f, 0.055f)},
        {"Bumper", rgb(0.12f, 0.12f, 0.13f)},
        {"Grille", rgb(0.02f, 0.02f, 0.025f)},
        {"Underbody", rgb(0.03f, 0.03f, 0.03f)},
        {"Seam", rgb(0.02f, 0.02f, 0.02f)},
        {"Plate", rgb(0.85f, 0.85f, 0.8f)},
        {"Lens", rgb(0.8f, 0.8f, 0.82f)},
        {"HeadLamp", rgb(0.9f, 0.9f, 0.88f), rgb(0.75f, 0.75f, 0.7f)},
        {"TailLamp", rgb(0.5f, 0.02f, 0.02f), rgb(0.45f, 0.02f, 0.02f)},
        {"TaxiSign", rgb(1.0f, 0.9f, 0.45f), rgb(0.9f, 0.75f, 0.25f)},
        {"BarRed", rgb(0.9f, 0.05f, 0.05f), rgb(0.8f, 0.05f, 0.05f)},
        {"BarBlue", rgb(0.05f, 0.15f, 0.95f), rgb(0.05f, 0.15f, 0.8f)},
        {"Tyre", rgb(0.045f, 0.045f, 0.05f)},
        {"Rim", rgb(0.72f, 0.73f, 0.75f)},
        {"RimSteel", rgb(0.22f, 0.23f, 0.25f)},
        {"Hub", rgb(0.45f, 0.46f, 0.48f)},
    };
    // Lets entries be added above in any order; the names differ, so the result is fixed.
    std::sort(m.begin(), m.end(),
              [](const CityMaterial& a, const CityMaterial& b) { return a.name < b.name; });
    return m;
}

}  // namespace

const std::vector<CityMaterial>& carMaterials() {
    static const std::vector<CityMaterial> all = makeMaterials();
    return all;
}
