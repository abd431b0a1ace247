#include "level/RainLook.h"
