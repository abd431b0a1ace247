/*
 * Exposes the star image references to the field system as "Star".
 */
#include "menus/levelstarts.h"

#include "platform/core/Fields.h"

void levelstarts::describe(Fields& f) { f("Star", Star); }
