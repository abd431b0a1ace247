/*
 * Checks how a window's starting size and fullscreen flag are chosen and remembered. Tables of
 * cases run through fitToUsableArea and chooseWindowPlacement, the second with a MemoryStore
 * filled for each case. The last test closes the loop: what rememberWindowPlacement writes is what
 * the choice then returns.
 */
#include "platform/services/MemoryStore.h"
#include "platform/window/WindowPlacement.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <optional>

// Found by gtest next to the type (global); internal to this file.
static void PrintTo(const WindowPlacement& p, std::ostream* out) {
    *out << p.width << " x " << p.height << (p.fullscreen ? " fullscreen" : "");
}

TEST(WindowPlacement, FitsA16By9WindowOnTheUsableArea) {
    struct Case {
        int usableWidth, usableHeight;
        WindowPlacement fitted;
    };
    // The expected sizes are the largest whole steps of 16 x 9 within four fifths of the area. For
    // 1920 x 1040 that is 1536 x 832: 96 steps fit across but 92 down, so 92 gives 1472 x 828.
    const Case cases[] = {
        {1920, 1080, {1536, 864}},   // a full-HD display: the window no longer fills it
        {1920, 1040, {1472, 828}},   // less a panel: the height decides
        {3440, 1400, {1984, 1116}},  // ultra-wide: the width is cut to keep 16:9
        {1080, 1920, {864, 486}},    // a display turned upright
        {0, 0, {1280, 720}},         // the display does not say
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.usableWidth << " x " << c.usableHeight);
        const WindowPlacement p = fitToUsableArea(c.usableWidth, c.usableHeight);
        EXPECT_EQ(p, c.fitted);
        // The 0 x 0 case yields 1280 x 720, which cannot be held against an area of no size.
        if (c.usableWidth > 0) {
            EXPECT_LE(p.width, c.usableWidth);
            EXPECT_LE(p.height, c.usableHeight);
        }
        // Cross-multiplied in integers, so the ratio has to be exact.
        EXPECT_EQ(p.width * 9, p.height * 16);
    }
}

TEST(WindowPlacement, TheCommandLineWinsThenTheLastSizeThenTheFit) {
    struct Stored {
        std::optional<int> width, height, fullscreen;
        const char* text = nullptr;  // a text under "WindowWidth"
    };
    struct Case {
        const char* what;
        int requestedWidth, requestedHeight;
        Stored stored;
        WindowPlacement expected;
        bool reported;  // one error line naming the key
    };
    // The area is 1920 x 1040 throughout, so 1472 x 828 means the fit was used. A single requested
    // side gives the other by 16:9, as 1280 gives 720. An unusable stored size loses the size but
    // not the flag: 1000 x -5 with fullscreen 1 still opens fullscreen. A size that is merely too
    // big is no error.
    const Case cases[] = {
        {"nothing stored", 0, 0, {}, {1472, 828, false}, false},
        {"the last size and fullscreen", 0, 0, {1000, 600, 1}, {1000, 600, true}, false},
        {"fullscreen alone", 0, 0, {{}, {}, 1}, {1472, 828, true}, false},
        {"both given", 800, 600, {1000, 600, 1}, {800, 600, false}, false},
        {"width alone", 1280, 0, {1000, 600, 0}, {1280, 720, false}, false},
        {"height alone", 0, 450, {}, {800, 450, false}, false},
        {"too big for this display", 0, 0, {1920, 1080, 0}, {1472, 828, false}, false},
        {"no size", 0, 0, {0, 600, 0}, {1472, 828, false}, true},
        {"negative", 0, 0, {1000, -5, 1}, {1472, 828, true}, true},
        {"one side missing", 0, 0, {1000, {}, 0}, {1472, 828, false}, true},
        {"a text", 0, 0, {{}, 600, 0, "wide"}, {1472, 828, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStore store;
        // An unset optional leaves its key absent, which is a different case from a stored 0.
        if (c.stored.width) store.setInt(WindowPlacement::kWidthKey, *c.stored.width);
        if (c.stored.text) store.setString(WindowPlacement::kWidthKey, c.stored.text);
        if (c.stored.height) store.setInt(WindowPlacement::kHeightKey, *c.stored.height);
        if (c.stored.fullscreen) store.setInt(WindowPlacement::kFullscreenKey, *c.stored.fullscreen);
        // Capturing starts after the store is filled, so the count covers the choice alone.
        LogCapture log;
        EXPECT_EQ(chooseWindowPlacement(c.requestedWidth, c.requestedHeight, 1920, 1040, &store), c.expected);
        EXPECT_EQ(log.errors().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            // The opening quote and common prefix match whichever window key the line names.
            EXPECT_NE(log.errors().front().find("\"Window"), std::string::npos) << log.errors().front();
        }
    }
}

TEST(WindowPlacement, WhatIsRememberedIsWhatTheNextStartOpens) {
    MemoryStore store;
    rememberWindowPlacement(store, {1100, 620, true});
    // The literal names pin the keys: renaming one would lose the values already stored under it.
    EXPECT_EQ(store.getInt("WindowWidth"), 1100);
    EXPECT_EQ(store.getInt("WindowHeight"), 620);
    EXPECT_EQ(store.getInt("WindowFullscreen"), 1);
    EXPECT_EQ(chooseWindowPlacement(0, 0, 1920, 1040, &store), (WindowPlacement{1100, 620, true}));
    // The second write must replace all three values, the fullscreen flag included.
    rememberWindowPlacement(store, {900, 500, false});
    EXPECT_EQ(chooseWindowPlacement(0, 0, 1920, 1040, &store), (WindowPlacement{900, 500, false}));
}
