#pragma once

#include "platform/core/Math.h"

#include <string>
#include <vector>

// What the roof carries.
enum class RoofExtra { None, TaxiSign, LightBar };

// The measurements and looks of one kind of car, in metres: x right, y up, z forward, the origin on
// the ground halfway between the axles.
struct CarDesign {
    std::string kind;  // file name: assets/cars/<kind>.glb
    float length = 4.6f, width = 1.8f, wheelbase = 2.7f;
    float wheelRadius = 0.33f, tyreWidth = 0.21f;
    float axleShift = 0;  // metres the axles sit forward of the body's middle
    float sill = 0.32f;   // underside of the body between the wheel arches
    // The body's top line (bonnet, belt, boot) as (z, y) from the rear to the front; no point may lie
    // between beltRear and beltFront, where the glasshouse stands on a straight belt.
    std::vector<Vec2> topLine;
    float beltRear = -1, beltFront = 1;  // z of the rear window's and the windscreen's lower edges
    float roofRear = -0.6f, roofFront = 0.2f, roofHeight = 1.45f;
    float tumblehome = 0.16f;  // the roof's half width is this much less than the belt's
    // Side windows: forward of z = sideGlassFrom (the rear pillar by default), split by an upright
    // pillar at each z of `sidePillars`.
    float sideGlassFrom = -100;
    std::vector<float> sidePillars{0.05f};
    float rearPillar = 0.12f;      // width of the pillar behind the last side window
    bool splitRearWindow = false;  // two rear doors with a window each, high up
    std::vector<float> doorSeams;  // z of the vertical door gaps on the sides
    Color paint{0.8f, 0.8f, 0.8f, 1};
    Color endPaint{0, 0, 0, 0};  // alpha 1: the bonnet, boot and wings beyond |z| > endFrom are this
    float endFrom = 1;
    RoofExtra roof = RoofExtra::None;
    bool chequerBand = false;      // a black-and-white band along both sides
    Color sideStripe{0, 0, 0, 0};  // alpha 1: a stripe along both sides
    bool steelRims = false;
    float tailLampLow = 0.66f, tailLampHigh = 0.8f;  // heights of the rear lamps
    float tailLampWidth = 0.34f;
};

// The five kinds the game's traffic draws from.
const std::vector<CarDesign>& carDesigns();
