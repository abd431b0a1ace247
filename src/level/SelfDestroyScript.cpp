#include "level/SelfDestroyScript.h"

void SelfDestroyScript::start() {}
