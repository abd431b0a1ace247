#pragma once

#include "platform/core/RuntimeSystem.h"
#include "platform/nav/NavMeshTypes.h"

#include <concepts>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class NavMesh;
class dtNavMeshQuery;

// Answers questions about the walking surface the scene's NavMeshSurface handed over: the nearest
// point on it, a walking route, its triangles, a random point. Every query on an empty surface (none
// set) finds nothing. Reach it with runtime.system<NavigationSystem>().
class NavigationSystem : public RuntimeSystem {
public:
    // `cacheDirectory`: where meshes rebuilt at run time are kept for the next start; empty: nowhere.
    explicit NavigationSystem(std::filesystem::path cacheDirectory = {});
    ~NavigationSystem() override;

    const std::filesystem::path& cacheDirectory() const { return cacheDirectory_; }

    // The surface the queries run on; null clears it.
    void setMesh(std::shared_ptr<const NavMesh> mesh);
    const std::shared_ptr<const NavMesh>& mesh() const { return mesh_; }

    // The nearest point of the surface within `maxDistance` metres of `point`, on the areas of the
    // mask; none when there is no such point.
    std::optional<NavHit> nearestPoint(const Vec3& point, float maxDistance, NavAreaMask mask = kAllNavAreas);

    // A route over the areas of the mask. Both ends are first moved onto the surface (at most
    // `snapDistance` metres); a destination that cannot be reached gives a partial route that ends
    // on the reachable polygon nearest to it.
    NavPath findPath(const Vec3& from, const Vec3& to, NavAreaMask mask = kAllNavAreas,
                     float snapDistance = 2.0f);

    // Every triangle of the surface (the height-detail triangles of its polygons), made once per mesh.
    const NavTriangulation& triangulation();

    // The corners of the box around the surface's vertices, metres; both zero without a surface.
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }

    // A point spread evenly over the area of the mask's triangles; none when the mask selects none.
    template <std::uniform_random_bit_generator Random>
    std::optional<NavHit> randomPoint(Random& random, NavAreaMask mask = kAllNavAreas) {
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        const float pick = u(random), a = u(random), b = u(random);
        return randomPointFrom(pick, a, b, mask);
    }
    // The same from three numbers in 0..1: which triangle (by area), then where in it.
    std::optional<NavHit> randomPointFrom(float pick, float a, float b, NavAreaMask mask);

private:
    // Clamps a search box to where the surface is; false when the box misses it.
    bool searchBox(const Vec3& point, float& halfExtent) const;
    const std::vector<float>& cumulativeAreas(NavAreaMask mask);

    std::filesystem::path cacheDirectory_;
    std::shared_ptr<const NavMesh> mesh_;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
    Vec3 boundsMin_{0}, boundsMax_{0};
    std::optional<NavTriangulation> triangulation_;
    std::map<NavAreaMask, std::vector<float>> cumulative_;  // running triangle areas per mask, m²
};
