/*
 * Turns the registered renderers, cameras and particle systems into one RenderFrame per call and
 * hands it to the backend. Renderers sit in dense lists and know their own slot, so adding and
 * removing them takes no search. prepare() first brings the static tree and skinned boxes up to
 * date, then culls and batches for each camera in turn, and only then writes the visible flags and
 * stats, since a renderer counts as seen when any one view sees it. render() and saveScreenshot()
 * both go through prepare() and share frame_, which the next call overwrites.
 */
#include "platform/render/RenderSystem.h"

#include "platform/anim/Skeleton.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Png.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/UiDrawList.h"
#include "platform/window/Display.h"

#include <algorithm>
#include <functional>

namespace {

// Checked once at the start of prepare(), so a frame may pass it; the table is then cleared before
// the next one.
constexpr std::size_t kMaxMaterialKeys = 4096;

template <class T>
void addOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}

bool drawable(const Mesh* mesh) { return mesh && !mesh->triangles().empty(); }

}  // namespace

// Equal materials must hash equally, while a field left out only costs collisions. The four flags
// add up to 0 to 15, below the factor 31, so two sets of flags never give the same sum for the
// same h.
std::size_t RenderSystem::MaterialHash::operator()(const Material& m) const {
    std::size_t h = std::hash<std::string>()(m.texture);
    for (float f : {m.color.r, m.color.g, m.color.b, m.color.a, m.emissive.r, m.emissive.g, m.emissive.b})
        h = h * 1000003u ^ std::hash<float>()(f);
    return h * 31u + (m.vertexAlpha ? 1u : 0u) + (m.vertexColor ? 2u : 0u) + (m.nightEmissive ? 4u : 0u) +
           (m.wettable ? 8u : 0u);
}

RenderSystem::RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend)
    : runtime_(runtime), backend_(std::move(backend)) {
    // Reads into fresh defaults and assigns the whole, so that nothing of the previous look
    // survives in settings_.
    runtime_.addSceneSection("render", [this](const nlohmann::json& value, FieldContext& context) {
        RenderSettings read;
        FieldCodec<RenderSettings>::read(value, read, context);
        settings_ = read;
    });
}

// Defined here because destroying the unique_ptr needs the full RenderBackend type, which the
// header only declares.
RenderSystem::~RenderSystem() = default;

void RenderSystem::setBackend(std::unique_ptr<RenderBackend> backend) { backend_ = std::move(backend); }

// A slot_ of 0 or more means registered, so adding twice does nothing. registeredStatic_ keeps the
// list chosen now, because remove() must look in that one even if static_ has changed since.
void RenderSystem::add(MeshRenderer* r) {
    if (r->slot_ >= 0) return;
    r->registeredStatic_ = r->static_;
    std::vector<Entry>& list = r->static_ ? static_ : dynamic_;
    r->slot_ = static_cast<int>(list.size());
    list.push_back({r, &r->transform(), r->mesh_.get(), nullptr});
    if (r->static_) {
        r->transform().addStaticUser();
        staticSeen_.add();
        staticTreeStale_ = true;
    } else {
        // The transform keeps a pointer to the watch, which is why the pool is a deque: growing it
        // at the end leaves the existing watches in place.
        Entry& e = list.back();
        if (freeWatches_.empty()) {
            e.watch = &watches_.emplace_back(*this, r->slot_);
        } else {
            e.watch = freeWatches_.back();
            freeWatches_.pop_back();
            e.watch->slot = r->slot_;
        }
        r->transform().addListener(e.watch);
        // Pushed at the same index as the entry in dynamic_. It starts stale, so the box is made
        // by the first cull that reaches it.
        dynamicBoxes_.push_back({{}, true, false, r->editable_ != nullptr});
        dynamicSeen_.add();
    }
}

// Fills the hole with the last entry and tells that entry's renderer and watch their new slot.
// Removing slot 1 of 4 moves entry 3 to slot 1; dynamicBoxes_ is swapped the same way to stay
// parallel.
void RenderSystem::remove(MeshRenderer* r) {
    if (r->slot_ < 0) return;
    std::vector<Entry>& list = r->registeredStatic_ ? static_ : dynamic_;
    const auto slot = static_cast<std::size_t>(r->slot_);
    if (MoveWatch* watch = list[slot].watch) {
        // Detached before the watch is pooled; otherwise this transform would go on marking the
        // box of whichever renderer gets the watch next.
        r->transform().removeListener(watch);
        freeWatches_.push_back(watch);
    }
    // Swapped out, so that unloading a city of renderers stays linear.
    list[slot] = list.back();
    list[slot].renderer->slot_ = r->slot_;
    if (list[slot].watch) list[slot].watch->slot = r->slot_;
    list.pop_back();
    if (r->registeredStatic_) {
        staticSeen_.remove(slot);
        r->transform().removeStaticUser();
        // The swap changed slot numbers that treeSlots_ still holds, so the tree must be built
        // again before it is queried.
        staticTreeStale_ = true;
    } else {
        dynamicBoxes_[slot] = dynamicBoxes_.back();
        dynamicBoxes_.pop_back();
        dynamicSeen_.remove(slot);
    }
    // Must come after the swap: when r itself was the last entry, the lines above have just
    // written its old slot back.
    r->slot_ = -1;
    r->visible_ = false;
}

void RenderSystem::add(SkinnedMeshRenderer* r) {
    if (r->slot_ >= 0) return;
    r->slot_ = static_cast<int>(skinned_.size());
    skinned_.push_back({r, {}});
}

void RenderSystem::remove(SkinnedMeshRenderer* r) {
    if (r->slot_ < 0) return;
    const auto slot = static_cast<std::size_t>(r->slot_);
    skinned_[slot] = skinned_.back();
    skinned_[slot].renderer->slot_ = r->slot_;
    skinned_.pop_back();
    r->slot_ = -1;
    r->visible_ = false;
}

// Resets the per-frame state and must run before any view is culled. A model with more joints than
// a block holds is not drawn at all, as it would run into the next block.
void RenderSystem::poseSkinned() {
    for (SkinnedEntry& e : skinned_) {
        SkinnedMeshRenderer& r = *e.renderer;
        e.seen = false;
        const SkinnedModel* m = r.model().get();
        e.drawable = m && m->mesh && !m->mesh->triangles().empty() && m->skeleton.size() <= kJointsPerSkin;
        if (!e.drawable) continue;
        e.world = r.bounds();
        e.posed = false;
    }
}

// Expects a slot that poseSkinned() found drawable. The joint block is shared between calls in a
// frame, but each call adds an instance matrix of its own, so a renderer seen by two views has one
// block and two instances.
void RenderSystem::addSkinnedDraw(std::vector<SkinnedDraw>& list, std::size_t slot) {
    SkinnedEntry& e = skinned_[slot];
    SkinnedMeshRenderer& r = *e.renderer;
    // Joint matrices once a frame, for the renderers drawn only.
    if (!e.posed) {
        e.posed = true;
        r.jointMatrices(jointScratch_);
        e.firstJoint = static_cast<std::uint32_t>(frame_.joints.size());
        frame_.joints.insert(frame_.joints.end(), jointScratch_.begin(), jointScratch_.end());
        // Pads the block with identity matrices to its full size. The first renderer posed starts
        // at 0 and the second at 64, even if the first has only 20 joints.
        frame_.joints.resize(e.firstJoint + static_cast<std::size_t>(kJointsPerSkin), Mat4(1.0f));
    }
    SkinnedDraw d;
    d.batch = {r.skinned_->mesh, &r.material_, static_cast<std::uint32_t>(frame_.instances.size()), 1,
               r.material_.transparent()};
    d.model = r.skinned_.get();
    d.firstJoint = e.firstJoint;
    d.world = e.world;
    frame_.instances.push_back(r.transform().localToWorldMatrix());
    list.push_back(d);
}

// Marks what the view sees even without batch, so that headless frames get the visible flags too.
// seen is only ever set here, never cleared, which adds up the views.
void RenderSystem::cullSkinned(CameraView& view, const Frustum& frustum, bool batch) {
    for (std::size_t i = 0; i < skinned_.size(); ++i) {
        SkinnedEntry& e = skinned_[i];
        if (!e.drawable || !e.renderer->isActiveAndEnabled() || !frustum.intersects(e.world)) continue;
        e.seen = true;
        if (batch) addSkinnedDraw(view.skinned, i);
    }
    // Opaque ones first, as the meshes are.
    std::stable_partition(view.skinned.begin(), view.skinned.end(),
                          [](const SkinnedDraw& d) { return !d.batch.transparent; });
}

void RenderSystem::add(Camera* c) { addOnce(cameras_, c); }
void RenderSystem::remove(Camera* c) { removeFrom(cameras_, c); }
void RenderSystem::add(Light* l) { addOnce(lights_, l); }
void RenderSystem::remove(Light* l) { removeFrom(lights_, l); }
void RenderSystem::add(ParticleSystem* p) { addOnce(particles_, p); }
void RenderSystem::remove(ParticleSystem* p) { removeFrom(particles_, p); }

void RenderSystem::forgetSeen() {
    dynamicSeen_.forget([this](std::size_t slot, bool) { dynamic_[slot].renderer->visible_ = false; });
    staticSeen_.forget([this](std::size_t slot, bool) { static_[slot].renderer->visible_ = false; });
}

// Copies the marks gathered over all views to the renderers, so it must run after the last view is
// culled.
void RenderSystem::finishSeen() {
    dynamicSeen_.finish([this](std::size_t slot, bool v) { dynamic_[slot].renderer->visible_ = v; });
    staticSeen_.finish([this](std::size_t slot, bool v) { static_[slot].renderer->visible_ = v; });
}

// Rebuilds the whole tree, but only when the static list changed or the scene counted a move of a
// static transform.
void RenderSystem::refreshStaticTree() {
    const std::uint64_t moves = runtime_.scene().staticMoves();
    if (!staticTreeStale_ && moves == staticMovesSeen_) return;
    staticMovesSeen_ = moves;
    staticTreeStale_ = false;
    treeSlots_.clear();
    std::vector<Bounds> boxes;
    boxes.reserve(static_.size());
    for (std::size_t i = 0; i < static_.size(); ++i) {
        const Entry& e = static_[i];
        if (!drawable(e.mesh)) continue;
        // The tree numbers its items by their place in boxes, which skips renderers with nothing
        // to draw. If slot 1 of 3 is empty, treeSlots_ is {0, 2} and tree item 1 means slot 2.
        treeSlots_.push_back(static_cast<std::uint32_t>(i));
        boxes.push_back(e.mesh->bounds().transformed(e.transform->localToWorldMatrix()));
    }
    staticTree_.build(boxes);
}

// Keys start at 1, leaving 0 for a renderer without one. A cached key counts only while its table
// number is current, since a cleared table hands out the same small numbers again for other
// materials.
std::uint32_t RenderSystem::materialKey(MeshRenderer& r) {
    if (r.materialKey_ != 0 && r.materialKeyTable_ == materialTable_) return r.materialKey_;
    auto [it, added] =
        materialKeys_.try_emplace(r.material_, static_cast<std::uint32_t>(materialKeys_.size() + 1));
    r.materialKey_ = it->second;
    r.materialKeyTable_ = materialTable_;
    return r.materialKey_;
}

// When the mesh has nothing to draw, the old world box stays; the culling loop tests drawable
// before it reads the box.
void RenderSystem::refreshBox(std::size_t slot) {
    Entry& e = dynamic_[slot];
    CullBox& box = dynamicBoxes_[slot];
    box.stale = false;
    box.drawable = drawable(e.mesh);
    if (box.editable) e.meshVersion = e.mesh->version();
    if (box.drawable) box.world = e.mesh->bounds().transformed(e.transform->localToWorldMatrix());
}

// Stores the address of model, so the caller must pass a matrix that outlives the batching, not a
// temporary. The distance is measured to the object's origin and left squared, which sorts the
// same.
void RenderSystem::addItem(MeshRenderer& r, const Mat4& model, const Vec3& eye) {
    const bool transparent = r.material_.transparent();
    const Vec3 d = Vec3(model[3]) - eye;
    items_.push_back({r.mesh_.get(), transparent ? 0 : materialKey(r), transparent,
                      transparent ? glm::dot(d, d) : 0, &r, &model});
}

void RenderSystem::cullAndBatch(Camera& camera, CameraView& view, const Vec2& screen, bool batch) {
    const float aspect = camera.aspect(screen);
    view.view = camera.viewMatrix();
    view.projection = camera.projectionMatrix(aspect);
    view.position = camera.transform().position();
    // rect holds fractions of the window: (0.5, 0, 0.5, 1) on 1280 x 720 gives x 640, y 0, width
    // 640, height 720. Fractions of a pixel are cut off.
    view.viewport[0] = static_cast<int>(camera.rect.x * screen.x);
    view.viewport[1] = static_cast<int>(camera.rect.y * screen.y);
    view.viewport[2] = static_cast<int>(camera.rect.z * screen.x);
    view.viewport[3] = static_cast<int>(camera.rect.w * screen.y);
    view.clearToSky = camera.clearToSky;
    view.background = camera.backgroundColor;
    // Projection times view makes the planes come out in world space, where the boxes are.
    const Frustum frustum = Frustum::fromMatrix(view.projection * view.view);

    items_.clear();
    treeHits_.clear();
    staticTree_.query(frustum, treeHits_);
    for (std::uint32_t id : treeHits_) {
        const std::uint32_t slot = treeSlots_[id];
        staticSeen_.see(slot);
        if (batch)
            addItem(*static_[slot].renderer, static_[slot].transform->localToWorldMatrix(), view.position);
    }
    for (std::size_t i = 0; i < dynamicBoxes_.size(); ++i) {
        const CullBox& box = dynamicBoxes_[i];
        // Boxes are refreshed only here, on demand: the first view after a move pays for it and
        // later views reuse the result.
        if (box.stale || (box.editable && dynamic_[i].mesh->version() != dynamic_[i].meshVersion))
            refreshBox(i);
        if (!box.drawable || !frustum.intersects(box.world)) continue;
        dynamicSeen_.see(i);
        if (batch) addItem(*dynamic_[i].renderer, dynamic_[i].transform->localToWorldMatrix(), view.position);
    }
    cullSkinned(view, frustum, batch);
    if (!batch) return;

    // Opaque ones grouped by mesh and material; transparent ones after them, farthest first.
    const auto opaqueEnd =
        std::stable_partition(items_.begin(), items_.end(), [](const Item& i) { return !i.transparent; });
    // The order by pointer means nothing in itself; it only brings equal mesh and material pairs
    // next to each other, which the loop below relies on.
    std::sort(items_.begin(), opaqueEnd, [](const Item& a, const Item& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.materialKey < b.materialKey;
    });
    std::stable_sort(opaqueEnd, items_.end(),
                     [](const Item& a, const Item& b) { return a.distance > b.distance; });

    // Each run of items that fit together becomes one batch. The skinned draws have already added
    // their matrices, so with one of them in a first view, three items of one mesh with keys 1, 1,
    // 2 give a batch at instance 1 with two instances and one at 3 with one.
    std::uint32_t lastKey = 0;
    for (const Item& it : items_) {
        DrawBatch* last = view.batches.empty() ? nullptr : &view.batches.back();
        // Transparent ones carry no key (they are ordered by distance): they join only when equal.
        const bool joins =
            last && last->mesh.get() == it.mesh && last->transparent == it.transparent &&
            (it.transparent ? *last->material == it.renderer->material_ : lastKey == it.materialKey);
        lastKey = it.materialKey;
        if (!joins) {
            view.batches.push_back({it.renderer->mesh_, &it.renderer->material_,
                                    static_cast<std::uint32_t>(frame_.instances.size()), 0, it.transparent});
            last = &view.batches.back();
        }
        // Nothing else is added to instances during this loop, so a batch's matrices stay in one
        // unbroken run from firstInstance.
        frame_.instances.push_back(*it.model);
        ++last->instanceCount;
    }
}

const RenderFrame& RenderSystem::prepare(int width, int height, bool batch) {
    frame_.width = width;
    frame_.height = height;
    frame_.settings = &settings_;
    frame_.views.clear();
    frame_.instances.clear();
    frame_.joints.clear();
    frame_.lights.clear();
    frame_.batchLights.clear();
    frame_.shadow.enabled = false;
    frame_.shadow.casters.clear();
    frame_.shadow.skinnedCasters.clear();
    frame_.particles.clear();
    frame_.ui = nullptr;
    refreshStaticTree();
    poseSkinned();
    // Done before the first view, so that the keys compared within a view come from one table. The
    // new table number makes the keys cached in renderers invalid.
    if (materialKeys_.size() > kMaxMaterialKeys) {
        materialKeys_.clear();
        ++materialTable_;
    }

    std::vector<Camera*> cameras;
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) cameras.push_back(c);
    // Lower depth is drawn first; cameras of equal depth keep the order they were added in.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Every view clears its part of the window, so a camera that fills the window hides the cameras
    // drawn before it: those are not culled or drawn at all (a cut-scene camera over the riding
    // camera costs one view, and the shadows fit the view that is seen).
    for (std::size_t i = cameras.size(); i-- > 1;) {
        const Vec4& r = cameras[i]->rect;
        if (r.x <= 0 && r.y <= 0 && r.x + r.z >= 1 && r.y + r.w >= 1) {
            cameras.erase(cameras.begin(), cameras.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // At least one pixel each way, so that no aspect is worked out from a zero size.
    const Vec2 screen(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    for (Camera* c : cameras) {
        frame_.views.emplace_back();
        cullAndBatch(*c, frame_.views.back(), screen, batch);
    }

    finishSeen();
    // This also zeroes drawCalls, so callers store the backend's count after prepare().
    stats_ = {};
    for (SkinnedEntry& e : skinned_) {
        e.renderer->visible_ = e.seen;
        stats_.visibleSkinned += e.seen ? 1 : 0;
    }
    stats_.skinnedRenderers = static_cast<int>(skinned_.size());
    stats_.renderers = static_cast<int>(dynamic_.size() + static_.size());
    stats_.staticRenderers = static_cast<int>(static_.size());
    stats_.visibleRenderers = static_cast<int>(dynamicSeen_.seenCount() + staticSeen_.seenCount());
    for (const CameraView& v : frame_.views) stats_.batches += static_cast<int>(v.batches.size());
    if (!batch) return frame_;

    gatherLights();
    assignBatchLights();
    // Without a backend, a caller that asks for batches still gets them and their lights, but no
    // particles, UI or shadows.
    if (backend_) {
        for (ParticleSystem* p : particles_)
            if (p->isActiveAndEnabled())
                for (const ParticleSystem::Particle& q : p->particles()) {
                    Color c = q.color;
                    // A particle of alpha 0.8 at age 1 of a lifetime of 4 is drawn with 0.8 * 0.75
                    // = 0.6.
                    c.a *= 1 - q.age / q.lifetime;  // fades out over its life
                    frame_.particles.push_back({p->worldPosition(q), q.size, c, p->worldStreak(q)});
                }
        if (ui_) frame_.ui = &ui_->buildUiDrawList(screen);
        addShadowPass();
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
        // Keeps the message to one per spell without a size; the flag is cleared once the window
        // has one again.
        warnedEmpty_ = true;
        forgetSeen();
        return;
    }
    warnedEmpty_ = false;
    // Headless runs cull for the visible flags and stop there.
    prepare(width, height, backend_ != nullptr);
    if (!backend_) return;
    backend_->draw(frame_);
    if (overlay_) overlay_->drawOverlay(width, height);
    stats_.drawCalls = backend_->drawCalls();
    if (present_) present_();
}

// Draws anew instead of reading what is on screen, because the back buffer's content cannot be
// relied on after a swap. The frame is not presented, but prepare() does update the visible flags
// and stats.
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
    // A shot of the developer overlay's views shows them, as the window does.
    if (overlay_) overlay_->drawOverlay(display->width, display->height);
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

// The boxes, static tree and material keys are plain memory and stay valid, so only the backend
// and the overlay have to forget anything.
void RenderSystem::contextLost() {
    Log::info("graphics context lost; making every GPU resource again");
    if (backend_) backend_->contextLost();
    if (overlay_) overlay_->contextLost();
}
