/*
 * Turns shapes given in world space into 2D lines, dots and text for ImGui. begin() hands out a
 * canvas only while the overlay runs its hooks with world views on, and fixes the main camera's
 * matrix and the screen size for it. The drawing calls project at once and store screen positions;
 * nothing appears until submit() passes the stored shapes on. There is no depth test, so shapes
 * show through walls.
 */
#include "platform/overlay/WorldCanvas.h"

#include "platform/core/Runtime.h"
#include "platform/overlay/DeveloperOverlay.h"
#include "platform/render/Camera.h"

#include <imgui.h>

#include <array>

namespace {

// Distance of a clip-space point in front of GL's near plane (z = -w); negative behind it.
float nearSide(const Vec4& clip) { return clip.z + clip.w; }

ImU32 packed(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

}  // namespace

WorldCanvas::WorldCanvas(const Mat4& viewProjection, const Vec3& eye, const Vec2& screen, const Vec4& rect)
    : viewProjection_(viewProjection), eye_(eye), screen_(screen), rect_(rect) {}

WorldCanvas WorldCanvas::forCamera(const Camera& camera, const Vec2& screen) {
    const Mat4 vp = camera.projectionMatrix(camera.aspect(screen)) * camera.viewMatrix();
    return WorldCanvas(vp, camera.transform().position(), screen, camera.rect);
}

std::optional<WorldCanvas> WorldCanvas::begin(Runtime& runtime) {
    const DeveloperOverlay* overlay = runtime.system<DeveloperOverlay>();
    // Checked before ImGui is touched: while the hooks run there is a context with an open frame,
    // so DisplaySize is current.
    if (!overlay || !overlay->drawingWorldViews()) return std::nullopt;
    const Camera* camera = Camera::main(runtime.scene());
    if (!camera) return std::nullopt;
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    return forCamera(*camera, Vec2(size.x, size.y));
}

// Maps clip space to the camera's part of the screen. The rect is in fractions counted from the
// bottom, while ImGui counts from the top, hence the flip of y. With rect (0.5, 0, 0.5, 1) on 800
// by 600, the view's centre lands at x = (0.5 + 0.25) * 800 = 600 and y = 300.
std::optional<Vec2> WorldCanvas::toScreen(const Vec4& clip) const {
    if (clip.w <= 0) return std::nullopt;
    const float nx = clip.x / clip.w, ny = clip.y / clip.w;
    const float x = (rect_.x + (nx * 0.5f + 0.5f) * rect_.z) * screen_.x;
    const float y = (1.0f - (rect_.y + (ny * 0.5f + 0.5f) * rect_.w)) * screen_.y;
    return Vec2(x, y);
}

void WorldCanvas::line(const Vec3& a, const Vec3& b, const Color& color, float width) {
    Vec4 ca = viewProjection_ * Vec4(a, 1), cb = viewProjection_ * Vec4(b, 1);
    // These distances change linearly along the segment in clip space, so the cut has to come
    // before the division by w. With da = -1 and db = 3 the crossing is at -1 / -4, a quarter of
    // the way from a to b.
    const float da = nearSide(ca), db = nearSide(cb);
    if (da < 0 && db < 0) return;
    // Cut the part behind the near plane, where the projection would fold it across the screen.
    if (da < 0) ca = ca + (cb - ca) * (da / (da - db));
    if (db < 0) cb = cb + (ca - cb) * (db / (db - da));
    const auto sa = toScreen(ca), sb = toScreen(cb);
    if (sa && sb) lines_.push_back({*sa, *sb, color, width});
}

void WorldCanvas::point(const Vec3& at, const Color& color, float radius) {
    const Vec4 clip = viewProjection_ * Vec4(at, 1);
    // Unlike lines, which are cut at the near plane alone, a point beyond the far plane is dropped
    // as well. Points off to the side are kept, since the screen edge hides them.
    if (nearSide(clip) < 0 || clip.z > clip.w) return;
    if (const auto s = toScreen(clip)) points_.push_back({*s, color, radius});
}

void WorldCanvas::label(const Vec3& at, const Color& color, std::string text) {
    const Vec4 clip = viewProjection_ * Vec4(at, 1);
    if (nearSide(clip) < 0 || clip.z > clip.w) return;
    if (const auto s = toScreen(clip)) labels_.push_back({*s, color, std::move(text)});
}

// The box is centred on `centre` in the local space of toWorld, and size is its full extent.
void WorldCanvas::wireBox(const Mat4& toWorld, const Vec3& centre, const Vec3& size, const Color& color,
                          float width) {
    std::array<Vec3, 8> corner;
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks a side on one axis: 5, binary 101, is +x, -y, +z. The edge loop
        // below starts only from the corner whose bit is clear, so each of the 12 edges is drawn
        // once.
        const Vec3 sign((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        corner[static_cast<std::size_t>(i)] = Vec3(toWorld * Vec4(centre + sign * size, 1));
    }
    // Corners differing in one bit share an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                line(corner[static_cast<std::size_t>(i)], corner[static_cast<std::size_t>(i | bit)], color,
                     width);
}

// The circle lies flat, at the height of its centre.
void WorldCanvas::wireCircle(const Vec3& centre, float radius, const Color& color, float width,
                             int segments) {
    if (segments < 3) segments = 3;
    Vec3 previous = centre + Vec3(radius, 0, 0);
    // Runs up to and including `segments`, where the angle is a full turn, so the last line closes
    // the ring.
    for (int i = 1; i <= segments; ++i) {
        const float angle = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * math::kPi;
        const Vec3 next = centre + Vec3(std::cos(angle) * radius, 0, std::sin(angle) * radius);
        line(previous, next, color, width);
        previous = next;
    }
}

// Stored shapes are kept, so a second call in the same frame would draw them twice.
void WorldCanvas::submit() const {
    if (!ImGui::GetCurrentContext()) return;
    // The foreground list: with this ImGui and its OpenGL back end, lists drawn under the windows
    // (the background list, a screen-sized window) do not reach the screen.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    for (const Line& l : lines_)
        list->AddLine(ImVec2(l.a.x, l.a.y), ImVec2(l.b.x, l.b.y), packed(l.color), l.width);
    // Dots are added after lines and text after both, so labels stay readable on top.
    for (const Point& p : points_) list->AddCircleFilled(ImVec2(p.at.x, p.at.y), p.radius, packed(p.color));
    for (const Label& t : labels_) list->AddText(ImVec2(t.at.x, t.at.y), packed(t.color), t.text.c_str());
}
