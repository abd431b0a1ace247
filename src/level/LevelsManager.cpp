#include "level/LevelsManager.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "state/Constant.h"

namespace {
// A level index without a group (or a slot left empty) shows nothing rather than failing the load.
void setGroupActive(std::vector<Ref<GameObject>>& groups, int index, bool active) {
    if (index < 0 || index >= static_cast<int>(groups.size())) return;
    if (GameObject* group = groups[static_cast<std::size_t>(index)].get()) group->setActive(active);
}
}  // namespace

void LevelsManager::describe(Fields& f) { f("level", level); }

void LevelsManager::start() {
    const int index = Constant::levelControllerVar;
    if (index < 0 || index >= static_cast<int>(level.size()) || !level[static_cast<std::size_t>(index)])
        Log::error("LevelsManager on '{}': no object group for level index {}; the level has no goals",
                   gameObject().name(), index);
    setGroupActive(level, index, true);
    if (index > 0)
        setGroupActive(level, index - 1, false);
    else
        setGroupActive(level, 0, true);
    Log::info("GamePlay     {}", index);
}
