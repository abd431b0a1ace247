/*
 * Exposes the win counter as a named field through describe().
 */
#include "state/_EventManager.h"

#include "platform/core/Fields.h"

void _EventManager::describe(Fields& f) { f("_winCounter", _winCounter); }
