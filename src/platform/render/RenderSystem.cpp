#include "platform/render/RenderSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Png.h"
#include "platform/render/RenderBackend.h"
#include "platform/ui/UiDrawList.h"
#include "platform/window/Display.h"

#include <algorithm>
#include <functional>

namespace {

constexpr std::size_t kMaxLights = 16;  // the shader's array; the nearest to the first camera win

template <class T>
void addOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}

std::size_t hashMaterial(const Material& m) {
    std::size_t h = std::hash<std::string>()(m.texture);
    for (float f : {m.color.r, m.color.g, m.color.b, m.color.a, m.emissive.r, m.emissive.g, m.emissive.b})
        h = h * 1000003u ^ std::hash<float>()(f);
    return h * 31u + (m.vertexAlpha ? 1u : 0u);
}

} // namespace

RenderSystem::RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend)
    : runtime_(runtime), backend_(std::move(backend)) {
    runtime_.addSceneSection("render", [this](const nlohmann::json& value, FieldContext& context) {
        RenderSettings read;
        FieldCodec<RenderSettings>::read(value, read, context);
        settings_ = read;
    });
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::setBackend(std::unique_ptr<RenderBackend> backend) { backend_ = std::move(backend); }

void RenderSystem::add(MeshRenderer* r) { addOnce(renderers_, r); }
void RenderSystem::remove(MeshRenderer* r) { removeFrom(renderers_, r); }
void RenderSystem::add(Camera* c) { addOnce(cameras_, c); }
void RenderSystem::remove(Camera* c) { removeFrom(cameras_, c); }
void RenderSystem::add(Light* l) { addOnce(lights_, l); }
void RenderSystem::remove(Light* l) { removeFrom(lights_, l); }
void RenderSystem::add(ParticleSystem* p) { addOnce(particles_, p); }
void RenderSystem::remove(ParticleSystem* p) { removeFrom(particles_, p); }

void RenderSystem::cullAndBatch(Camera& camera, CameraView& view, const Vec2& screen) {
    const float aspect = camera.aspect(screen);
    view.view = camera.viewMatrix();
    view.projection = camera.projectionMatrix(aspect);
    view.position = camera.transform().position();
    view.viewport[0] = static_cast<int>(camera.rect.x * screen.x);
    view.viewport[1] = static_cast<int>(camera.rect.y * screen.y);
    view.viewport[2] = static_cast<int>(camera.rect.z * screen.x);
    view.viewport[3] = static_cast<int>(camera.rect.w * screen.y);
    view.clearToSky = camera.clearToSky;
    view.background = camera.backgroundColor;
    const Frustum frustum = Frustum::fromMatrix(view.projection * view.view);

    items_.clear();
    std::size_t opaqueCount = 0;
    for (MeshRenderer* r : renderers_) {
        if (!r->mesh_ || r->mesh_->triangles().empty()) continue;
        const Mat4 model = r->transform().localToWorldMatrix();
        if (!frustum.intersects(r->mesh_->bounds().transformed(model))) continue;
        r->visible_ = true;
        const bool transparent = r->material.transparent();
        const Vec3 d = Vec3(model[3]) - view.position;
        items_.push_back({r->mesh_.get(), transparent ? 0 : hashMaterial(r->material),
                          transparent ? glm::dot(d, d) : 0, r, model});
        if (!transparent) ++opaqueCount;
    }
    // Opaque ones grouped by mesh and material; transparent ones after them, farthest first.
    std::stable_partition(items_.begin(), items_.end(),
                          [](const Item& i) { return !i.renderer->material.transparent(); });
    std::sort(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(opaqueCount),
              [](const Item& a, const Item& b) {
                  return a.mesh != b.mesh ? a.mesh < b.mesh : a.materialHash < b.materialHash;
              });
    std::stable_sort(items_.begin() + static_cast<std::ptrdiff_t>(opaqueCount), items_.end(),
                     [](const Item& a, const Item& b) { return a.distance > b.distance; });

    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        DrawBatch* last = view.batches.empty() ? nullptr : &view.batches.back();
        const bool joins = last && last->mesh.get() == it.mesh && *last->material == it.renderer->material &&
                           last->transparent == it.renderer->material.transparent();
        if (!joins) {
            view.batches.push_back({it.renderer->mesh_, &it.renderer->material,
                                    static_cast<std::uint32_t>(frame_.instances.size()), 0,
                                    it.renderer->material.transparent()});
            last = &view.batches.back();
        }
        frame_.instances.push_back(it.model);
        ++last->instanceCount;
    }
}

const RenderFrame& RenderSystem::prepare(int width, int height) {
    frame_.width = width;
    frame_.height = height;
    frame_.settings = &settings_;
    frame_.views.clear();
    frame_.instances.clear();
    frame_.lights.clear();
    frame_.particles.clear();
    frame_.ui = nullptr;
    for (MeshRenderer* r : renderers_) r->visible_ = false;

    std::vector<Camera*> cameras;
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const Vec2 screen(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    for (Camera* c : cameras) {
        frame_.views.emplace_back();
        cullAndBatch(*c, frame_.views.back(), screen);
    }

    stats_ = {};
    stats_.renderers = static_cast<int>(renderers_.size());
    for (MeshRenderer* r : renderers_) stats_.visibleRenderers += r->visible_ ? 1 : 0;
    for (const CameraView& v : frame_.views) stats_.batches += static_cast<int>(v.batches.size());

    const Vec3 eye = frame_.views.empty() ? Vec3(0, 0, 0) : frame_.views.front().position;
    for (Light* l : lights_) {
        if (!l->isActiveAndEnabled() || l->intensity <= 0 || l->range <= 0) continue;
        const Transform& t = l->transform();
        const bool spot = l->type == Light::Type::Spot;
        frame_.lights.push_back(
            {t.position(), t.forward(), l->color, l->intensity, l->range,
             spot ? std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad) : -1.0f});
    }
    if (frame_.lights.size() > kMaxLights) {
        auto dist = [&eye](const LightData& l) { return glm::length(l.position - eye) - l.range; };
        std::partial_sort(frame_.lights.begin(), frame_.lights.begin() + kMaxLights, frame_.lights.end(),
                          [&](const LightData& a, const LightData& b) { return dist(a) < dist(b); });
        frame_.lights.resize(kMaxLights);
    }
    if (backend_) {
        for (ParticleSystem* p : particles_)
            if (p->isActiveAndEnabled())
                for (const ParticleSystem::Particle& q : p->particles()) {
                    Color c = q.color;
                    c.a *= 1 - q.age / q.lifetime;  // fades out over its life
                    frame_.particles.push_back({p->worldPosition(q), q.size, c});
                }
        if (ui_) frame_.ui = &ui_->buildUiDrawList(screen);
    }
    return frame_;
}

void RenderSystem::render(float) {
    const Display* display = runtime_.system<Display>();
    const int width = display ? display->width : 0, height = display ? display->height : 0;
    if (width <= 0 || height <= 0) {
        // A minimised window; nothing to draw into, and nothing counts as seen.
        if (!warnedEmpty_)
            Log::info("the window is {} x {} pixels; drawing nothing until it has a size", width, height);
        warnedEmpty_ = true;
        for (MeshRenderer* r : renderers_) r->visible_ = false;
        return;
    }
    warnedEmpty_ = false;
    prepare(width, height);
    if (!backend_) return;
    backend_->draw(frame_);
    if (overlay_) overlay_->drawOverlay(width, height);
    stats_.drawCalls = backend_->drawCalls();
    if (present_) present_();
}

bool RenderSystem::saveScreenshot(const std::string& path) {
    if (!backend_) {
        Log::error("cannot write the screenshot \"{}\": headless runs draw no pixels", path);
        return false;
    }
    const Display* display = runtime_.system<Display>();
    if (!display || display->width <= 0 || display->height <= 0) {
        Log::error("cannot write the screenshot \"{}\": the window has no size", path);
        return false;
    }
    backend_->draw(prepare(display->width, display->height));
    stats_.drawCalls = backend_->drawCalls();
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    if (!backend_->readPixels(w, h, pixels)) {
        Log::error("cannot write the screenshot \"{}\": the frame could not be read back", path);
        return false;
    }
    std::string error;
    if (!writePng(path, w, h, pixels, error)) {
        Log::error("cannot write the screenshot \"{}\": {}", path, error);
        return false;
    }
    Log::info("screenshot written to {} ({} x {})", path, w, h);
    return true;
}

void RenderSystem::contextLost() {
    Log::info("graphics context lost; making every GPU resource again");
    if (backend_) backend_->contextLost();
    if (overlay_) overlay_->contextLost();
}
