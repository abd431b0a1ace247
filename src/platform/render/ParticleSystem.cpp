/*
 * Emits, moves and retires particles on the CPU; the render system is told of the emitter while it
 * is enabled. update() passes the frame time to simulate(), which ages and moves the living
 * particles before it emits new ones. Positions and velocities stay in the chosen simulation
 * space, and worldPosition() and worldStreak() convert them when asked. Random numbers come from a
 * seed held by each emitter, which must never be 0.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Runtime.h"
#include "platform/render/RenderSystem.h"

void ParticleSystem::describe(Fields& f) {
    f("emissionRate", emissionRate, Limit::nonNegative())("startColor", startColor)(
        "startSize", startSize, Limit::positive())("startSpeed", startSpeed)(
        "startLifetime", startLifetime, Limit::positive())("spreadAngle", spreadAngle, Limit::range(0, 180))(
        "gravity", gravity)("maxParticles", maxParticles, Limit::nonNegative())(
        "simulationSpace", simulationSpace)("playOnAwake", playOnAwake)("shape", shape)("boxSize", boxSize)(
        "boxOffset", boxOffset)("direction", direction)("wrap", wrap)("renderMode", renderMode)(
        "lengthScale", lengthScale, Limit::nonNegative());
}

void ParticleSystem::awake() {
    playing_ = playOnAwake;
    // Each emitter its own repeatable sequence.
    seed_ ^= static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) >> 4) * 2654435761u;
    // Shifts and XORs turn 0 into 0 again, so random01() would return 0 for ever.
    if (seed_ == 0) seed_ = 1;
}

void ParticleSystem::onEnable() {
    if (auto* r = runtime().system<RenderSystem>()) r->add(this);
}

void ParticleSystem::onDisable() {
    if (auto* r = runtime().system<RenderSystem>()) r->remove(this);
}

void ParticleSystem::update() { simulate(clock().deltaTime()); }

// An xorshift step. The upper 24 bits are used because a float holds them exactly; the largest
// result is therefore just below 1, never 1 itself.
float ParticleSystem::random01() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

Vec3 ParticleSystem::coneDirection(float spreadDegrees) {
    const float spread = std::clamp(spreadDegrees, 0.0f, 180.0f) * math::kDeg2Rad;
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's cap;
    // even angles would crowd around the axis. A spread of 60 degrees draws cosines from 0.5 to 1,
    // and 180 covers the whole sphere.
    const float cosA = 1 - random01() * (1 - std::cos(spread));
    // Rounding could push the value slightly below 0, and the root would be NaN.
    const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    const float turn = random01() * 2 * math::kPi;
    return {std::cos(turn) * sinA, std::sin(turn) * sinA, cosA};
}

void ParticleSystem::emitOne() {
    const Vec3 dir = coneDirection(spreadAngle);
    const bool world = simulationSpace == SimulationSpace::World;
    Particle p;
    if (shape == Shape::Box) {
        // The cone turned from +z onto `direction`.
        const float length = glm::length(direction);
        Vec3 velocity(0, 0, 0);
        // A direction with almost no length can't be normalised; such particles start at rest and
        // only gravity moves them.
        if (length > 1e-6f) {
            const Vec3 d = direction / length;
            // Any vector not parallel to d will do to build the two side axes. Near vertical the y
            // axis would make the cross product vanish, so x takes over.
            const Vec3 helper = std::abs(d.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
            const Vec3 side = glm::normalize(glm::cross(helper, d));
            velocity = (side * dir.x + glm::cross(d, side) * dir.y + d * dir.z) * startSpeed;
        }
        const Vec3 at(random01() - 0.5f, random01() - 0.5f, random01() - 0.5f);
        p.position = (world ? transform().position() : Vec3(0, 0, 0)) + boxOffset + at * boxSize;
        p.velocity = velocity;
    } else {
        p.position = Vec3(0, 0, 0);
        p.velocity = dir * startSpeed;
        // Local particles stay relative to the object and are converted when read. World ones take
        // its pose once, at birth, and don't follow it afterwards.
        if (world) {
            p.position = transform().position();
            p.velocity = transform().rotation() * p.velocity;
        }
    }
    p.color = startColor;
    p.size = startSize;
    p.lifetime = std::max(startLifetime, 1e-3f);
    particles_.push_back(p);
}

// Moves each coordinate by whole box sizes. With a box from -5 to 5, a particle at 6 is 11 from
// the lower side, which wraps to 1 and puts it at -4. An axis without size is left alone, as there
// is nothing to repeat over.
void ParticleSystem::wrapIntoBox() {
    const Vec3 centre =
        (simulationSpace == SimulationSpace::World ? transform().position() : Vec3(0, 0, 0)) + boxOffset;
    for (Particle& p : particles_)
        for (int axis = 0; axis < 3; ++axis) {
            const float size = boxSize[axis];
            if (size <= 0) continue;
            const float from = centre[axis] - size * 0.5f;
            p.position[axis] = from + math::repeat(p.position[axis] - from, size);
        }
}

void ParticleSystem::simulate(float seconds) {
    if (seconds <= 0) return;
    std::erase_if(particles_, [seconds](Particle& p) {
        p.age += seconds;
        return p.age >= p.lifetime;
    });
    for (Particle& p : particles_) {
        // Velocity changes before position, so a particle already moves with this step's gravity.
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
    }
    if (shape == Shape::Box && wrap) wrapIntoBox();
    if (!playing_) {
        // Drops the leftover fraction, so play() starts counting from nothing.
        emitDebt_ = 0;
        return;
    }
    // At 10 a second, a step of 0.25 s owes 2.5 particles: two are emitted and 0.5 waits for the
    // next step. The clamps here and below cover values set from code, which don't pass
    // describe()'s limits.
    emitDebt_ += std::max(0.0f, emissionRate) * seconds;
    const int limit = std::max(0, maxParticles);
    while (emitDebt_ >= 1) {
        emitDebt_ -= 1;
        // The debt is paid even when the emitter is full. Otherwise it would pile up and burst out
        // as soon as particles died.
        if (static_cast<int>(particles_.size()) < limit) emitOne();
    }
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == SimulationSpace::World ? p.position : transform().transformPoint(p.position);
}

Vec3 ParticleSystem::worldStreak(const Particle& p) const {
    if (renderMode != RenderMode::Stretched) return Vec3(0, 0, 0);
    const Vec3 v =
        simulationSpace == SimulationSpace::World ? p.velocity : transform().transformDirection(p.velocity);
    // At 10 metres a second, a scale of 0.05 gives a streak of half a metre.
    return v * lengthScale;
}
