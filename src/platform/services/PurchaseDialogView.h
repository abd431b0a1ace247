#pragma once

#include "platform/core/Ref.h"

#include <functional>
#include <string>

class Button;
class GameObject;
class Scene;
class Text;

// What the purchase confirmation shows.
struct PurchaseDialogScreen {
    bool shown = false;
    std::string heading;  // "Confirm purchase"
    std::string product;  // the product's title
    std::string price;    // its price text; empty: no price line
    std::string confirmCaption, cancelCaption;
    bool confirmable = false;  // the confirm button takes presses
};

// The desktop store's confirmation: a card over everything (the game below takes no pointer while it
// shows) with the product, its price and two buttons. One canvas kept across scene loads, built the
// first time it shows (and again should the scene have lost it). Layout in reference units (1920 x 1080).
class PurchaseDialogView {
public:
    static constexpr int kSortingOrder = 3100;  // above the house ads
    static constexpr const char* kRootName = "PurchaseDialog";
    static constexpr const char* kConfirmName = "PurchaseConfirm";
    static constexpr const char* kCancelName = "PurchaseCancel";

    PurchaseDialogView(Scene& scene, std::function<void()> onConfirm, std::function<void()> onCancel);
    ~PurchaseDialogView();
    PurchaseDialogView(const PurchaseDialogView&) = delete;
    PurchaseDialogView& operator=(const PurchaseDialogView&) = delete;

    void show(const PurchaseDialogScreen& screen);

    GameObject* root() const { return root_.get(); }
    GameObject* dialog() const { return dialog_.get(); }
    Button* confirmButton() const { return confirm_.get(); }
    Button* cancelButton() const { return cancel_.get(); }
    Text* productText() const { return product_.get(); }
    Text* priceText() const { return price_.get(); }

private:
    void build();

    Scene& scene_;
    std::function<void()> onConfirm_, onCancel_;
    Ref<GameObject> root_, dialog_;
    Ref<Text> heading_, product_, price_, confirmCaption_, cancelCaption_;
    Ref<Button> confirm_, cancel_;
};
