/*
 * Decides the size and mode a new window opens with, and stores them for the next start.
 * chooseWindowPlacement works out the fitted size first, since it is both the default and the
 * fallback; a request then bypasses the store, and otherwise the stored size has to pass a range
 * check and a fit check. rememberWindowPlacement writes the same three keys that the choice reads.
 */
#include "platform/window/WindowPlacement.h"

#include "platform/core/Log.h"
#include "platform/services/KeyValueStore.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAspectWide = 16;
constexpr int kAspectHigh = 9;

}  // namespace

WindowPlacement fitToUsableArea(int usableWidth, int usableHeight, float share) {
    if (usableWidth <= 0 || usableHeight <= 0)
        return {WindowPlacement::kFallbackWidth, WindowPlacement::kFallbackHeight, false};
    // Whole 16:9 steps, so that the picture keeps its shape exactly; the wider side is cut.
    const float steps = std::min(static_cast<float>(usableWidth) * share / kAspectWide,
                                 static_cast<float>(usableHeight) * share / kAspectHigh);
    // Rounding down keeps both sides within the share: 1920 x 1040 at 0.8 gives min(96, 92.4), so
    // 92 steps and 1472 x 828. At least one step is kept, so a tiny area still yields 16 x 9.
    const int step = std::max(1, static_cast<int>(steps));
    return {step * kAspectWide, step * kAspectHigh, false};
}

WindowPlacement requestedOr(int width, int height, const WindowPlacement& otherwise) {
    // Rounds to the nearest point, so a width of 1000 gets a height of 563 (from 562.5), and never
    // returns 0.
    auto other = [](int side, int from, int to) {
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(side) * to / from)));
    };
    if (width > 0 && height > 0) return {width, height, false};
    if (width > 0) return {width, other(width, kAspectWide, kAspectHigh), false};
    if (height > 0) return {other(height, kAspectHigh, kAspectWide), height, false};
    return otherwise;
}

WindowPlacement chooseWindowPlacement(int requestedWidth, int requestedHeight, int usableWidth,
                                      int usableHeight, KeyValueStore* store) {
    const WindowPlacement fitted = fitToUsableArea(usableWidth, usableHeight);
    if (requestedWidth > 0 || requestedHeight > 0 || !store)
        return requestedOr(requestedWidth, requestedHeight, fitted);
    WindowPlacement p = fitted;
    // Set before the size checks, so the fullscreen state survives when the stored size is turned
    // down.
    p.fullscreen = store->getInt(WindowPlacement::kFullscreenKey, 0) != 0;
    // With neither key there is nothing to report; with just one, the loop below logs the other as
    // missing.
    if (!store->hasKey(WindowPlacement::kWidthKey) && !store->hasKey(WindowPlacement::kHeightKey)) return p;

    bool sizes = true;
    for (const char* key : {WindowPlacement::kWidthKey, WindowPlacement::kHeightKey}) {
        const int v = store->getInt(key, -1);  // -1 also for a text under the key
        if (v > 0 && v <= WindowPlacement::kLargest) continue;
        Log::error("prefs: \"{}\" is not a window size ({} points); using {} x {}", key,
                   store->hasKey(key) ? store->getString(key, std::to_string(v)) : "missing", fitted.width,
                   fitted.height);
        sizes = false;
    }
    // One bad side discards the pair, as a stored width beside a fitted height would distort the
    // window.
    if (!sizes) return p;
    const int width = store->getInt(WindowPlacement::kWidthKey),
              height = store->getInt(WindowPlacement::kHeightKey);
    // An unknown usable area (0) skips this test and the stored size stands.
    if (usableWidth > 0 && usableHeight > 0 && (width > usableWidth || height > usableHeight)) {
        Log::info("the last window size {} x {} does not fit the display's {} x {}; using {} x {}", width,
                  height, usableWidth, usableHeight, fitted.width, fitted.height);
        return p;
    }
    p.width = width;
    p.height = height;
    return p;
}

void rememberWindowPlacement(KeyValueStore& store, const WindowPlacement& placement) {
    auto keep = [&store](const char* key, int value) {
        // The default differs from the value on purpose, so an entry that does not read as a
        // number is overwritten.
        if (!store.hasKey(key) || store.getInt(key, value + 1) != value) store.setInt(key, value);
    };
    // Without a real size the stored one is left alone and just the fullscreen state is kept.
    if (placement.width > 0 && placement.height > 0) {
        keep(WindowPlacement::kWidthKey, placement.width);
        keep(WindowPlacement::kHeightKey, placement.height);
    }
    keep(WindowPlacement::kFullscreenKey, placement.fullscreen ? 1 : 0);
}
