/*
 * Turns the stored progress into the look of the level list. The unlocked count is brought into
 * 1..10 first, then that many entries are made clickable, lose their lock and get a star image if
 * they earned one. Entries beyond the count are not touched and keep the state the scene gave
 * them.
 */
#include "menus/LevelsController.h"

#include "level/LevelObjects.h"
#include "menus/levelstarts.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "state/Constant.h"

#include <algorithm>

namespace {
constexpr int kMaxStars = 3;
}  // namespace

void LevelsController::describe(Fields& f) {
    f("LevelSelectionButton", LevelSelectionButton)("Lock", Lock)("obj", obj)("levelvar", levelvar)(
        "Levels", Levels)("Star", Star);
}

void LevelsController::start() {
    KeyValueStore& store = prefs();
    if (!store.hasKey("LevelController")) store.setInt("LevelController", 1);
    const int stored = store.getInt("LevelController", 1);
    // A stored 0 becomes 1 and a stored 14 becomes 10.
    levelvar = std::clamp(stored, 1, kLevelCount);
    if (levelvar != stored) {
        // Written back as well: the gameplay's unlock step counts on it being the real count.
        Log::info("LevelsController: stored \"LevelController\" is {}, outside 1..{}; {} levels are unlocked",
                  stored, kLevelCount, levelvar);
        store.setInt("LevelController", levelvar);
    }

    for (int i = 0; i < levelvar; ++i) {
        if (Button* button = level::entry(LevelSelectionButton, i)) button->setInteractable(true);
        if (GameObject* lock = level::entry(Lock, i)) lock->setActive(false);
        int s = Constant::getStars(i);
        if (s < 0 || s > kMaxStars) {
            const int shown = std::clamp(s, 0, kMaxStars);
            Log::info("LevelsController: stored \"Stars{}\" is {}, outside 0..{}; {} shown", i, s, kMaxStars,
                      shown);
            // Only the picture is limited; unlike the level count, the stored stars are not
            // rewritten.
            s = shown;
        }
        // No stars means no image, and s - 1 would be -1 below.
        if (s < 1) continue;
        levelstarts* holder = level::entry(obj, i);
        // One image stands for the whole count: 3 stars activate index 2 alone.
        if (GameObject* image = holder ? level::entry(holder->Star, s - 1) : nullptr) image->setActive(true);
    }
}
