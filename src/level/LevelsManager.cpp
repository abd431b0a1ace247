#include "level/LevelsManager.h"

#include "level/LevelObjects.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "state/Constant.h"

namespace {
// A level index without a group (or a slot left empty) shows nothing rather than failing the load.
void setGroupActive(const std::vector<Ref<GameObject>>& groups, int index, bool active) {
    if (GameObject* group = level::entry(groups, index)) group->setActive(active);
}
}  // namespace

void LevelsManager::describe(Fields& f) { f("level", level); }

void LevelsManager::start() {
    const int index = Constant::levelControllerVar;
    if (!level::entry(level, index))
        Log::error("LevelsManager on '{}': no object group for level index {}; the level has no goals",
                   gameObject().name(), index);
    setGroupActive(level, index, true);
    if (index > 0)
        setGroupActive(level, index - 1, false);
    else
        setGroupActive(level, 0, true);
    Log::info("GamePlay     {}", index);
}
