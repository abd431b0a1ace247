#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextShaper.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSprites.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Canvas;
class Graphic;
class GameObject;
class RectTransform;
class Runtime;
class Text;
struct PointerInput;

// The UI: hands this frame's finger events to the widgets under them and builds the draw list of
// every enabled canvas (by sorting order, then the order they were enabled in) for the renderer.
class UiSystem : public RuntimeSystem, public UiDrawSource {
public:
    explicit UiSystem(Runtime& runtime);
    ~UiSystem() override;

    // Dispatches the input system's finger events of this frame (runs after the window's events).
    void beginFrame() override;
    void sceneUnloading() override;
    // Warms the scene's texts when frames are drawn (see warmTexts).
    void sceneLoaded() override;
    const UiDrawList& buildUiDrawList(const Vec2& screenSize) override;
    const UiDrawList& drawList() const { return list_; }

    // Sends finger events to widgets; the frame's events from the input system go through here.
    void dispatch(const std::vector<PointerInput>& events);
    // The topmost widget that takes pointers at a screen point (pixels, y up); null if none.
    Graphic* raycast(Vec2 screen) const;
    // The object a finger holds, or null.
    GameObject* pressedBy(int fingerId) const;

    // The language texts without their own are shaped in (name or tag).
    const std::string& language() const { return language_; }
    void setLanguage(std::string nameOrTag);
    // Whether that language is written right to left (mirrored canvases then lay out mirrored).
    bool rightToLeft() const { return rightToLeft_; }
    // A phrase key in the phrase table's current language; a text that is no phrase key (a number, a
    // name) or no phrase table: the text itself.
    std::string translate(const std::string& key) const;

    // Canvases announce themselves while enabled.
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

    // Loads the fonts, shapes every text of the scene (inactive ones too) and rasterises their
    // glyphs, so that the first frames do not stall on text. Returns the texts warmed.
    int warmTexts();

    FontLibrary& fonts() { return fonts_; }
    TextShaper& shaper() { return shaper_; }
    GlyphAtlas& atlas() { return atlas_; }
    UiSprites& sprites() { return sprites_; }
    // Screen pixels per reference unit for a text's canvas.
    float textScaleFor(const Text& text) const;

private:
    struct Finger {
        Ref<GameObject> pressed;
        Ref<RectTransform> area;
        Vec2 pressPosition{0, 0};
        Vec2 last{0, 0};
        bool inside = true;
        bool dragging = false;
    };
    std::vector<Graphic*> graphicsInDrawOrder() const;
    void send(GameObject& target, PointerEventType type, const PointerEventData& data);
    PointerEventData eventData(int finger, const Finger& f, Vec2 position) const;
    void releaseLost();
    void build(const Vec2& screenSize);

    Runtime& runtime_;
    FontLibrary fonts_;
    TextShaper shaper_;
    GlyphAtlas atlas_;
    UiSprites sprites_;
    std::string language_ = "English";
    bool rightToLeft_ = false;
    std::map<int, Finger> fingers_;
    std::vector<Ref<Canvas>> canvases_;  // in the order they were enabled
    UiDrawList list_;
};
