/*
 * Builds the confirmation's widget tree on demand and afterwards only updates it from the screen
 * passed to show(). The view keeps Refs to the widgets, and an empty Ref to the root means the
 * tree has to be built again. Both callbacks are handed to the buttons while building, so show()
 * changes texts, visibility and the confirm button's state, but not what a press does.
 */
#include "platform/services/PurchaseDialogView.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/ServiceWidgets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace service_widgets;

namespace {

const Color kWhite = Color::white();
const Color kShade{0, 0, 0, 0.7f};
const Color kCard{0.1f, 0.11f, 0.14f, 0.97f};
const Color kConfirm{0.2f, 0.66f, 0.36f, 1};
const Color kCancel{0.36f, 0.37f, 0.42f, 1};

}  // namespace

PurchaseDialogView::PurchaseDialogView(Scene& scene, std::function<void()> onConfirm,
                                       std::function<void()> onCancel)
    : scene_(scene), onConfirm_(std::move(onConfirm)), onCancel_(std::move(onCancel)) {}

PurchaseDialogView::~PurchaseDialogView() {
    if (GameObject* root = root_.get()) scene_.destroyImmediate(root);
}

void PurchaseDialogView::build() {
    GameObject* root = scene_.createObject(kRootName);
    root->addComponent<Canvas>()->sortingOrder = kSortingOrder;
    scene_.dontDestroyOnLoad(*root);
    root_ = root->ref();

    GameObject* shade = widget(scene_, *root, "Shade", fill());
    image(*shade, kShade, nullptr, true);
    // The shade, not the canvas root, is what show() switches, so hiding it takes the card and the
    // pointer block away while the canvas stays.
    dialog_ = shade->ref();
    GameObject* card =
        widget(scene_, *shade, "Card", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1040, 600}});
    image(*card, kCard, "builtin:rounded", true, 1.0f);
    heading_ = refTo(text(*widget(scene_, *card, "Heading", topBand(40, 70, 40)), 40, {1, 1, 1, 0.75f}));
    product_ = refTo(text(*widget(scene_, *card, "Product", topBand(130, 140, 40)), 64, kWhite));
    price_ = refTo(text(*widget(scene_, *card, "Price", topBand(280, 80, 40)), 52, {1, 0.84f, 0.3f, 1}));

    auto button = [&](const char* name, float x, const Color& color, const std::function<void()>& onClick,
                      Ref<Text>& caption) {
        // Centres at -230 and 230 with a width of 400 give spans of -430 to -30 and 30 to 430, a
        // gap of 60 around the card's middle.
        GameObject* o = widget(scene_, *card, name, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {x, 50}, {400, 120}});
        image(*o, color, "builtin:rounded", true, 1.2f);
        auto* b = o->addComponent<Button>();
        // The listener holds its own copy of the callback, so it does not refer back to the view's
        // members.
        b->addOnClickListener([onClick] {
            if (onClick) onClick();
        });
        caption = refTo(text(*widget(scene_, *o, "Caption", fill()), 48, kWhite));
        return refTo(b);
    };
    cancel_ = button(kCancelName, -230, kCancel, onCancel_, cancelCaption_);
    confirm_ = button(kConfirmName, 230, kConfirm, onConfirm_, confirmCaption_);
}

void PurchaseDialogView::show(const PurchaseDialogScreen& s) {
    if (!root_) {
        if (!s.shown) return;
        build();
    }
    setActive(dialog_, s.shown);
    // A hidden dialog keeps its old texts; the next shown screen sets each of them again.
    if (!s.shown) return;
    setText(heading_, s.heading);
    setText(product_, s.product);
    setText(price_, s.price);
    setText(confirmCaption_, s.confirmCaption);
    setText(cancelCaption_, s.cancelCaption);
    if (Button* b = confirm_.get(); b && b->isInteractable() != s.confirmable)
        b->setInteractable(s.confirmable);
}
