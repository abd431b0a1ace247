/*
 * Shows the picture on start and, through a call delayed by kSeconds, replaces the scene with the
 * main menu.
 */
#include "menus/splashs.h"

#include "level/LevelObjects.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"

void splashs::describe(Fields& f) {
    f("splash", splash);
    f.handler("wait", &splashs::wait);
}

void splashs::start() {
    level::setShown(splash, true);
    invoke(&splashs::wait, kSeconds);
}

void splashs::wait() { runtime().loadScene("MainMenu"); }
