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
// lines drawn, so that it stays legible over a busy scene. A text too long for its rectangle (a
// translation, mostly) is drawn smaller, down to `minFontSize`. Under a canvas laid out right to
// left its left and right alignments swap.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 32;  // reference units per em
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;  // break lines at the rectangle's width
    // A `text` that is a phrase key shows as its translation in the player's language (a text the
    // code writes is rarely a key, so it shows as written).
    bool translated = true;
    bool fit = true;        // shrink a text that overflows its rectangle
    float minFontSize = 0;  // reference units fitting may shrink to; 0: half of fontSize
    std::string language;   // name or tag; empty: the UI's current language
    float lineSpacing = 1;
    Color outlineColor{0, 0, 0, 0};  // transparent: no outline
    float outlineWidth = 2;          // reference units; at least a screen pixel
    Color backingColor{0, 0, 0, 0};  // transparent: no backing
    float backingPadding = 12;       // reference units around the lines

    void describe(Fields& f) override;
    void draw(UiGeometry& geometry, const UiRect& rect, UiSystem& ui) override;

    void setText(std::string value) { text = std::move(value); }
    // The layout at a given screen scale (pixels per reference unit) in a rectangle `width` wide and
    // as high as the widget's, shaped again only on change. Its size is the font size at that scale,
    // or the canvas's minimum text size if that is larger, less what fitting takes off.
    // `height` (reference units) saves working the widget's out again; below 0 it is.
    const ShapedText& shaped(UiSystem& ui, float scale, float width, float height = -1);
    // What is drawn: the text, or for a translated one its translation.
    const std::string& shownText(UiSystem& ui) const;
    // Whether a layout fits a rectangle (pixels): no line wider, the lines no higher (the last line
    // counts one em, as glyphs rarely reach into their leading).
    static bool fits(const ShapedText& s, float width, float height);
    // Shapes the text as it would be drawn now and puts its glyphs in the atlas, so that its first
    // draw finds everything ready (called while a scene loads, for inactive texts too).
    void warm(UiSystem& ui);

private:
    float minPixels() const;
    ShapedText shaped_;
    std::string shapedText_;  // as shown
    // The last translation: of `translatedFrom_` in `translatedIn_`.
    mutable std::string translatedFrom_, translatedIn_, translation_;
    float shapedHeight_ = -1;
    bool shapedFit_ = false;
    bool shapedRightToLeft_ = false;
    std::string shapedLanguage_;
    int shapedPixels_ = -1;
    float shapedWidth_ = -1;
    float shapedSpacing_ = -1;
    bool shapedWrap_ = false;
};
