#pragma once

// The gameplay city as the benchmarks' bare Bullet worlds take it: its static mesh, where cars start
// and where people walk, and the rays a car's driver casts.
#include "BenchLevel.h"
#include "BenchRuntime.h"

#include "platform/nav/NavigationSystem.h"
#include "platform/physics/MeshCollider.h"
#include "state/Constant.h"
#include "traffic/Node.h"

#include <glm/geometric.hpp>

#include <array>
#include <utility>
#include <vector>

namespace bench_city {

inline const Vec3 kRayPoint{0, 0.6f, 2.3f};  // the rays' origin in a car's frame: its front bumper

// Waypoints a car can start from: path starts whose next waypoint is another waypoint, in scene order.
inline std::vector<Node*> startWaypoints(Scene& scene) {
    std::vector<Node*> out;
    for (Node* n : scene.findObjectsOfType<Node>()) {
        const GameObject* next = n->nextNode.get();
        if (n->firistNode && next && next->getComponent<Node>()) out.push_back(n);
    }
    return out;
}

struct StaticCity {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> triangles;
    std::vector<Vec3> starts;    // on roads, the first waypoints of paths
    std::vector<Vec3> sidewalk;  // points of the walking surface, spread evenly over it
};

// The city's solid static mesh colliders (roads, sidewalks, grass, buildings) in world space.
inline const StaticCity& staticCity() {
    static const StaticCity city = [] {
        StaticCity c;
        Constant::levelControllerVar = 5;
        BenchRuntime bench;
        bench.runtime->loadSceneNow(kGameplayScene);
        Scene& scene = bench.runtime->scene();
        for (MeshCollider* m : scene.findObjectsOfType<MeshCollider>()) {
            if (m->isTrigger() || m->attachedRigidbody()) continue;
            const Mat4& world = m->transform().localToWorldMatrix();
            const auto base = static_cast<std::uint32_t>(c.vertices.size());
            for (const Vec3& v : m->vertices()) c.vertices.push_back(Vec3(world * Vec4(v, 1)));
            for (std::uint32_t i : m->triangles()) c.triangles.push_back(base + i);
        }
        for (Node* n : startWaypoints(scene))
            c.starts.push_back(n->transform().position() + Vec3(0, 0.6f, 0));
        if (NavigationSystem* nav = bench.runtime->system<NavigationSystem>())
            for (int i = 0; i < 64; ++i)
                if (auto p = nav->randomPointFrom((i + 0.5f) / 64, 0.3f, 0.3f, kAllNavAreas))
                    c.sidewalk.push_back(p->position);
        return c;
    }();
    return city;
}

// The six rays of a driver facing +z from `body`, as (from, to) pairs, at the car templates' scales.
inline void addDriverRays(const Vec3& body, std::vector<std::pair<Vec3, Vec3>>& rays) {
    struct Ray {
        float x, a, b, reach;
    };
    static constexpr std::array<Ray, 6> kRays = {
        {{-1, -1, 7, 7}, {0, 0, 10, 10}, {1, 1, 7, 7}, {-1, -3, 6, 6}, {0, 0, -1, 5}, {1, 3, 6, 6}}};
    for (const Ray& r : kRays) {
        const Vec3 from = body + kRayPoint + Vec3(r.x, 0, 0);
        rays.push_back({from, from + glm::normalize(Vec3(r.a, 0, r.b)) * r.reach});
    }
}

}  // namespace bench_city
