#pragma once

#include "app/Options.h"

// Runs the game (or the prefs command) as the command line asked; returns the process exit code.
int runApp(const Options& options);
