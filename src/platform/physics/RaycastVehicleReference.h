#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

// A bare Bullet world with Bullet's own raycast vehicles on a static triangle mesh: the yardstick the
// benchmarks hold the wheel collider's world against. Not used by the game.
class RaycastVehicleReference {
public:
    RaycastVehicleReference(const std::vector<Vec3>& vertices, const std::vector<std::uint32_t>& triangles);
    ~RaycastVehicleReference();
    RaycastVehicleReference(const RaycastVehicleReference&) = delete;
    RaycastVehicleReference& operator=(const RaycastVehicleReference&) = delete;

    // A box chassis of `mass` kg on two (in line, roll locked) or four wheels of radius 0.3 m.
    void addVehicle(const Vec3& position, int wheels, float mass);
    // Puts vehicle `index` back at `position`, at rest.
    void resetVehicle(std::size_t index, const Vec3& position);
    // A kinematic capsule standing on `feet` (a walker's body), moved only by moveKinematic; its index.
    std::size_t addKinematicCapsule(const Vec3& feet, float radius, float height);
    void moveKinematic(std::size_t index, const Vec3& feet);
    // Newtons on every wheel.
    void setEngineForce(float newtons);
    void step(float seconds);
    // Casts each ray (from, to) and returns how many hit.
    int raycast(const std::vector<std::pair<Vec3, Vec3>>& rays);
    Vec3 vehiclePosition(std::size_t index) const;
    std::size_t vehicleCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
