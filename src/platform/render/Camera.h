#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Frustum.h"

class Scene;

// A view of the scene. Looks along its object's +z axis with +y up; the picture fills `rect` of the
// window (0..1 from the bottom left). Cameras draw in order of `depth`.
class Camera : public Component {
public:
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 1000;
    Vec4 rect{0, 0, 1, 1};  // x, y, width, height
    float depth = 0;
    bool clearToSky = true;  // otherwise clears to `backgroundColor`
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    // The scene's main camera: the first enabled camera tagged "MainCamera", else the first enabled one.
    static Camera* main(const Scene& scene);

    // Width over height of the camera's part of a `screen`-sized window.
    float aspect(const Vec2& screen) const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    Frustum frustum(float aspect) const {
        return Frustum::fromMatrix(projectionMatrix(aspect) * viewMatrix());
    }
    // The camera's frustum for the window as the display has it now.
    Frustum frustum() const;
    // World point to window pixels (x right, y up from the bottom left, z = metres in front).
    Vec3 worldToScreenPoint(const Vec3& world, const Vec2& screen) const;
};
