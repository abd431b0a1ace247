/*
 * Fills in the measurements and colours of five kinds of car, one builder function per kind, and
 * hands them out as a shared constant list. A builder starts from the defaults in CarDesign and
 * overwrites what differs; taxi() and police() start from sedan() instead, so a change there
 * reaches them wherever they set no value of their own. The generator's main loop writes one model
 * file per entry, named after its kind, so the kinds must stay distinct.
 */
#include "CarDesigns.h"

namespace {

Color rgb(float r, float g, float b) { return {r, g, b, 1}; }

CarDesign sedan() {
    CarDesign s;
    s.kind = "sedan";
    s.length = 4.75f;
    s.width = 1.82f;
    s.wheelbase = 2.75f;
    s.wheelRadius = 0.33f;
    // Runs from -length / 2 to length / 2, here 4.75 / 2 = 2.375, so a new length needs new end
    // points. The belt's ends, -1.2 and 0.9, are points of the line with none between them.
    s.topLine = {{-2.375f, 0.84f}, {-2.25f, 0.95f}, {-1.2f, 0.98f},
                 {0.9f, 0.99f},    {2.15f, 0.83f},  {2.375f, 0.7f}};
    s.beltRear = -1.2f;
    s.beltFront = 0.9f;
    s.roofRear = -0.7f;
    s.roofFront = 0.2f;
    s.roofHeight = 1.45f;
    s.sidePillars = {-0.2f};
    s.doorSeams = {-1.0f, -0.2f, 0.95f};
    s.paint = rgb(0.1f, 0.2f, 0.5f);
    return s;
}

CarDesign hatchback() {
    CarDesign s;
    s.kind = "hatchback";
    s.length = 4.2f;
    s.width = 1.76f;
    s.wheelbase = 2.6f;
    s.wheelRadius = 0.31f;
    s.tyreWidth = 0.19f;
    s.axleShift = 0.02f;
    s.topLine = {{-2.1f, 0.98f}, {-2.0f, 1.02f}, {0.72f, 0.99f}, {1.9f, 0.82f}, {2.1f, 0.68f}};
    s.beltRear = -2.0f;
    s.beltFront = 0.72f;
    s.roofRear = -1.5f;
    s.roofFront = 0.1f;
    s.roofHeight = 1.48f;
    s.sidePillars = {-0.3f};
    s.rearPillar = 0.2f;
    s.doorSeams = {-1.0f, -0.3f, 0.85f};
    s.paint = rgb(0.62f, 0.05f, 0.04f);
    s.tailLampLow = 0.82f;
    s.tailLampHigh = 0.98f;
    s.tailLampWidth = 0.24f;
    return s;
}

CarDesign van() {
    CarDesign s;
    s.kind = "van";
    s.length = 4.98f;
    s.width = 1.96f;
    s.wheelbase = 3.2f;
    s.wheelRadius = 0.36f;
    s.tyreWidth = 0.22f;
    s.axleShift = 0.1f;
    s.sill = 0.36f;
    s.topLine = {{-2.49f, 1.02f}, {1.5f, 1.08f}, {2.34f, 0.98f}, {2.49f, 0.78f}};
    s.beltRear = -2.47f;
    s.beltFront = 1.5f;
    s.roofRear = -2.44f;
    s.roofFront = 0.75f;
    s.roofHeight = 2.05f;
    s.tumblehome = 0.07f;
    s.sideGlassFrom = 0.58f;
    // Clears the default pillar at 0.05, which leaves the glass forward of 0.58 undivided.
    s.sidePillars = {};
    s.splitRearWindow = true;
    s.doorSeams = {-0.7f, 0.5f, 1.45f};
    s.paint = rgb(0.86f, 0.87f, 0.88f);
    s.sideStripe = rgb(0.85f, 0.4f, 0.05f);
    s.steelRims = true;
    s.tailLampLow = 0.55f;
    s.tailLampHigh = 0.98f;
    s.tailLampWidth = 0.16f;
    return s;
}

CarDesign taxi() {
    CarDesign s = sedan();
    s.kind = "taxi";
    s.length = 4.85f;
    s.width = 1.84f;
    s.wheelbase = 2.8f;
    s.topLine = {{-2.425f, 0.84f}, {-2.3f, 0.96f}, {-1.25f, 0.99f},
                 {0.9f, 1.0f},     {2.2f, 0.84f},  {2.425f, 0.7f}};
    s.beltRear = -1.25f;
    s.roofRear = -0.72f;
    s.paint = rgb(0.95f, 0.72f, 0.04f);
    s.roof = RoofExtra::TaxiSign;
    s.chequerBand = true;
    return s;
}

CarDesign police() {
    CarDesign s = sedan();
    s.kind = "police";
    s.length = 5.0f;
    s.width = 1.88f;
    s.wheelbase = 2.9f;
    s.wheelRadius = 0.34f;
    s.topLine = {{-2.5f, 0.85f}, {-2.36f, 0.97f}, {-1.3f, 1.0f},
                 {0.95f, 1.01f}, {2.25f, 0.85f},  {2.5f, 0.7f}};
    s.beltRear = -1.3f;
    s.beltFront = 0.95f;
    s.roofRear = -0.75f;
    s.roofFront = 0.2f;
    s.roofHeight = 1.47f;
    s.doorSeams = {-1.05f, -0.2f, 1.0f};
    s.sidePillars = {-0.2f};
    s.paint = rgb(0.93f, 0.93f, 0.95f);
    // rgb() sets alpha to 1, which switches this second colour on; the default alpha of 0 leaves
    // it off.
    s.endPaint = rgb(0.03f, 0.03f, 0.035f);
    s.endFrom = 1.15f;
    s.sideStripe = rgb(0.05f, 0.15f, 0.6f);
    s.roof = RoofExtra::LightBar;
    return s;
}

}  // namespace

const std::vector<CarDesign>& carDesigns() {
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // order here is the order in which the models are written.
    static const std::vector<CarDesign> all = {sedan(), hatchback(), van(), taxi(), police()};
    return all;
}
