#pragma once

#include "platform/ui/Graphic.h"

#include <memory>
#include <string>
#include <vector>

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

inline const std::vector<std::string>& enumNames(ImageType) {
    static const std::vector<std::string> names{"Simple", "Sliced", "Filled"};
    return names;
}
inline const std::vector<std::string>& enumNames(FillMethod) {
    static const std::vector<std::string> names{"Horizontal", "Vertical", "Radial90", "Radial180",
                                                "Radial360"};
    return names;
}

// A sprite (or plain colour) in the widget's rectangle: stretched whole, sliced in nine (corners kept,
// edges and centre stretched: rounded panels and pills), or filled only in part, from one edge
// (horizontal, vertical) or swept around a point (radial).
class Image : public Graphic {
public:
    std::string sprite;                       // sprite name (see UiSprites); empty: plain colour
    ImageType imageType = ImageType::Simple;  // "type" names the component in scene data
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: corner 0 bottom left, 1 top
    // left, 2 top right, 3 bottom right. Radial180: 0 bottom, 1 left, 2 top, 3 right. Radial360: 0
    // bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1;  // 0..1
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Sliced: where the sprite is cut (pixels: left, bottom, right, top); zero uses the sprite's own.
    Vec4 sliceBorder{0, 0, 0, 0};
    // Sliced: sprite pixels per reference unit; a smaller value draws bigger corners.
    float pixelsPerUnit = 1;
    // A sprite that points a way in the layout (a back or forward chevron): drawn flipped left to
    // right where the layout is mirrored.
    bool flipWhenMirrored = false;

    void describe(Fields& f) override;
    void draw(UiGeometry& geometry, const UiRect& rect, UiSystem& ui) override;

    void setFillAmount(float amount) { fillAmount = math::clamp01(amount); }
    void setSprite(std::string name);
    // The image drawn (placeholder for a missing one); null for plain colour.
    const UiImage* image(UiSystem& ui);

private:
    void drawRadial(UiGeometry& geometry, const UiRect& rect, const UiImage* image, const Color& color) const;
    std::shared_ptr<const UiImage> image_;
    std::string loaded_;
};
