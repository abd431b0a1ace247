/*
 * Shows the gift buttons and pays out the one that is tapped. start() numbers the buttons by list
 * position, which ties each to the same position in the manager's `_dailyBonuses`.
 * Activate_Bonus_Button() makes a gift tappable, and Avail_Bonus(), reached through BonusButton,
 * adds the coins, locks the button and clears the pending gift. The button's interactable state is
 * what separates a gift still to be taken from one already spent.
 */
#include "economy/BonusPanel_ViewPresenter.h"

#include "economy/BonusButton.h"
#include "economy/Coins.h"
#include "economy/DailyBonus.h"
#include "economy/DailyBonusManager.h"
#include "level/LevelObjects.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "state/_DataManager.h"

void BonusPanel_ViewPresenter::describe(Fields& f) {
    f("_bonusButtonList", _bonusButtonList)("_coinShowerParticles", _coinShowerParticles);
    f.handler("Activate_Bonus_Button", &BonusPanel_ViewPresenter::Activate_Bonus_Button)
        .handler("Close_Bonus_Panel", &BonusPanel_ViewPresenter::Close_Bonus_Panel);
}

void BonusPanel_ViewPresenter::start() {
    const DailyBonusManager* manager = DailyBonusManager::Instance.get();
    for (std::size_t i = 0; i < _bonusButtonList.size(); ++i) {
        BonusButton* button = _bonusButtonList[i].get();
        // An empty slot is skipped but still uses up its index, so the later buttons stay matched
        // to their entries.
        if (!button) continue;
        button->_bonusId = static_cast<int>(i);
        const Button* widget = button->_bonusButton.get();
        // Being given is not enough: an entry marked as given whose button can still be tapped
        // keeps its text, as its coins have yet to be collected.
        if (manager && i < manager->_dailyBonuses.size() && manager->_dailyBonuses[i]._bonusGiven && widget &&
            !widget->isInteractable())
            markCollected(*button);
    }
}

void BonusPanel_ViewPresenter::markCollected(BonusButton& button) {
    Text* text = button._bonusText.get();
    // The key, so that the text follows a change of language while the panel is open.
    if (text) text->setText(kCollected);
}

// An id for which the list yields no button changes nothing.
void BonusPanel_ViewPresenter::Activate_Bonus_Button(int buttonId) {
    Log::info("Activate Bonus called");
    BonusButton* button = level::entry(_bonusButtonList, buttonId);
    if (!button) return;
    if (Button* widget = button->_bonusButton.get()) widget->setInteractable(true);
    if (Text* text = button->_bonusText.get()) text->setText("");
}

void BonusPanel_ViewPresenter::Avail_Bonus(BonusButton& button) {
    Log::info("Avail Bonus called");
    Button* widget = button._bonusButton.get();
    // A gift is taken once: a second call for a button already spent adds nothing.
    if (widget && !widget->isInteractable()) return;
    DailyBonusManager* manager = DailyBonusManager::Instance.get();
    const int id = button._bonusId;
    // This check and the next come before any change, so a refused tap leaves the button, the
    // coins and the pending gift as they were.
    if (!manager || id < 0 || id >= static_cast<int>(manager->_dailyBonuses.size())) {
        Log::info("BonusPanel_ViewPresenter: gift {} is no entry of the series; no coins", id);
        return;
    }
    _DataManager* data = manager->dataManager();
    if (!data) {
        // The gift stays pending, so the next start offers it again.
        Log::info("BonusPanel_ViewPresenter: no _DataManager in the scene; gift {} keeps waiting", id);
        return;
    }
    // The reward goes on top of the current balance through economy::addedCoins(), and the sum is
    // written back.
    data->Coins(economy::addedCoins(data->Coins(),
                                    manager->_dailyBonuses[static_cast<std::size_t>(id)]._coinsReward));
    // Locking the button is what makes the test at the top turn a second tap away.
    if (widget) widget->setInteractable(false);
    level::setShown(_coinShowerParticles, true);
    markCollected(button);
    // Reached only after the coins were added, so a gift is not struck off as pending without its
    // payout.
    DailyBonus::pendingTaken(prefs(), id);
}

void BonusPanel_ViewPresenter::Close_Bonus_Panel() { gameObject().setActive(false); }
