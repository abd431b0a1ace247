#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

// Makes one bike of a set the ridden one: the camera follows it and only it takes input.
class BikeSwitch : public Behaviour {
public:
    std::vector<Ref<Transform>> Bikes;
    Ref<Transform> MyCamera;  // carries the BikeCamera

    void describe(Fields& f) override;
    void CurrentBikeActive(int current);
};
