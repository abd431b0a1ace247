/*
 * Holds the cast as plain data: each look starts from the CharacterLook defaults, overrides what
 * sets it apart and is copied into a list built on the first request and shared from then on. Some
 * colours are copied from fields set a few lines earlier, so within a look the order of
 * assignments matters. The name also serves as file name and root node name, so it has to be
 * unique.
 */
#include "CharacterLooks.h"

namespace {

// Takes 0 to 255 per channel without clamping, so 196 becomes about 0.77; alpha is fixed at
// opaque.
Color rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

std::vector<CharacterLook> makeLooks() {
    std::vector<CharacterLook> looks;

    CharacterLook rider;  // racing leathers, gloves, boots and a full-face helmet
    rider.name = "Rider";
    rider.rider = true;
    // Positional: height in metres, then width and girth as factors of an average build.
    rider.body = {1.80f, 1.05f, 1.0f};
    rider.skin = rgb(214, 170, 140);
    rider.hair = rgb(40, 30, 24);
    rider.top = rgb(196, 24, 30);
    rider.sleeve = rgb(236, 236, 240);
    rider.bottom = rgb(30, 30, 36);
    rider.shoes = rgb(22, 22, 26);
    rider.accent = rgb(236, 236, 240);
    rider.legs = CharacterLook::Legs::Suit;
    rider.legCoverEnd = 3.0f;
    rider.legSkin = rider.bottom;
    rider.gloves = true;
    // Between knee (2) and ankle (3), so the boot ends 45% of the way down the shin.
    rider.bootTop = 2.45f;
    rider.headWear = CharacterLook::HeadWear::Helmet;
    rider.headWearColor = rgb(240, 240, 244);
    rider.headWearTrim = rgb(196, 24, 30);
    looks.push_back(rider);

    CharacterLook office;  // shirt, tie and dark trousers
    office.name = "Pedestrian1";
    office.body = {1.79f, 1.0f, 1.0f};
    office.skin = rgb(226, 184, 152);
    office.hair = rgb(62, 42, 28);
    office.top = rgb(170, 200, 232);
    office.sleeve = office.top;
    office.bottom = rgb(42, 46, 58);
    office.shoes = rgb(28, 20, 16);
    office.accent = rgb(140, 26, 40);
    office.tie = true;
    // The default cover ends at 2.95, just short of the ankle at 3, so the sliver below it takes
    // the shoe colour.
    office.legSkin = office.shoes;
    looks.push_back(office);

    CharacterLook woman;  // jacket over a blouse, knee-length skirt, dark tights, bob
    woman.name = "Pedestrian2";
    woman.body = {1.66f, 0.88f, 0.92f};
    woman.hips = 1.12f;
    woman.bust = 0.02f;
    woman.skin = rgb(238, 200, 172);
    woman.hair = rgb(120, 52, 30);
    woman.top = rgb(34, 52, 96);
    woman.sleeve = woman.top;
    woman.bottom = rgb(34, 52, 96);
    woman.shoes = rgb(24, 22, 24);
    woman.accent = rgb(240, 236, 226);
    woman.blouse = true;
    woman.legs = CharacterLook::Legs::Skirt;
    // Zero lies before the hip (1) on the leg's scale, so the cover takes up none of the leg and
    // the tights' colour applies along it.
    woman.legCoverEnd = 0;
    woman.legSkin = rgb(70, 58, 56);
    woman.hemEnd = 0.04f;
    woman.hem = rgb(52, 56, 64);
    woman.hairStyle = CharacterLook::Hair::Bob;
    looks.push_back(woman);

    CharacterLook jogger;  // bright tee, shorts, white socks, neon shoes and a headband
    jogger.name = "Pedestrian3";
    jogger.body = {1.76f, 0.98f, 0.9f};
    jogger.skin = rgb(150, 100, 70);
    jogger.hair = rgb(24, 18, 14);
    jogger.top = rgb(255, 120, 20);
    jogger.sleeve = jogger.top;
    // A little under halfway from shoulder (1) to elbow (2).
    jogger.sleeveEnd = 1.45f;
    jogger.bottom = rgb(24, 60, 150);
    jogger.shoes = rgb(60, 230, 80);
    jogger.accent = rgb(255, 255, 255);
    jogger.legs = CharacterLook::Legs::Shorts;
    jogger.legCoverEnd = 1.55f;
    jogger.legSkin = jogger.skin;
    jogger.headWear = CharacterLook::HeadWear::Headband;
    jogger.headWearColor = rgb(255, 255, 255);
    looks.push_back(jogger);

    CharacterLook old;  // long coat, flat cap, grey hair, a heavier build
    old.name = "Pedestrian4";
    old.body = {1.71f, 1.06f, 1.22f};
    old.skin = rgb(220, 176, 150);
    old.hair = rgb(190, 190, 186);
    old.top = rgb(104, 82, 58);
    old.sleeve = old.top;
    old.bottom = rgb(66, 64, 60);
    old.shoes = rgb(70, 44, 26);
    old.accent = rgb(200, 196, 186);
    old.legSkin = old.shoes;
    // Negative puts the hem just below the knee, which also makes buildCharacter hold the arms 5
    // degrees further out. Exactly 0 would mean no coat at all.
    old.hemEnd = -0.02f;
    old.hem = old.top;
    old.hairStyle = CharacterLook::Hair::Thin;
    old.headWear = CharacterLook::HeadWear::FlatCap;
    old.headWearColor = rgb(92, 84, 70);
    old.headWearTrim = rgb(72, 66, 56);
    looks.push_back(old);
    return looks;
}

}  // namespace

// The list lives until the program ends and is never changed after it is built, so callers may
// keep references to its looks.
const std::vector<CharacterLook>& characterLooks() {
    static const std::vector<CharacterLook> looks = makeLooks();
    return looks;
}
