/*
 * Draws a sprite into the widget's rectangle. draw() fetches the sprite, shrinks the rectangle if
 * the aspect is to be kept, then branches on the image type: sliced, a full quad, or a partial
 * fill, which is either a cut quad or a fan built by drawRadial(). The loaded sprite is cached
 * beside its name.
 */
#include "platform/ui/Image.h"

#include "platform/ui/RectTransform.h"

#include "platform/core/Fields.h"

#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

void Image::describe(Fields& f) {
    Graphic::describe(f);
    f("sprite", sprite)("imageType", imageType)("fillMethod", fillMethod)("fillOrigin", fillOrigin)(
        "fillAmount", fillAmount, Limit::range(0, 1))("fillClockwise", fillClockwise)(
        "preserveAspect", preserveAspect)("sliceBorder", sliceBorder)(
        "pixelsPerUnit", pixelsPerUnit, Limit::positive())("flipWhenMirrored", flipWhenMirrored);
}

// Changes just the name; image() loads the sprite at the next draw.
void Image::setSprite(std::string name) { sprite = std::move(name); }

const UiImage* Image::image(UiSystem& ui) {
    if (sprite.empty()) return nullptr;
    // A changed name fetches again, and so does each draw for as long as no image is held.
    if (!image_ || loaded_ != sprite) {
        image_ = ui.sprites().get(sprite);
        loaded_ = sprite;
    }
    return image_.get();
}

void Image::draw(UiGeometry& geometry, const UiRect& full, UiSystem& ui) {
    const UiImage* img = image(ui);
    const Color c = drawColor();
    UiRect r = full;
    if (preserveAspect && img && img->width > 0 && img->height > 0 && r.size.x > 0 && r.size.y > 0) {
        // Shortens the side that is too long: a square sprite in a 200 × 100 rectangle gets 100 ×
        // 100, centred.
        const float aspect = static_cast<float>(img->width) / static_cast<float>(img->height);
        Vec2 s = r.size;
        if (s.x / s.y > aspect)
            s.x = s.y * aspect;
        else
            s.y = s.x / aspect;
        r = {r.center() - s * 0.5f, s};
    }
    if (imageType == ImageType::Sliced && img) {
        // One side above 0 is enough for the widget's border to replace all four of the sprite's
        // own.
        const Vec4 cut = glm::any(glm::greaterThan(sliceBorder, Vec4(0))) ? sliceBorder : img->border;
        geometry.addSliced(*img, r, cut, cut / std::max(pixelsPerUnit, 1e-3f), c);
        return;
    }
    if (imageType != ImageType::Filled) {
        const RectTransform* rt = rectTransform();
        const bool flip = flipWhenMirrored && rt && rt->mirrored();
        // Swapping u at the two ends mirrors the sprite while the quad stays in place.
        geometry.addQuad(img, r, {flip ? 1.0f : 0.0f, 0}, {flip ? 0.0f : 1.0f, 1}, c);
        return;
    }
    const float amount = math::clamp01(fillAmount);
    if (amount <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        UiRect part = r;
        Vec2 uvMin{0, 0}, uvMax{1, 1};
        part.size[axis] *= amount;
        // A bar that fills from the left fills from the right in a mirrored layout.
        const RectTransform* rt = rectTransform();
        // The two conditions cancel out: origin 1 in a mirrored layout fills from the left again.
        // Vertical fills ignore mirroring.
        const bool fromFar = (fillOrigin == 1) != (axis == 0 && rt && rt->mirrored());
        if (fromFar) part.min[axis] = r.max()[axis] - part.size[axis];
        // uv: u left to right, v top to bottom; widget y runs up.
        if (axis == 0) {
            // The sprite is uncovered, not squeezed: an amount of 0.25 from the far side shows u
            // from 0.75 to 1.
            if (fromFar)
                uvMin.x = 1 - amount;
            else
                uvMax.x = amount;
        } else {
            // v runs downwards, so a fill from the top shows v from 0 to amount.
            if (fromFar)
                uvMax.y = amount;
            else
                uvMin.y = 1 - amount;
        }
        geometry.addQuad(img, part, uvMin, uvMax, c);
        return;
    }
    drawRadial(geometry, r, img, c);
}

// Builds a fan from the centre and edge points ordered by the angle travelled. draw() has already
// returned for an amount of 0.
void Image::drawRadial(UiGeometry& geometry, const UiRect& r, const UiImage* img, const Color& color) const {
    // Sweep from a start direction around a centre; the swept wedge is cut to the rectangle by
    // casting rays to its edges, with the corners inside the sweep added so edges stay straight.
    Vec2 centre = r.center();
    float start = 0, range = 360;  // degrees, counter-clockwise from +x
    const Vec2 lo = r.min, hi = r.max();
    // The second modulo brings negative origins into 0..3 as well: -1 becomes 3.
    const int o = ((fillOrigin % 4) + 4) % 4;
    if (fillMethod == FillMethod::Radial360) {
        // Origins 0 to 3 start at the bottom, right, top and left.
        const float starts[4] = {270, 0, 90, 180};
        start = starts[o];
    } else if (fillMethod == FillMethod::Radial180) {
        range = 180;
        const Vec2 centres[4] = {{centre.x, lo.y}, {lo.x, centre.y}, {centre.x, hi.y}, {hi.x, centre.y}};
        // Clockwise sweeps start at the left of the origin edge as seen from inside.
        const float startsCw[4] = {180, 90, 0, 270};
        centre = centres[o];
        // Counter-clockwise starts at the other end of the same half circle: from the bottom edge,
        // clockwise runs from 180 to 0, counter-clockwise from 0 to 180.
        start = fillClockwise ? startsCw[o] : startsCw[o] - 180;
    } else {
        range = 90;
        const Vec2 corners[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
        const float startsCw[4] = {90, 0, 270, 180};
        centre = corners[o];
        start = fillClockwise ? startsCw[o] : startsCw[o] - 90;
    }
    const float sweep = range * math::clamp01(fillAmount);
    const float dir = fillClockwise ? -1.0f : 1.0f;
    const float from = start;
    // Finds where a ray from the centre leaves the rectangle, the nearer of its hits on the two
    // axes. An axis the ray hardly moves along is skipped, as dividing by it would blow up.
    const auto rayToEdge = [&](float degrees) {
        const float a = degrees * math::kDeg2Rad;
        const Vec2 d{std::cos(a), std::sin(a)};
        float t = 1e30f;
        for (int k = 0; k < 2; ++k) {
            if (std::fabs(d[k]) < 1e-6f) continue;
            const float bound = d[k] > 0 ? hi[k] : lo[k];
            t = std::min(t, std::max(0.0f, (bound - centre[k]) / d[k]));
        }
        return centre + d * t;
    };
    std::vector<float> angles{0};
    const Vec2 corners[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
    for (const Vec2& corner : corners) {
        const Vec2 v = corner - centre;
        // In a 90 degree fill the centre is itself a corner and has no direction.
        if (glm::length(v) < 1e-5f) continue;
        // Adding 720 below keeps the fmod argument positive: a corner at 45 with a clockwise start
        // at 270 gives 225 + 720 = 945, so 225 travelled.
        float a = std::atan2(v.y, v.x) * math::kRad2Deg;
        // Angle travelled from `from` in the sweep's direction, 0..360.
        float travelled = std::fmod((a - from) * dir + 720.0f, 360.0f);
        if (travelled > 0 && travelled < sweep) angles.push_back(travelled);
    }
    angles.push_back(sweep);
    // The fan needs its points in sweep order, but the corners were added in a fixed one.
    std::sort(angles.begin(), angles.end());
    std::vector<Vec2> points{centre};
    for (float t : angles) points.push_back(rayToEdge(from + dir * t));
    std::vector<Vec2> uvs;
    for (const Vec2& p : points) {
        // Taking uv from the place in the rectangle keeps the sprite still while the wedge opens;
        // the lower bound avoids dividing by a zero size.
        const Vec2 f = (p - lo) / glm::max(r.size, Vec2(1e-6f));
        uvs.push_back({f.x, 1 - f.y});
    }
    geometry.addFan(img, points.data(), uvs.data(), points.size(), color);
}
