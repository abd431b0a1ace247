/*
 * Turns a camera's settings and its object's pose into matrices, a frustum and window positions.
 * Cameras register with RenderSystem while enabled and leave it when disabled. frustum and
 * worldToScreenPoint both go through aspect, viewMatrix and projectionMatrix, so they agree for
 * the same screen size.
 */
#include "platform/render/Camera.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/Display.h"

#include <glm/gtc/matrix_transform.hpp>

void Camera::describe(Fields& f) {
    f("fieldOfView", fieldOfView, Limit::openRange(0, 180))(
        "nearClipPlane", nearClipPlane, Limit::positive())("farClipPlane", farClipPlane, Limit::positive())(
        "rect", rect)("depth", depth)("clearToSky", clearToSky)("backgroundColor", backgroundColor);
}

void Camera::onEnable() {
    if (auto* r = runtime().system<RenderSystem>()) r->add(this);
}

void Camera::onDisable() {
    if (auto* r = runtime().system<RenderSystem>()) r->remove(this);
}

Camera* Camera::main(const Scene& scene) {
    Camera* first = nullptr;
    for (Camera* c : scene.findObjectsOfType<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::aspect(const Vec2& screen) const {
    const float w = screen.x * rect.z, h = screen.y * rect.w;
    // A rectangle without area, such as that of a window with no height, gives 1 instead of a
    // division by zero.
    return h > 0 && w > 0 ? w / h : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    // Our objects look along +z with +x to their right; GL's view space looks along -z, so z flips.
    const Transform& t = transform();
    const Mat4 pose = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    // The flip is applied after the inverse pose, so a point 5 m ahead of the object ends at z =
    // -5.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix(float aspectRatio) const {
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f) * math::kDeg2Rad;
    const float nearPlane = std::max(nearClipPlane, 1e-3f);
    // Keeps far beyond near, as equal planes would divide by zero in the projection.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspective(fov, aspectRatio > 0 ? aspectRatio : 1.0f, nearPlane, farPlane);
}

Frustum Camera::frustum() const {
    Vec2 screen(1920, 1080);
    if (auto* d = runtime().system<Display>()) screen = d->size();
    return frustum(aspect(screen));
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, const Vec2& screen) const {
    const Vec4 view = viewMatrix() * Vec4(world, 1);
    const Vec4 clip = projectionMatrix(aspect(screen)) * view;
    if (clip.w == 0) return {0, 0, 0};
    const Vec3 ndc = Vec3(clip) / clip.w;
    // ndc -1..1 becomes 0..1 and then the rect's share of the window: ndc.x 0 with rect.x 0.5 and
    // width 0.5 lands at 0.75 of the screen.
    const float x = (rect.x + (ndc.x * 0.5f + 0.5f) * rect.z) * screen.x;
    const float y = (rect.y + (ndc.y * 0.5f + 0.5f) * rect.w) * screen.y;
    return {x, y, -view.z};
}
