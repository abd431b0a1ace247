// Loads one input as a baked navigation mesh and, when it is accepted, asks it every kind of query,
// so that a mesh the checks let through cannot crash Detour later.
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"

#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::shared_ptr<const NavMesh> mesh = NavMesh::load(std::span(data, size), error);
    if (!mesh) return 0;
    NavigationSystem navigation;
    navigation.setMesh(mesh);
    const Vec3 lo = navigation.boundsMin(), hi = navigation.boundsMax(), mid = (lo + hi) * 0.5f;
    navigation.nearestPoint(mid, 1e4f);
    navigation.nearestPoint(lo, 5.0f, 1);
    navigation.findPath(lo, hi, kAllNavAreas, 1e3f);
    navigation.findPath(mid, hi);
    navigation.triangulation();
    navigation.randomPointFrom(0.5f, 0.5f, 0.5f, kAllNavAreas);
    navigation.randomPointFrom(1.0f, 1.0f, 0.0f, 2);
    mesh->serialise();
    return 0;
}
