#pragma once

#include "CarDesigns.h"

#include "citygen/MeshBuilder.h"

#include <vector>

// The meshes of one car model. Each mesh holds materials that glow alike, so the lamps and the roof
// lenses are meshes of their own; the wheel is drawn four times by the car's wheel objects.
struct CarModel {
    MeshBuilder body{"Body"};
    MeshBuilder headLamps{"HeadLamps", false};
    MeshBuilder tailLamps{"TailLamps", false};
    MeshBuilder taxiSign{"TaxiSign", false};
    MeshBuilder barRed{"LightBarRed", false};
    MeshBuilder barBlue{"LightBarBlue", false};
    MeshBuilder wheel{"Wheel"};

    // The meshes that hold anything, in file order.
    std::vector<const MeshBuilder*> meshes() const;
};

CarModel buildCar(const CarDesign& design);
// Adds the wheel of `design` (tyre and rim, axle along x, centred on the origin) to `into`.
void buildWheel(const CarDesign& design, MeshBuilder& into);
// The body's top height at z along the design's top line.
float topAt(const CarDesign& design, float z);
