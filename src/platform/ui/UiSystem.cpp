/*
 * Routes finger events to widgets and builds the draw list, both from one ordered walk over the
 * canvases, so the graphic drawn last is the first to be hit. A Down event gives the finger to the
 * nearest object with a handler, at or above the hit graphic. Later events of that finger go to
 * the same object, whatever lies under them, until it is released, lost or slides off. Handlers
 * run in the middle of dispatch and may change the scene, so held objects are kept as references
 * and checked again.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/PhraseTable.h"
#include "platform/text/Language.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/Display.h"

#include <algorithm>

UiSystem::UiSystem(Runtime& runtime)
    : runtime_(runtime), shaper_(fonts_), sprites_(runtime.assets().root()) {}

UiSystem::~UiSystem() = default;

void UiSystem::beginFrame() {
    // Without an input system no events come, but widgets hidden while held must still let go.
    if (const InputSystem* input = runtime_.system<InputSystem>())
        dispatch(input->pointerEvents());
    else
        releaseLost();
}

// Drops the held fingers without an exit or up event, so no pointer handler is called from here.
void UiSystem::sceneUnloading() { fingers_.clear(); }

void UiSystem::sceneLoaded() {
    // Headless runs never draw the canvas, so they skip the cost.
    const RenderSystem* render = runtime_.system<RenderSystem>();
    if (render && render->hasBackend()) warmTexts();
}

int UiSystem::warmTexts() {
    int warmed = 0;
    for (Text* text : runtime_.scene().findObjectsOfType<Text>(true)) {
        text->warm(*this);
        ++warmed;
    }
    return warmed;
}

void UiSystem::addCanvas(Canvas& canvas) {
    // Removing first keeps a canvas from being listed twice and moves one that is added again to
    // the end of the order.
    removeCanvas(canvas);
    canvases_.push_back(Ref<Canvas>::of(&canvas));
}

void UiSystem::removeCanvas(Canvas& canvas) {
    // References whose canvas is gone are swept out on the same pass.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&canvas](const Ref<Canvas>& r) { return !r || r.get() == &canvas; }),
                    canvases_.end());
}

std::vector<Graphic*> UiSystem::graphicsInDrawOrder() const {
    std::vector<Canvas*> roots;
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        if (!c || !c->isActiveAndEnabled() || c->gameObject().isMarkedForDestroy()) continue;
        GameObject* parent = c->gameObject().parentObject();
        // The walk of the ancestor already reaches this canvas's graphics, so as a root it would
        // list them twice. Its own sortingOrder has no effect here.
        if (parent && parent->getComponentInParent<Canvas>()) continue;  // drawn with its parent canvas
        roots.push_back(c);
    }
    // Stable, so equal orders keep the order of enabling: A, B, C with orders 1, 0, 1 come out as
    // B, A, C.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<Graphic*> out;
    // A parent comes before its children, so children are drawn over it. An inactive object cuts
    // off its whole subtree, while a disabled graphic leaves out only itself. The lambda is handed
    // to itself because it cannot name itself to recurse.
    const auto visit = [&out](auto& self, GameObject& object) -> void {
        if (!object.activeInHierarchy() || object.isMarkedForDestroy()) return;
        for (Graphic* g : object.getComponents<Graphic>())
            if (g->enabled()) out.push_back(g);
        for (Transform* child : object.transform().children()) self(self, child->gameObject());
    };
    for (Canvas* c : roots) visit(visit, c->gameObject());
    return out;
}

Graphic* UiSystem::raycast(Vec2 screen) const {
    const Display* display = runtime_.system<Display>();
    // A display without area has nothing to hit. With no display system at all the search goes on.
    if (display && (display->width <= 0 || display->height <= 0)) return nullptr;
    const std::vector<Graphic*> graphics = graphicsInDrawOrder();
    // Backwards through the draw order, so the topmost match wins. Graphics with raycastTarget off
    // let the point through to those below.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        const RectTransform* rt = g->rectTransform();
        if (rt && rt->containsScreenPoint(screen)) return g;
    }
    return nullptr;
}

GameObject* UiSystem::pressedBy(int fingerId) const {
    auto it = fingers_.find(fingerId);
    return it == fingers_.end() ? nullptr : it->second.pressed.get();
}

namespace {

std::vector<PointerHandler*> handlersOn(GameObject& object) {
    std::vector<PointerHandler*> out;
    for (const auto& c : object.components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && !c->isDestroyed() && c->enabled())
            out.push_back(h);
    return out;
}

GameObject* handlerObject(GameObject* from) {
    // Climbing lets a label or icon without a handler pass the press to the widget around it. An
    // object whose handlers are all disabled is passed over as well.
    for (GameObject* at = from; at; at = at->parentObject())
        if (!handlersOn(*at).empty()) return at;
    return nullptr;
}

bool followsDrag(GameObject& object) {
    for (PointerHandler* h : handlersOn(object))
        if (h->followsDrag()) return true;
    return false;
}

}  // namespace

void UiSystem::send(GameObject& target, PointerEventType type, const PointerEventData& data) {
    for (PointerHandler* h : handlersOn(target)) h->onPointerEvent(type, data);
}

PointerEventData UiSystem::eventData(int finger, const Finger& f, Vec2 position) const {
    PointerEventData d;
    d.pointerId = finger;
    d.position = position;
    // dispatch moves f.last on only after all events of a Move are sent, so they share one delta:
    // from (10, 10) to (13, 10) each carries (3, 0).
    d.delta = position - f.last;
    d.pressPosition = f.pressPosition;
    d.pressed = f.pressed.get();
    d.dragging = f.dragging;
    return d;
}

void UiSystem::releaseLost() {
    // A widget hidden or destroyed while held lets go of its finger.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        GameObject* o = it->second.pressed.get();
        if (o && o->activeInHierarchy() && !o->isMarkedForDestroy()) {
            ++it;
            continue;
        }
        // An object that is only hidden or marked still hears exit and up, but no click. The
        // position is the last one known, so the delta is zero. If the object is already gone, the
        // entry is just erased.
        if (o && !o->isDestroyed()) {
            const PointerEventData d = eventData(it->first, it->second, it->second.last);
            if (it->second.inside) send(*o, PointerEventType::PointerExit, d);
            send(*o, PointerEventType::PointerUp, d);
        }
        it = fingers_.erase(it);
    }
}

void UiSystem::dispatch(const std::vector<PointerInput>& events) {
    releaseLost();
    for (const PointerInput& e : events) {
        if (e.kind == PointerInput::Kind::Down) {
            // A Down for a finger that is still held starts afresh, and the old hold ends without
            // an event.
            fingers_.erase(e.fingerId);
            Graphic* hit = raycast(e.position);
            GameObject* target = hit ? handlerObject(&hit->gameObject()) : nullptr;
            if (!target) continue;
            Finger f;
            f.pressed = target->ref();
            RectTransform* area = target->getComponent<RectTransform>();
            // Inside is judged by the handler's own rectangle, or by the hit graphic's when the
            // handler's object has none.
            f.area = Ref<RectTransform>::of(area ? area : hit->rectTransform());
            f.pressPosition = f.last = e.position;
            const PointerEventData d = eventData(e.fingerId, f, e.position);
            // Stored before the events go out, so a handler that calls pressedBy already finds the
            // hold.
            fingers_[e.fingerId] = f;
            send(*target, PointerEventType::PointerEnter, d);
            send(*target, PointerEventType::PointerDown, d);
            continue;
        }
        auto it = fingers_.find(e.fingerId);
        if (it == fingers_.end()) continue;
        Finger& f = it->second;
        GameObject* target = f.pressed.get();
        // A handler run earlier in this batch may have destroyed the widget, after releaseLost had
        // looked.
        if (!target) {
            fingers_.erase(it);
            continue;
        }
        const bool inside = f.area && f.area->containsScreenPoint(e.position);
        if (e.kind == PointerInput::Kind::Move) {
            // A target that follows drags keeps the finger outside its area and hears an exit or
            // enter at each crossing.
            const bool drags = followsDrag(*target);
            if (!inside && !drags) {
                // Sliding off a held widget releases it, without a click.
                const PointerEventData d = eventData(e.fingerId, f, e.position);
                send(*target, PointerEventType::PointerExit, d);
                send(*target, PointerEventType::PointerUp, d);
                fingers_.erase(it);
                continue;
            }
            if (inside != f.inside) {
                send(*target, inside ? PointerEventType::PointerEnter : PointerEventType::PointerExit,
                     eventData(e.fingerId, f, e.position));
                f.inside = inside;
            }
            // The first Move begins the drag, however short it is.
            if (!f.dragging) {
                f.dragging = true;
                send(*target, PointerEventType::BeginDrag, eventData(e.fingerId, f, e.position));
            }
            send(*target, PointerEventType::Drag, eventData(e.fingerId, f, e.position));
            f.last = e.position;
            continue;
        }
        // Up.
        const Finger held = f;
        // held is a copy because f refers into the entry erased here. With the entry gone first,
        // handlers of the release no longer see the finger as holding the widget.
        fingers_.erase(it);
        const PointerEventData d = eventData(e.fingerId, held, e.position);
        send(*target, PointerEventType::PointerUp, d);
        // A click needs only a release inside the area; an earlier drag does not cancel it. The
        // exit below goes by held.inside, which is what the target was last told, so it pairs with
        // the last enter.
        if (inside) send(*target, PointerEventType::PointerClick, d);
        if (held.dragging) send(*target, PointerEventType::EndDrag, d);
        if (held.inside) send(*target, PointerEventType::PointerExit, d);
    }
}

void UiSystem::setLanguage(std::string nameOrTag) {
    language_ = std::move(nameOrTag);
    rightToLeft_ = Language::find(language_).rightToLeft;
}

std::string UiSystem::translate(const std::string& key) const {
    const PhraseTable* phrases = runtime_.system<PhraseTable>();
    return phrases && phrases->has(key) ? phrases->translate(key) : key;
}

float UiSystem::textScaleFor(const Text& text) const {
    const RectTransform* rt = text.rectTransform();
    const Canvas* c = rt ? rt->canvas() : text.getComponentInParent<Canvas>();
    return c ? c->scaleFactor() : 1.0f;
}

void UiSystem::build(const Vec2& screenSize) {
    // Cleared before the size test, so an empty screen gets an empty list and not the last
    // frame's.
    list_.clear();
    list_.screenSize = screenSize;
    const Display* display = runtime_.system<Display>();
    const float height = display ? static_cast<float>(display->height) : screenSize.y;
    if (screenSize.x <= 0 || screenSize.y <= 0) return;  // nothing to draw into
    for (Graphic* g : graphicsInDrawOrder()) {
        const RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        UiGeometry geometry(list_, rt->localToScreen(), height);
        g->draw(geometry, rt->rect(), *this);
    }
}

const UiDrawList& UiSystem::buildUiDrawList(const Vec2& screenSize) {
    atlas_.beginFrame();
    // Read after beginFrame, so only a change of layout during the build itself leads to a second
    // build.
    const std::uint64_t layout = atlas_.layoutVersion();
    build(screenSize);
    // The atlas grew while glyphs were added: texture coordinates from before are stale.
    if (atlas_.layoutVersion() != layout) build(screenSize);
    return list_;
}
