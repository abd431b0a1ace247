#pragma once

#include "platform/text/ShapedText.h"
#include "platform/ui/Graphic.h"

#include <string>
#include <vector>

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

inline const std::vector<std::string>& enumNames(TextAnchor) {
    static const std::vector<std::string> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                "LowerLeft",  "LowerCenter",  "LowerRight"};
    return names;
}

// A line or block of shaped text in the widget's rectangle, never smaller than its canvas's
// `minTextPixels`, optionally ringed by an outline and laid on a rounded backing that fits the
// lines drawn, so that it stays legible over a busy scene.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 32;  // reference units per em
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;      // break lines at the rectangle's width
    std::string language;  // name or tag; empty: the UI's current language
    float lineSpacing = 1;
    Color outlineColor{0, 0, 0, 0};  // transparent: no outline
    float outlineWidth = 2;          // reference units; at least a screen pixel
    Color backingColor{0, 0, 0, 0};  // transparent: no backing
    float backingPadding = 12;       // reference units around the lines

    void describe(Fields& f) override;
    void draw(UiGeometry& geometry, const UiRect& rect, UiSystem& ui) override;

    void setText(std::string value) { text = std::move(value); }
    // The layout at a given screen scale (pixels per reference unit), shaped again only on change.
    // Its size is the font size at that scale, or the canvas's minimum text size if that is larger.
    const ShapedText& shaped(UiSystem& ui, float scale, float width);
    // Shapes the text as it would be drawn now and puts its glyphs in the atlas, so that its first
    // draw finds everything ready (called while a scene loads, for inactive texts too).
    void warm(UiSystem& ui);

private:
    float minPixels() const;
    ShapedText shaped_;
    std::string shapedText_;
    std::string shapedLanguage_;
    int shapedPixels_ = -1;
    float shapedWidth_ = -1;
    float shapedSpacing_ = -1;
    bool shapedWrap_ = false;
};
