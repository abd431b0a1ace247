#include "platform/services/DesktopApplication.h"

#include <algorithm>

DesktopApplication::DesktopApplication(int framesPerSecond) { setTargetFrameRate(framesPerSecond); }

void DesktopApplication::setTargetFrameRate(int framesPerSecond) {
    framesPerSecond_ = framesPerSecond <= 0 ? kDefaultFrameRate : std::min(framesPerSecond, kMaxFrameRate);
}
