/*
 * Runs the daily-gift check and offers the gift. start() goes on only with a manager whose series
 * is switched on, then InitializeDailyLoginBonus() compares the stored last start with the clock,
 * offers a gift still waiting for its tap or else fetches the next one, and stores the present
 * time. Progress lives in two places: the entries' _bonusGiven flags and the key-value store,
 * which holds the last start and the id of the waiting gift. The difference has to be read before
 * the new time is stored, or it would come out as zero.
 */
#include "economy/DailyBonus.h"

#include "economy/BonusPanel_ViewPresenter.h"
#include "economy/DailyBonusManager.h"
#include "economy/LocalDateText.h"
#include "level/LevelObjects.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/services/KeyValueStore.h"
#include "state/_DataManager.h"

#include <limits>

namespace {
constexpr long kSecondsPerDay = 86400;
constexpr std::size_t kShownChars = 40;  // of a bad stored text, in a log line
}  // namespace

void DailyBonus::describe(Fields& f) {
    f("unlockIndex", unlockIndex)("unlockDelay", unlockDelay)("BonusPanel", BonusPanel)("_bonusPanelObject",
                                                                                        _bonusPanelObject);
    f.handler("InitializeDailyLoginBonus", &DailyBonus::InitializeDailyLoginBonus)
        .handler("Fetch_Bonus", &DailyBonus::Fetch_Bonus)
        .handler("saveCurrentTime", &DailyBonus::saveCurrentTime)
        .handler("LoadDailyBonusState", &DailyBonus::LoadDailyBonusState)
        .handler("SaveDailyBonusState", &DailyBonus::SaveDailyBonusState)
        .handler("Give_Bonus", &DailyBonus::Give_Bonus);
}

void DailyBonus::start() {
    DailyBonusManager* manager = DailyBonusManager::Instance.get();
    if (!manager || !manager->_useDailyBonus) return;
    manager_ = refTo(manager);
    instance = refTo(this);
    InitializeDailyLoginBonus();
}

std::vector<BonusItem>& DailyBonus::bonusItems() {
    // Instance() and the scene handlers can lead here before start() has set manager_, so it is
    // looked up on demand. Without a manager the empty none_ is returned, which lets callers loop
    // without a check of their own.
    if (!manager_) manager_ = DailyBonusManager::Instance;
    return manager_ ? manager_->_dailyBonuses : none_;
}

LocalDateTime DailyBonus::now() const {
    if (const LocalClock* clock = runtime().system<LocalClock>()) return clock->now();
    return SystemLocalClock().now();
}

LocalDateTime DailyBonus::lastOpened(const LocalDateTime& now) {
    // The default is the caller's own `now`, so a first run, with nothing stored, measures a
    // difference of zero and gets no gift yet.
    const std::string text = prefs().getString(GAME_LAST_OPENED, LocalDateText::format(now));
    if (auto last = LocalDateText::parse(text)) return *last;
    // A text no reader knows (an edited store, another culture's form): the check needs a date to go
    // on, and "now" gives no gift today and a full day's wait for the next.
    Log::info("DailyBonus: \"{}\" holds \"{}\", which is no date and time; counted as now", GAME_LAST_OPENED,
              text.substr(0, kShownChars));
    return now;
}

void DailyBonus::InitializeDailyLoginBonus() {
    const LocalDateTime current = now();
    const std::string nowText = LocalDateText::format(current);
    // The clock is read once and handed to lastOpened(), so a missing or unreadable stored text
    // gives exactly the same string as nowText. That equality is what leads to the first save
    // below.
    const std::string lastText = LocalDateText::format(lastOpened(current));
    if (lastText == nowText)
        saveCurrentTime();
    else
        Log::info("local and current time are not same last opened: {} current: {}", lastText, nowText);

    LoadDailyBonusState();
    // This replaces the delay just loaded, so a gift falls due after one whole day whatever the
    // store held.
    unlockDelay = 1;

    const long days = Check_Time();
    const bool due = days >= unlockDelay;
    if (!due) Log::info("No time to give bonus right now");
    // A gift that waits for its tap comes first, and keeps its place as this day's gift.
    if (!offerPending() && due) Fetch_Bonus();
    // Each start moves the stored time, due or not, so the wait counts from the last start and not
    // from the last gift. Two starts 20 hours apart give 72000 / 86400 = 0 days, and the count
    // begins again.
    saveCurrentTime();
}

long DailyBonus::Check_Time() {
    const LocalDateTime current = now();
    const LocalDateTime last = lastOpened(current);
    Log::info("Last Opened Time: {}", LocalDateText::format(last));
    const std::int64_t difference = current.wallSeconds() - last.wallSeconds();
    Log::info("Difference{}", LocalDateText::spanText(difference));
    // Integer division drops the part day: 23 hours (82800 s) give 0, 25 hours (90000 s) give 1. A
    // clock set back two days gives -2, which is returned as 0.
    const long days = static_cast<long>(difference / kSecondsPerDay);
    Log::info("Days{}", days);
    return days < 0 ? 0 : days;
}

void DailyBonus::Fetch_Bonus() {
    for (BonusItem& entry : bonusItems()) {
        // The first entry in list order that is switched on and not yet given wins, so the list
        // order is the order of the gifts.
        if (!entry._bonusGiven && entry._useBonus) {
            Show_Bonus(entry);
            return;
        }
    }
    // No gift is left: with the flag off, start() returns at once for as long as this manager
    // object lives. The flag is not written to the store here.
    if (manager_) manager_->_useDailyBonus = false;
}

void DailyBonus::Show_Bonus(BonusItem& entry) {
    // The entry counts as given when it is shown, not when it is tapped, so Fetch_Bonus() moves on
    // to the next one. PENDING_BONUS is what keeps an untapped gift from being lost.
    entry._bonusGiven = true;
    level::setShown(_bonusPanelObject, true);
    if (BonusPanel_ViewPresenter* panel = BonusPanel.get()) panel->Activate_Bonus_Button(entry.id);
    _DataManager* data = manager_ ? manager_->dataManager() : _DataManager::Instance.get();
    entry.Save_Item(data);
    if (data) {
        // An edited count at the store's limit stays there rather than wrapping round.
        const int given = data->Total_Bonus_Given();
        if (given < std::numeric_limits<int>::max()) data->Total_Bonus_Given(given + 1);
    }
    // Until its tap the gift waits here; the next start offers it again.
    prefs().setInt(PENDING_BONUS, entry.id);
    // This also calls save(), which covers the pending id set just above.
    saveCurrentTime();
}

bool DailyBonus::offerPending() {
    KeyValueStore& store = prefs();
    if (!store.hasKey(PENDING_BONUS)) return false;
    const int id = store.getInt(PENDING_BONUS, -1);
    const std::vector<BonusItem>& items = bonusItems();
    // An entry's id is its index in the list, so it can be checked against the size: with five
    // entries 0 to 4 pass, while 5 or the default -1 is dropped. An entry since switched off is
    // dropped too.
    if (id < 0 || id >= static_cast<int>(items.size()) || !items[static_cast<std::size_t>(id)]._useBonus) {
        Log::info("DailyBonus: \"{}\" holds {}, which is no entry of the series; dropped", PENDING_BONUS, id);
        store.deleteKey(PENDING_BONUS);
        store.save();
        return false;
    }
    Log::info("Pending bonus offered again: {}", id);
    level::setShown(_bonusPanelObject, true);
    // Only the panel and button are brought back. The given flag and the count were updated when
    // the gift was first shown, and repeating that would count it twice.
    if (BonusPanel_ViewPresenter* panel = BonusPanel.get()) panel->Activate_Bonus_Button(id);
    return true;
}

void DailyBonus::pendingTaken(KeyValueStore& store, int bonusId) {
    // The id must match, so a tap on some other gift leaves the waiting one in place.
    if (!store.hasKey(PENDING_BONUS) || store.getInt(PENDING_BONUS, -1) != bonusId) return;
    store.deleteKey(PENDING_BONUS);
    store.save();
}

void DailyBonus::saveCurrentTime() {
    prefs().setString(GAME_LAST_OPENED, LocalDateText::format(now()));
    prefs().save();
}

void DailyBonus::LoadDailyBonusState() {
    unlockIndex = prefs().getInt(UNLOCK_ITEM_INDEX, 0);
    unlockDelay = prefs().getInt(UNLOCK_DELAY, 1);
}

void DailyBonus::SaveDailyBonusState() {
    prefs().setInt(UNLOCK_ITEM_INDEX, unlockIndex);
    prefs().setInt(UNLOCK_DELAY, unlockDelay);
    prefs().save();
}

void DailyBonus::Give_Bonus() {
    for (BonusItem& entry : bonusItems())
        if (entry._useBonus && !entry._bonusGiven) entry._bonusGiven = true;
}

DailyBonus* DailyBonus::Instance(Scene& scene) {
    if (!instance) {
        if (DailyBonus* found = scene.findObjectOfType<DailyBonus>(true)) {
            instance = refTo(found);
            // If start() runs after this, the check runs a second time. The time stored by the
            // first run then makes the difference close to zero, so no second new gift is fetched;
            // one still untapped is simply offered again.
            found->InitializeDailyLoginBonus();
        }
    }
    Log::info("Instance");
    return instance.get();
}
