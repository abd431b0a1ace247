/*
 * Passes a tap on a gift to the panel above it, which does the granting.
 */
#include "economy/BonusButton.h"

#include "economy/BonusPanel_ViewPresenter.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

void BonusButton::describe(Fields& f) {
    f("_bonusId", _bonusId)("_bonusButton", _bonusButton)("_bonusText", _bonusText);
    f.handler("Avail", &BonusButton::Avail);
}

// References set beforehand are replaced only when the matching component exists; otherwise they
// stay.
void BonusButton::awake() {
    if (Button* own = getComponent<Button>()) _bonusButton = refTo(own);
    const auto& children = transform().children();
    if (!children.empty())
        if (Text* text = children.front()->gameObject().getComponent<Text>()) _bonusText = refTo(text);
}

void BonusButton::Avail() {
    // Looked up at each tap, so the button keeps no link to its panel.
    BonusPanel_ViewPresenter* panel = gameObject().getComponentInParent<BonusPanel_ViewPresenter>();
    if (!panel) {
        Log::info("BonusButton '{}': no BonusPanel_ViewPresenter above it; the tap does nothing",
                  gameObject().name());
        return;
    }
    panel->Avail_Bonus(*this);
}
