/*
 * Creates child objects under a parent and adds the UI components that give them their look. A
 * Place carries anchors, pivot, position and size from the layout helpers, or straight from the
 * caller, to widget().
 */
#include "platform/services/ServiceWidgets.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace service_widgets {

Place fill() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
Place topBand(float from, float height, float inset) {
    // Anchored to both top corners, so the width is the parent's plus size.x: an inset of 40 in a
    // parent 1040 wide gives 1040 - 80 = 960.
    return {{0, 1}, {1, 1}, {0.5f, 1}, {0, -from}, {-2 * inset, height}};
}

GameObject* widget(Scene& scene, GameObject& parent, const char* name, const Place& place) {
    GameObject* o = scene.createObject(name, &parent.transform());
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = place.anchorMin;
    rt->anchorMax = place.anchorMax;
    rt->pivot = place.pivot;
    rt->anchoredPosition = place.position;
    rt->sizeDelta = place.size;
    return o;
}

Image* image(GameObject& o, const Color& color, const char* sprite, bool blocks, float pixelsPerUnit) {
    auto* img = o.addComponent<Image>();
    img->color = color;
    img->raycastTarget = blocks;
    // Without a sprite the image keeps the component's own type, and pixelsPerUnit is not used.
    if (sprite) {
        img->sprite = sprite;
        img->imageType = ImageType::Sliced;
        img->pixelsPerUnit = pixelsPerUnit;
    }
    return img;
}

Text* text(GameObject& o, int fontSize, const Color& color, TextAnchor alignment) {
    auto* t = o.addComponent<Text>();
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    // Texts let the pointer through, so a caption does not take the press meant for its button.
    t->raycastTarget = false;
    return t;
}

void setText(const Ref<Text>& t, const std::string& value) {
    if (Text* p = t.get(); p && p->text != value) p->text = value;
}

void setActive(const Ref<GameObject>& o, bool active) {
    if (GameObject* p = o.get(); p && p->activeSelf() != active) p->setActive(active);
}

}  // namespace service_widgets
