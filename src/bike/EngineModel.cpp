/*
 * Holds the arithmetic and state changes for gears, engine revolutions, wheel torque and boost,
 * with no state of its own. The gearbox and boost structs carry references, so although they are
 * passed by value, writes land in the caller's fields. automaticShift only decides; the caller has
 * to carry the decision out through shiftUp or shiftDown, which apply the delay.
 */
#include "bike/EngineModel.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

using namespace math;

namespace engine {

float gearRatio(const std::vector<float>& gears, int gear) {
    if (gears.empty()) return 0;
    const int g = std::clamp(gear, 0, static_cast<int>(gears.size()) - 1);
    return gears[static_cast<std::size_t>(g)];
}

float efficiencyAt(const std::vector<float>& table, float step, float rpm) {
    if (table.empty() || !(step > 0)) return 0;
    const int last = static_cast<int>(table.size()) - 1;
    // The cast drops the fraction: with a step of 250, 620 rpm gives 2.48 and reads entry 2.
    // Negative revolutions read entry 0.
    const float band = std::clamp(rpm / step, 0.0f, static_cast<float>(last));
    return table[static_cast<std::size_t>(band)];
}

float followWheels(float motorRPM, float revolutionSum, int driven, float ratio) {
    const float mean = driven >= 2 ? revolutionSum / static_cast<float>(driven) : revolutionSum;
    // Moves 5% of the way per call: 3000 rpm with a wheel mean of 400 and ratio 10 gives 2850 +
    // 200 = 3050. The absolute value keeps revolutions positive in reverse.
    const float next = 0.95f * motorRPM + 0.05f * std::abs(mean * ratio);
    return next > 5500 ? 5200.0f : next;
}

bool shiftUp(Gearbox box, float now) {
    if (now < box.shiftDelay) return false;
    if (box.currentGear >= static_cast<int>(box.gearCount) - 1) return false;
    // A manual box leaves reverse in two calls: the first sets neutral and stays in gear 0, the
    // second enters gear 1.
    if (!box.automatic && box.currentGear == 0) {
        if (box.NeutralGear) {
            box.currentGear = 1;
            box.NeutralGear = false;
        } else {
            box.NeutralGear = true;
        }
    } else {
        ++box.currentGear;
    }
    box.shiftDelay = now + 1.0f;
    return true;
}

bool shiftDown(Gearbox box, float now) {
    if (now < box.shiftDelay) return false;
    // Gear 0 without neutral is already reverse, the lowest position.
    if (box.currentGear < 1 && !box.NeutralGear) return false;
    if (!box.automatic && box.currentGear == 0) {
        box.NeutralGear = false;
    } else if (!box.automatic && box.currentGear == 1) {
        if (!box.NeutralGear) {
            box.currentGear = 0;
            box.NeutralGear = true;
        }
    } else {
        --box.currentGear;
    }
    box.shiftDelay = now + 0.1f;
    return true;
}

AutoShift automaticShift(const AutoShiftInput& in) {
    // This returns either way, so in first gear with negative throttle the rules below are not
    // reached.
    if (in.currentGear == 1 && in.accel < 0)
        return in.speed < in.reverseBelow ? AutoShift::down : AutoShift::none;
    if (in.currentGear == 0 && in.accel > 0) return in.speed < 5 ? AutoShift::up : AutoShift::none;
    if (in.motorRPM > in.shiftUpRPM && in.accel > 0 && in.speed > 10 && !in.brake) return AutoShift::up;
    if (in.motorRPM < in.shiftDownRPM && in.currentGear >= 2) return AutoShift::down;
    return AutoShift::none;
}

void driveWheel(WheelCollider& c, const Drive& d) {
    if (std::abs(c.rpm()) > std::abs(d.wantedRPM) || d.brake || d.accel == 0 || d.NeutralGear) {
        c.motorTorque = 0;
    } else if ((d.speed < d.LimitForwardSpeed && d.currentGear > 0) ||
               (d.speed < d.LimitBackwardSpeed && d.currentGear == 0)) {
        // Nine tenths of the previous torque carries over, so it builds up: a torque of 100 gives
        // 100, 190, 271 and nears 1000.
        c.motorTorque = d.torque + 0.9f * c.motorTorque;
    } else {
        c.motorTorque = 0;
        c.brakeTorque = 2000;
    }
}

bool boostStep(Boost b, bool asked, float dt) {
    if (asked && b.shifmotor) {
        // An empty reserve disarms the boost, so the next call refills even if still asked. At 5
        // per second, it takes about four seconds to pass 20 and re-arm, which prevents rapid
        // flicker around zero.
        if (b.powerShift == 0) b.shifmotor = false;
        b.powerShift = moveToward(b.powerShift, 0, dt * 10);
        b.curTorque = b.powerShift > 0 ? b.shiftPower : b.power;
        if (b.nitro) {
            b.nitro->volume = lerp(b.nitro->volume, 1, dt * 10);
            if (!b.nitro->isPlaying()) b.nitro->play();
        }
        for (ParticleSystem* p : b.jets)
            if (p) p->emissionRate = lerp(p->emissionRate, b.powerShift > 0 ? 50.0f : 0.0f, dt * 10);
        return true;
    }
    if (b.powerShift > 20) b.shifmotor = true;
    b.powerShift = moveToward(b.powerShift, 100, dt * 5);
    b.curTorque = b.power;
    if (b.nitro) {
        b.nitro->volume = moveToward(b.nitro->volume, 0, dt * 2);
        if (b.nitro->volume == 0 && b.nitro->isPlaying()) b.nitro->stop();
    }
    for (ParticleSystem* p : b.jets)
        if (p) p->emissionRate = lerp(p->emissionRate, 0, dt * 10);
    return false;
}

}  // namespace engine
