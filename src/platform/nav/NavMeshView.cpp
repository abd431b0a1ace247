/*
 * Draws the walking surface's triangle outlines into the scene through a WorldCanvas. Each overlay
 * hook asks the NavigationSystem for its cached triangulation, drops triangles far from the eye,
 * and submits the remaining edges in one go.
 */
#include "platform/nav/NavMeshView.h"

#include "platform/core/Runtime.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/overlay/WorldCanvas.h"

#include <glm/geometric.hpp>

void NavMeshView::onOverlay() {
    NavigationSystem* nav = runtime().system<NavigationSystem>();
    if (!nav || !nav->mesh()) return;
    std::optional<WorldCanvas> canvas = WorldCanvas::begin(runtime());
    if (!canvas) return;
    // Asked for only once a canvas exists, so the triangulation is not built for a view that is
    // hidden.
    const NavTriangulation& t = nav->triangulation();
    const Color walk{0.1f, 0.9f, 1.0f, 0.55f}, crossing{1.0f, 1.0f, 1.0f, 0.7f};
    // A little above the surface, so the lines are not hidden in it.
    const Vec3 lift(0, 0.05f, 0);
    for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
        const Vec3 a = t.vertices[t.indices[i]], b = t.vertices[t.indices[i + 1]],
                   c = t.vertices[t.indices[i + 2]];
        if (glm::distance(canvas->eye(), (a + b + c) / 3.0f) > kViewDistance) continue;
        // There is one area per three indices: the triangle starting at index 6 has areas[2].
        const Color& color = t.areas[i / 3] == 2 ? crossing : walk;
        canvas->line(a + lift, b + lift, color, 1.0f);
        canvas->line(b + lift, c + lift, color, 1.0f);
        canvas->line(c + lift, a + lift, color, 1.0f);
    }
    canvas->submit();
}
