/*
 * Holds the fixed palette of the generated city and answers lookups in it by name. The table is
 * built and sorted once, on the first call of cityMaterials(), and is constant from then on.
 * findMaterial() searches that same table by halving, so it depends on the sort order, and the
 * pointers it returns lead into the table itself.
 */
#include "Materials.h"

#include <algorithm>

namespace {

// Alpha is fixed at 1, so a colour made here is opaque. The channels are linear values, not sRGB
// ones.
Color rgb(float r, float g, float b) { return {r, g, b, 1}; }

// Rows may be added in any place, since they are sorted afterwards, but a name must stay unique:
// findMaterial() returns one entry only, and std::sort does not promise which of two equal names
// comes first.
std::vector<CityMaterial> makeMaterials() {
    const Color warmWindow = rgb(1.0f, 0.78f, 0.45f);
    const Color coolWindow = rgb(0.75f, 0.85f, 1.0f);
    const Color lampGlow = rgb(1.0f, 0.86f, 0.6f);
    // A row with two values keeps the defaults of CityMaterial, a black emissive colour and no
    // night flag. Window and the other rows with four values glow at night only. The three traffic
    // lamps give an emissive colour but leave the flag false, so their glow is not tied to the
    // night.
    std::vector<CityMaterial> m = {
        // ground
        {"Asphalt", rgb(0.13f, 0.13f, 0.145f)},
        {"AsphaltJunction", rgb(0.15f, 0.15f, 0.16f)},
        {"MarkingWhite", rgb(0.85f, 0.85f, 0.82f)},
        {"MarkingYellow", rgb(0.9f, 0.68f, 0.08f)},
        {"Sidewalk", rgb(0.5f, 0.49f, 0.47f)},
        {"Kerb", rgb(0.68f, 0.67f, 0.64f)},
        {"Forecourt", rgb(0.42f, 0.41f, 0.4f)},
        {"Plaza", rgb(0.66f, 0.6f, 0.52f)},
        {"PlazaAccent", rgb(0.45f, 0.36f, 0.3f)},
        {"Grass", rgb(0.2f, 0.38f, 0.13f)},
        {"ParkPath", rgb(0.6f, 0.52f, 0.4f)},
        {"Walk", rgb(0.5f, 0.5f, 0.5f)},
        // buildings
        {"GlassTower", rgb(0.16f, 0.26f, 0.34f)},
        {"GlassTowerGreen", rgb(0.17f, 0.3f, 0.28f)},
        {"GlassTowerBronze", rgb(0.3f, 0.24f, 0.17f)},
        {"GlassBand", rgb(0.1f, 0.16f, 0.22f), coolWindow, true},
        {"Mullion", rgb(0.55f, 0.58f, 0.6f)},
        {"BrickRed", rgb(0.42f, 0.16f, 0.1f)},
        {"BrickBrown", rgb(0.33f, 0.19f, 0.12f)},
        {"BrickYellow", rgb(0.62f, 0.5f, 0.32f)},
        {"Concrete", rgb(0.52f, 0.52f, 0.5f)},
        {"ConcreteWarm", rgb(0.6f, 0.55f, 0.47f)},
        {"ConcreteDark", rgb(0.34f, 0.34f, 0.35f)},
        {"ConcreteBlue", rgb(0.5f, 0.56f, 0.62f)},
        {"ConcreteOchre", rgb(0.66f, 0.56f, 0.4f)},
        {"StuccoCream", rgb(0.82f, 0.74f, 0.56f)},
        {"StuccoBlue", rgb(0.5f, 0.62f, 0.7f)},
        {"StuccoSage", rgb(0.56f, 0.64f, 0.48f)},
        {"StuccoSalmon", rgb(0.8f, 0.5f, 0.4f)},
        {"Trim", rgb(0.85f, 0.84f, 0.8f)},
        {"Window", rgb(0.12f, 0.15f, 0.2f), warmWindow, true},
        {"WindowDark", rgb(0.11f, 0.13f, 0.17f)},
        {"ShopWindow", rgb(0.15f, 0.2f, 0.24f), warmWindow, true},
        {"Door", rgb(0.18f, 0.12f, 0.08f)},
        {"AwningRed", rgb(0.6f, 0.08f, 0.06f)},
        {"AwningGreen", rgb(0.08f, 0.4f, 0.2f)},
        {"AwningBlue", rgb(0.08f, 0.2f, 0.5f)},
        {"AwningOrange", rgb(0.85f, 0.42f, 0.06f)},
        {"SignRed", rgb(0.75f, 0.1f, 0.1f)},
        {"SignBlue", rgb(0.1f, 0.28f, 0.75f)},
        {"SignYellow", rgb(0.9f, 0.72f, 0.1f)},
        {"Roof", rgb(0.24f, 0.24f, 0.25f)},
        {"RoofGravel", rgb(0.4f, 0.38f, 0.34f)},
        {"RoofLight", rgb(0.55f, 0.55f, 0.53f)},
        {"RoofTiles", rgb(0.45f, 0.18f, 0.12f)},
        {"RoofSlate", rgb(0.2f, 0.22f, 0.26f)},
        {"Parapet", rgb(0.4f, 0.4f, 0.4f)},
        {"RoofEquipment", rgb(0.58f, 0.58f, 0.6f)},
        {"BeaconRed", rgb(0.8f, 0.05f, 0.03f)},
        {"Wall", rgb(0.46f, 0.44f, 0.4f)},
        // furniture
        {"LampPole", rgb(0.18f, 0.19f, 0.2f)},
        {"LampHead", rgb(0.85f, 0.83f, 0.75f), lampGlow, true},
        {"BenchWood", rgb(0.45f, 0.28f, 0.14f)},
        {"Metal", rgb(0.3f, 0.31f, 0.33f)},
        {"BinGreen", rgb(0.1f, 0.26f, 0.16f)},
        {"ShelterGlass", rgb(0.55f, 0.65f, 0.7f)},
        {"ShelterSign", rgb(0.9f, 0.9f, 0.9f), lampGlow, true},
        {"Trunk", rgb(0.3f, 0.2f, 0.12f)},
        {"Foliage", rgb(0.16f, 0.33f, 0.12f)},
        {"FoliageLight", rgb(0.26f, 0.42f, 0.14f)},
        {"FoliageDark", rgb(0.09f, 0.22f, 0.1f)},
        {"Planter", rgb(0.5f, 0.47f, 0.42f)},
        {"TreePit", rgb(0.22f, 0.17f, 0.12f)},
        {"Manhole", rgb(0.2f, 0.2f, 0.21f)},
        {"Stone", rgb(0.62f, 0.6f, 0.56f)},
        {"Water", rgb(0.16f, 0.36f, 0.5f)},
        {"TrafficHousing", rgb(0.08f, 0.08f, 0.09f)},
        {"LampRed", rgb(0.4f, 0.02f, 0.02f), rgb(1.0f, 0.1f, 0.05f)},
        {"LampYellow", rgb(0.4f, 0.3f, 0.02f), rgb(1.0f, 0.72f, 0.05f)},
        {"LampGreen", rgb(0.02f, 0.35f, 0.12f), rgb(0.1f, 1.0f, 0.45f)},
    };
    // This order must match the comparison in findMaterial(). A prefix sorts first, so Roof comes
    // before RoofGravel.
    std::sort(m.begin(), m.end(),
              [](const CityMaterial& a, const CityMaterial& b) { return a.name < b.name; });
    return m;
}

}  // namespace

const std::vector<CityMaterial>& cityMaterials() {
    // Initialised on the first call, so code that runs during static initialisation also gets a
    // filled table.
    static const std::vector<CityMaterial> all = makeMaterials();
    return all;
}

const CityMaterial* findMaterial(const std::string& name) {
    const auto& all = cityMaterials();
    // Finds the first name that is not less than the one asked for, which need not be equal:
    // "Lamp" lands on LampGreen.
    const auto it = std::lower_bound(all.begin(), all.end(), name,
                                     [](const CityMaterial& m, const std::string& n) { return m.name < n; });
    // The end test has to come first, because a name sorting after WindowDark, the last entry,
    // leaves nothing to dereference.
    return it != all.end() && it->name == name ? &*it : nullptr;
}
