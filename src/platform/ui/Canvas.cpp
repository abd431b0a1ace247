/*
 * Maps a canvas in reference units onto the display's safe area. screenRect() gives that area in
 * pixels, scaleFactor() fits the reference resolution into it, and size() and canvasToScreen()
 * build on both. Results are worked out afresh at each call, so a resized window needs no notice.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Fields.h"

#include "platform/core/Runtime.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"

#include <algorithm>

void Canvas::describe(Fields& f) {
    f("referenceResolution", referenceResolution, Limit::positive())("sortingOrder", sortingOrder)(
        "minTextPixels", minTextPixels, Limit::nonNegative())("mirrorRightToLeft", mirrorRightToLeft);
}

void Canvas::onEnable() {
    if (UiSystem* ui = runtime().system<UiSystem>()) ui->addCanvas(*this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = runtime().system<UiSystem>()) ui->removeCanvas(*this);
}

UiRect Canvas::screenRect() const {
    const Display* d = runtime().system<Display>();
    if (!d) return {{0, 0}, referenceResolution};
    const float w = static_cast<float>(std::max(0, d->width));
    const float h = static_cast<float>(std::max(0, d->height));
    const auto& s = d->safeArea;
    // Each second inset is limited to what the first leaves, so the size cannot go negative: with
    // w = 100, left 70 and right 50 become 70 and 30.
    const float left = std::clamp(s.left, 0.0f, w), right = std::clamp(s.right, 0.0f, w - left);
    const float bottom = std::clamp(s.bottom, 0.0f, h), top = std::clamp(s.top, 0.0f, h - bottom);
    return {{left, bottom}, {w - left - right, h - top - bottom}};
}

float Canvas::scaleFactor() const {
    const UiRect r = screenRect();
    const float rw = std::max(1.0f, referenceResolution.x), rh = std::max(1.0f, referenceResolution.y);
    // The smaller ratio wins: 2400 × 1080 against 1920 × 1080 gives min(1.25, 1) = 1, and size()
    // is 2400 wide.
    const float scale = std::min(r.size.x / rw, r.size.y / rh);
    // A zero-size window lays out at a tiny scale rather than dividing by zero.
    return std::max(scale, 1e-4f);
}

Vec2 Canvas::size() const { return screenRect().size / scaleFactor(); }

glm::mat3 Canvas::canvasToScreen() const {
    const UiRect r = screenRect();
    const float s = scaleFactor();
    glm::mat3 m(1.0f);
    m[0][0] = s;
    m[1][1] = s;
    // glm indexes columns first, so column 2 holds the translation.
    m[2][0] = r.min.x;
    m[2][1] = r.min.y;
    return m;
}
