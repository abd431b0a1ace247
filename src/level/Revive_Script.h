#pragma once

#include "platform/core/Behaviour.h"

#include <cstdint>

// The fail panel's revive button: a rewarded video, and the revive once it was watched.
class Revive_Script : public Behaviour {
public:
    void onEnable() override;
    void onDisable() override;
    void describe(Fields& f) override;

    void Revive_My_Health();
    void RewardedVideoComplete();

private:
    std::uint64_t subscription_ = 0;
};
