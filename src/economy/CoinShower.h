#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <vector>

class RectTransform;

// Coins that rain down over the screen once each time the object is shown, spinning as they fall,
// and then hide the object again. The coins are its child widgets, set in the scene.
class CoinShower : public Behaviour {
public:
    std::vector<Ref<RectTransform>> coins;
    float duration = 2.4f;   // seconds until the object hides itself
    float fallSpeed = 620;   // reference units per second
    float width = 1800;      // reference units across which the coins start
    float height = 1080;     // reference units the coins fall through
    std::uint32_t seed = 7;  // the same shower every time

    void describe(Fields& f) override;
    void onEnable() override;
    void update() override;

    float elapsed() const { return elapsed_; }

private:
    struct Drop {
        float x = 0, y = 0, speed = 0, sway = 0, spin = 0, phase = 0;
    };
    float random01();
    void place();

    std::vector<Drop> drops_;
    std::uint32_t state_ = 0;
    float elapsed_ = 0;
};
