#include "level/TrafficSpectator.h"

#include "level/ButtonTap.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Button.h"

#include <string_view>

namespace {

constexpr int kTapFinger = 871;
constexpr float kTapInterval = 0.5f;  // real seconds: a tap needs a moment to land

// What a spectator taps, first match wins: the objective's OK, a result's restart, and the offers
// that stand between running out of time and the result (declined).
constexpr std::string_view kTaps[] = {"ObjectiveCancel", "Restart", "ReviveCancel", "TimePopupCross",
                                      "TimePopupCross1"};

}  // namespace

void TrafficSpectator::beforeFrame() {
    const float now = runtime_.clock().unscaledTime();
    if (now - lastTapAt_ < kTapInterval) return;
    const std::vector<Button*> buttons = runtime_.scene().findObjectsOfType<Button>();
    for (std::string_view handler : kTaps) {
        const Button* tapped = tapBoundButton(runtime_, buttons, handler, kTapFinger);
        if (!tapped) continue;
        lastTapAt_ = now;
        if (handler == "Restart") ++restarts_;
        Log::info("traffic spectator: tapped \"{}\" ({})", tapped->gameObject().name(), handler);
        return;
    }
}
