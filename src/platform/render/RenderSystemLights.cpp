// Which lights each draw takes. A city holds hundreds of lamps; the lit shader loops over a short
// list per draw, so each batch gets the lights whose reach touches its box, nearest the camera first.
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::size_t kMaxFrameLights = 256;  // candidates kept for a frame
constexpr std::size_t kLightsPerDraw = 16;    // the lit shader's array

bool reaches(const LightData& light, const Bounds& box) {
    // Clamping the light's position into the box gives the box's nearest point, or the position
    // itself when the light is inside, so the distance is then 0. Squared lengths spare a root,
    // and a box exactly at the range is not reached.
    const Vec3 nearest = glm::clamp(light.position, box.min(), box.max());
    const Vec3 d = nearest - light.position;
    return glm::dot(d, d) < light.range * light.range;
}

}  // namespace

void RenderSystem::gatherLights() {
    const Vec3 eye = frame_.views.empty() ? Vec3(0, 0, 0) : frame_.views.front().position;
    std::vector<Frustum>& frusta = lightFrusta_;
    std::vector<LightData>& found = foundLights_;
    frusta.clear();
    found.clear();
    for (const CameraView& v : frame_.views) frusta.push_back(Frustum::fromMatrix(v.projection * v.view));
    lightOrder_.clear();
    for (Light* l : lights_) {
        // The night factor applies before the test below, so a nightOnly light drops out
        // completely once nightLights is 0.
        const float intensity = l->nightOnly ? l->intensity * settings_.nightLights : l->intensity;
        if (!l->isActiveAndEnabled() || intensity <= 0 || l->range <= 0) continue;
        const Transform& t = l->transform();
        const Vec3 position = t.position();
        const Bounds reach{position, Vec3(l->range)};
        // One view touching the reach is enough. With no views none_of is true for the empty list,
        // so no light is kept.
        if (std::none_of(frusta.begin(), frusta.end(), [&](const Frustum& f) { return f.intersects(reach); }))
            continue;
        const bool spot = l->type == Light::Type::Spot;
        // The key is the distance from the first view to the edge of the light's reach, negative
        // when the eye is inside it. A lamp 30 m away with range 12 scores 18 and goes ahead of
        // one 20 m away with range 1, which scores 19. The index finds the light again after
        // sorting and breaks ties.
        lightOrder_.emplace_back(glm::length(position - eye) - l->range,
                                 static_cast<std::uint32_t>(found.size()));
        // The last value is the cosine of half the cone: a spotAngle of 60 gives cos 30°, about
        // 0.866. Other lights get -1, the cosine of 180°, which takes in every direction.
        found.push_back(
            {position, t.forward(), l->color, intensity, l->range,
             spot ? std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad) : -1.0f});
    }
    const std::size_t kept = std::min(lightOrder_.size(), kMaxFrameLights);
    // Only the kept front part needs to be in order; assignBatchLights relies on that order when
    // it fills a draw's list.
    std::partial_sort(lightOrder_.begin(), lightOrder_.begin() + static_cast<std::ptrdiff_t>(kept),
                      lightOrder_.end());
    for (std::size_t i = 0; i < kept; ++i) frame_.lights.push_back(found[lightOrder_[i].second]);
}

void RenderSystem::assignBatchLights() {
    if (frame_.lights.empty()) return;
    auto assign = [this](DrawBatch& b, const Bounds& box) {
        // A draw's lights are one unbroken run in batchLights, starting here and lightCount long,
        // so one draw must be finished before the next begins.
        b.firstLight = static_cast<std::uint32_t>(frame_.batchLights.size());
        // Lights come in gatherLights' order, so when more than kLightsPerDraw reach the box, the
        // later ones are left out.
        for (std::size_t i = 0; i < frame_.lights.size() && b.lightCount < kLightsPerDraw; ++i) {
            if (!reaches(frame_.lights[i], box)) continue;
            frame_.batchLights.push_back(static_cast<std::uint16_t>(i));
            ++b.lightCount;
        }
    };
    for (CameraView& view : frame_.views) {
        for (DrawBatch& b : view.batches) {
            // The box around every instance of the batch.
            Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (std::uint32_t k = 0; k < b.instanceCount; ++k) {
                const Bounds box = b.mesh->bounds().transformed(frame_.instances[b.firstInstance + k]);
                lo = glm::min(lo, box.min());
                hi = glm::max(hi, box.max());
            }
            assign(b, Bounds::fromMinMax(lo, hi));
        }
        // A skinned draw already carries its world box, so no instances need merging.
        for (SkinnedDraw& d : view.skinned) assign(d.batch, d.world);
    }
}
