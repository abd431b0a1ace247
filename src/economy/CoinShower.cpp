#include "economy/CoinShower.h"

#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

void CoinShower::describe(Fields& f) {
    f("coins", coins)("duration", duration, Limit::positive())("fallSpeed", fallSpeed, Limit::positive())(
        "width", width, Limit::positive())("height", height, Limit::positive())("seed", seed);
}

float CoinShower::random01() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

void CoinShower::onEnable() {
    state_ = seed;
    elapsed_ = 0;
    drops_.assign(coins.size(), {});
    for (Drop& d : drops_) {
        d.x = (random01() - 0.5f) * width;
        // Staggered above the top edge, so they arrive as a shower and not as a row.
        d.y = height * (0.55f + random01() * 0.5f);
        d.speed = fallSpeed * (0.75f + random01() * 0.6f);
        d.sway = 20 + random01() * 40;
        d.spin = 4 + random01() * 6;  // radians per second of the coin's turn about its upright axis
        d.phase = random01() * 6.2832f;
    }
    place();
}

void CoinShower::update() {
    elapsed_ += clock().deltaTime();
    if (elapsed_ >= duration) {
        gameObject().setActive(false);
        return;
    }
    place();
}

void CoinShower::place() {
    for (std::size_t i = 0; i < drops_.size() && i < coins.size(); ++i) {
        RectTransform* coin = coins[i].get();
        if (!coin) continue;
        const Drop& d = drops_[i];
        const float y = d.y - d.speed * elapsed_;
        const float x = d.x + d.sway * std::sin(d.phase + elapsed_ * 3);
        coin->setAnchoredPosition({x, y});
        // A turning coin shows its face narrowing to its edge and back.
        const float face = std::fabs(std::cos(d.phase + elapsed_ * d.spin));
        coin->transform().setLocalScale({0.25f + 0.75f * face, 1, 1});
    }
}
