#pragma once

#include "HumanSkeleton.h"

#include "platform/core/Math.h"

#include <string>
#include <vector>

// What one character wears and how it is built. Every colour is a vertex colour of the one mesh.
struct CharacterLook {
    enum class Legs { Trousers, Shorts, Skirt, Suit };
    enum class Hair { Short, Bob, Ponytail, Thin };
    enum class HeadWear { None, Headband, FlatCap, Helmet };

    std::string name;  // the file is <name>.glb
    bool rider = false;
    Proportions body;
    float hips = 1.0f;  // pelvis width against the shoulders' build
    float bust = 0.0f;  // chest depth added at the front
    Color skin, hair, top, sleeve, bottom, shoes, accent;
    float sleeveEnd = 3.0f;  // along the arm: 1 shoulder, 2 elbow, 3 wrist
    Legs legs = Legs::Trousers;
    float legCoverEnd = 2.95f;  // along the leg: 1 hip, 2 knee, 3 ankle
    Color legSkin;              // below the cover: skin, tights or socks
    float hemEnd = 0;           // coat or skirt hem: 0 none, else the height of the hem over the knee
    Color hem;                  // coat or skirt colour
    bool tie = false;           // accent-coloured tie on the shirt front
    bool blouse = false;        // accent-coloured blouse showing between the jacket's lapels
    bool gloves = false;        // hands in the accent's darker colour (shoes' colour)
    float bootTop = 0;          // boots up the shin: 0 shoes only, else where along the leg they end
    Hair hairStyle = Hair::Short;
    HeadWear headWear = HeadWear::None;
    Color headWearColor, headWearTrim;
};

// The rider first, then the pedestrians.
const std::vector<CharacterLook>& characterLooks();
