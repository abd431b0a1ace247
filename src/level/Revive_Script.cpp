#include "level/Revive_Script.h"

#include "platform/core/Fields.h"

void Revive_Script::describe(Fields& f) {
    f.handler("Revive_My_Health", &Revive_Script::Revive_My_Health)
        .handler("RewardedVideoComplete", &Revive_Script::RewardedVideoComplete);
}
void Revive_Script::onEnable() {}
void Revive_Script::onDisable() {}
void Revive_Script::Revive_My_Health() {}
void Revive_Script::RewardedVideoComplete() {}
