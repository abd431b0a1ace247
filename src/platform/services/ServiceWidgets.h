#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

#include <string>

class GameObject;
class Image;
class Scene;

// Building blocks for the widgets the desktop services draw themselves (house ads, the purchase
// confirmation). Sizes and positions in the canvas's reference units.
namespace service_widgets {

struct Place {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
};

// The whole parent.
Place fill();
// A band across the top of the parent, `from` reference units below its top edge.
Place topBand(float from, float height, float inset);

GameObject* widget(Scene& scene, GameObject& parent, const char* name, const Place& place);
// `blocks`: takes the pointer, so nothing of the game below can be pressed through it.
Image* image(GameObject& o, const Color& color, const char* sprite, bool blocks, float pixelsPerUnit = 1);
Text* text(GameObject& o, int fontSize, const Color& color, TextAnchor alignment = TextAnchor::MiddleCenter);

// Change only what differs, so that unchanged widgets are not laid out again.
void setText(const Ref<Text>& t, const std::string& value);
void setActive(const Ref<GameObject>& o, bool active);

}  // namespace service_widgets
