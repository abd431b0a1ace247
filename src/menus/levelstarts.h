#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

// The star images of one level on the level list: entry 0 one star, 1 two stars, 2 three stars.
class levelstarts : public Behaviour {
public:
    std::vector<Ref<GameObject>> Star;

    void describe(Fields& f) override;
};
