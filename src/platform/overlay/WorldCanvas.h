#pragma once

#include "platform/core/Math.h"

#include <optional>
#include <string>
#include <vector>

class Camera;
class Runtime;

// World-space lines, points and labels drawn over the frame as a camera sees them, for developer
// views. Game code draws from a behaviour's overlay hook:
//   if (auto canvas = WorldCanvas::begin(runtime())) { canvas->line(a, b, colour); canvas->submit(); }
// Lines are clipped at the camera's near plane; what lies behind the camera is dropped.
class WorldCanvas {
public:
    // Screen positions in points, x right and y down from the top left (the overlay's convention).
    struct Line {
        Vec2 a, b;
        Color color;
        float width;
    };
    struct Point {
        Vec2 at;
        Color color;
        float radius;
    };
    struct Label {
        Vec2 at;
        Color color;
        std::string text;
    };

    // A canvas over a `screen` of that many points, seen through a GL clip-space view-projection
    // from `eye`, into the viewport `rect` (0..1 from the bottom left, as a camera's rect).
    WorldCanvas(const Mat4& viewProjection, const Vec3& eye, const Vec2& screen,
                const Vec4& rect = {0, 0, 1, 1});
    static WorldCanvas forCamera(const Camera& camera, const Vec2& screen);
    // A canvas for the main camera, while the developer overlay draws its frame with world views shown
    // (F4); nothing otherwise (no overlay, views off, no camera).
    static std::optional<WorldCanvas> begin(Runtime& runtime);

    void line(const Vec3& a, const Vec3& b, const Color& color, float width = 2.0f);
    void point(const Vec3& at, const Color& color, float radius = 4.0f);
    void label(const Vec3& at, const Color& color, std::string text);
    // The twelve edges of a box of full `size` around `centre`, both in the frame of `toWorld`.
    void wireBox(const Mat4& toWorld, const Vec3& centre, const Vec3& size, const Color& color,
                 float width = 1.5f);
    // A horizontal ring (metres).
    void wireCircle(const Vec3& centre, float radius, const Color& color, float width = 1.5f,
                    int segments = 16);

    // Where the camera is, so views can leave out what is too far to matter.
    const Vec3& eye() const { return eye_; }

    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Point>& points() const { return points_; }
    const std::vector<Label>& labels() const { return labels_; }

    // Hands everything drawn to the overlay; only inside the overlay's frame.
    void submit() const;

private:
    std::optional<Vec2> toScreen(const Vec4& clip) const;

    Mat4 viewProjection_;
    Vec3 eye_;
    Vec2 screen_;
    Vec4 rect_;
    std::vector<Line> lines_;
    std::vector<Point> points_;
    std::vector<Label> labels_;
};
