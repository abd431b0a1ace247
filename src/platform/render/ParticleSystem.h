#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

// Emits camera-facing particles: round puffs, or streaks stretched along their motion (rain). They
// are born at its object and fly out in a cone around its +z axis, or anywhere in a box around it,
// flying along `direction`; a box may keep its particles around a moving emitter (rain that follows
// the camera). Simulated on the frame clock, so a time scale of 0 freezes it; simulated and counted
// headless too.
class ParticleSystem : public Behaviour {
public:
    enum class SimulationSpace { Local, World };
    enum class Shape { Cone, Box };
    enum class RenderMode { Billboard, Stretched };
    struct Particle {
        Vec3 position;  // world or local metres, as `simulationSpace` says
        Vec3 velocity;  // metres per second
        Color color;
        float size = 0;      // metres across
        float age = 0;       // seconds
        float lifetime = 0;  // seconds
    };

    float emissionRate = 10;  // particles per second while emitting
    Color startColor = Color::white();
    float startSize = 0.3f;
    float startSpeed = 2;        // metres per second
    float startLifetime = 1.5f;  // seconds
    float spreadAngle = 25;      // half cone, degrees
    Vec3 gravity{0, -1, 0};      // metres per second squared
    int maxParticles = 500;
    SimulationSpace simulationSpace = SimulationSpace::World;
    bool playOnAwake = true;
    Shape shape = Shape::Cone;
    // Box: its size and its centre from the object, along the world axes in World space (so a turning
    // camera keeps rain falling straight) and along the object's in Local space. Particles start along
    // `direction` (the same axes), spread by `spreadAngle`.
    Vec3 boxSize{10, 10, 10};
    Vec3 boxOffset{0, 0, 0};
    Vec3 direction{0, -1, 0};
    // Box: a particle that leaves the box comes back in at its opposite side. In World space the box
    // is around the emitter's present place, so it stays full wherever the emitter goes.
    bool wrap = false;
    RenderMode renderMode = RenderMode::Billboard;
    float lengthScale = 0.05f;  // Stretched: a streak is as long as this many seconds of its motion

    void describe(Fields& f) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Starts emitting; live particles keep moving either way.
    void play() { playing_ = true; }
    // Stops emitting; the live particles fade out over their lifetime.
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    void clear() { particles_.clear(); }
    // Advances the particles by `seconds` (the frame hook calls it with the frame time).
    void simulate(float seconds);

    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Particle position in world space.
    Vec3 worldPosition(const Particle& p) const;
    // A streak's extent in world metres, from its tail to its head (zero for a round particle).
    Vec3 worldStreak(const Particle& p) const;

private:
    float random01();
    Vec3 coneDirection(float spreadDegrees);
    void emitOne();
    void wrapIntoBox();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float emitDebt_ = 0;  // particles owed by the emission rate, fractions carried between frames
    std::uint32_t seed_ = 0x9e3779b9u;
};

inline const std::vector<std::string>& enumNames(ParticleSystem::SimulationSpace) {
    static const std::vector<std::string> names{"Local", "World"};
    return names;
}

inline const std::vector<std::string>& enumNames(ParticleSystem::Shape) {
    static const std::vector<std::string> names{"Cone", "Box"};
    return names;
}

inline const std::vector<std::string>& enumNames(ParticleSystem::RenderMode) {
    static const std::vector<std::string> names{"Billboard", "Stretched"};
    return names;
}
