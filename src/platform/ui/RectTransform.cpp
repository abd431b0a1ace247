/*
 * Turns a widget's anchors, pivot and size into a rectangle and a matrix to screen pixels by
 * walking up its parents. rect() and localToScreen() get the parent's values from parentSpace(),
 * which calls the same two methods on the parent until a canvas or the screen ends the recursion.
 * Both read the layout through placement(), so mirroring applies to both alike and the stored
 * fields stay unchanged. Rectangles and matrices are worked out afresh on each call.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Fields.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"

#include <cmath>

void RectTransform::describe(Fields& f) {
    f("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot)("anchoredPosition", anchoredPosition)(
        "sizeDelta", sizeDelta)("keepDirection", keepDirection);
}

bool RectTransform::mirrored() const {
    if (!ui_) ui_ = runtime().system<UiSystem>();
    if (!ui_ || !ui_->rightToLeft()) return false;
    // The nearest canvas decides, and on one object the canvas is asked before keepDirection.
    for (const GameObject* o = &gameObject(); o; o = o->parentObject()) {
        if (const Canvas* c = o->getComponent<Canvas>()) return c->mirrorRightToLeft;
        if (const auto* rt = o->getComponent<RectTransform>(); rt && rt->keepDirection) return false;
    }
    return false;
}

RectTransform::Placement RectTransform::placement() const {
    Placement p{anchorMin, anchorMax, pivot, anchoredPosition, localAngle()};
    if (mirrored()) {
        // Reflecting also swaps minimum and maximum, which keeps the span positive: anchors 0 and
        // 0.25 become 0.75 and 1.
        p.anchorMin.x = 1 - anchorMax.x;
        p.anchorMax.x = 1 - anchorMin.x;
        p.pivot.x = 1 - pivot.x;
        p.anchoredPosition.x = -anchoredPosition.x;
        p.angle = -p.angle;
    }
    return p;
}

void RectTransform::parentSpace(glm::mat3* toScreen, UiRect& rect) const {
    // Only the direct parent is looked at; if it has neither a canvas nor a rectangle, the screen
    // is used.
    GameObject* parent = gameObject().parentObject();
    if (parent) {
        if (Canvas* c = parent->getComponent<Canvas>()) {
            if (toScreen) *toScreen = c->canvasToScreen();
            rect = {{0, 0}, c->size()};
            return;
        }
        if (auto* p = parent->getComponent<RectTransform>()) {
            if (toScreen) *toScreen = p->localToScreen();
            rect = p->rect();
            return;
        }
    }
    // A widget outside any canvas lays out against the whole screen in pixels.
    if (toScreen) *toScreen = glm::mat3(1.0f);
    const Display* d = runtime().system<Display>();
    rect = {{0, 0}, d ? d->size() : Vec2(1920, 1080)};
}

UiRect RectTransform::rect() const {
    if (Canvas* c = getComponent<Canvas>()) return {{0, 0}, c->size()};
    UiRect parent;
    parentSpace(nullptr, parent);
    const Placement p = placement();
    // Anchors that coincide leave sizeDelta as the whole size. In a parent 400 wide, anchors 0.25
    // and 0.75 with a sizeDelta of 20 give 220.
    const Vec2 size = parent.size * (p.anchorMax - p.anchorMin) + sizeDelta;
    return {-p.pivot * size, size};
}

glm::mat3 RectTransform::localToScreen() const {
    if (Canvas* c = getComponent<Canvas>()) return c->canvasToScreen();
    glm::mat3 parentToScreen(1.0f);
    UiRect parent;
    parentSpace(&parentToScreen, parent);
    const Placement p = placement();
    // The parent's rectangle is measured from its own pivot, so parent.min has to be added to
    // reach its lower left corner.
    const Vec2 at =
        parent.min + parent.size * (p.anchorMin + (p.anchorMax - p.anchorMin) * p.pivot) + p.anchoredPosition;
    const float a = p.angle * math::kDeg2Rad;
    const Vec3& scale = transform().localScale();
    glm::mat3 local(1.0f);
    local[0] = glm::vec3(std::cos(a) * scale.x, std::sin(a) * scale.x, 0);
    local[1] = glm::vec3(-std::sin(a) * scale.y, std::cos(a) * scale.y, 0);
    local[2] = glm::vec3(at, 1);
    return parentToScreen * local;
}

std::array<Vec2, 4> RectTransform::getWorldCorners() const {
    const glm::mat3 m = localToScreen();
    const UiRect r = rect();
    const Vec2 local[4] = {r.min, {r.min.x, r.max().y}, r.max(), {r.max().x, r.min.y}};
    std::array<Vec2, 4> out;
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = Vec2(m * glm::vec3(local[i], 1));
    return out;
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
    const glm::mat3 m = localToScreen();
    if (std::fabs(glm::determinant(m)) < 1e-12f) return false;  // scaled to nothing
    const Vec2 local = Vec2(glm::inverse(m) * glm::vec3(screen, 1));
    return rect().contains(local);
}

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

void RectTransform::setLocalAngle(float degrees) { transform().setLocalEulerAngles({0, 0, degrees}); }

// Read from where the rotated x axis points, so the result lies within -180 to 180: 270 reads back
// as -90.
float RectTransform::localAngle() const {
    const Vec3 x = transform().localRotation() * Vec3(1, 0, 0);
    return std::atan2(x.y, x.x) * math::kRad2Deg;
}
