/*
 * Checks the desktop application service: its frame rate limits, which links it hands to a
 * browser, how it decides that the network is reachable, and quitting. The outside world is
 * replaced through callbacks given to the constructor for opening links, probing interfaces and
 * reading the time, so no browser or real network state is involved. Results are read from return
 * values and from captured log lines. The environment is shared by the whole process, so tests
 * that touch it restore it through a scoped object.
 */
#include "platform/services/DesktopApplication.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

int linesStartingWith(const LogCapture& log, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : log.lines()) n += line.rfind(prefix, 0) == 0;
    return n;
}

// Sets an environment variable for the life of the object and puts the old value back after.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once setenv or unsetenv changes the variable.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass a constant of
    // the class.
    const char* name_;
    // Empty optional means the variable was not set at all, which is different from being set to
    // an empty string; the destructor restores either state exactly.
    std::optional<std::string> old_;
};

}  // namespace

TEST(DesktopApplication, KeepsTheTargetFrameRateUsable) {
    struct Case {
        // Zero and negative rates fall back to 60, while too large a rate is cut to 1000: 100000
        // becomes 1000 but 300 stays 300.
        int asked, kept;
    } cases[] = {{300, 300}, {30, 30}, {0, 60}, {-1, 60}, {100000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        DesktopApplication app;
        app.setTargetFrameRate(c.asked);
        EXPECT_EQ(app.targetFrameRate(), c.kept);
    }
}

TEST(DesktopApplication, OpensOnlyHttpAndHttpsAddressesWithAHost) {
    struct Case {
        const char* url;
        // For a refused address this is the start of the logged reason; the rest of the line is
        // left open by the prefix comparison below.
        const char* refusal;  // nullptr: handed to the browser
    } cases[] = {
        {"https://play.example.com/store/apps/details?id=com.rozuzoriru.vantrel", nullptr},
        {"http://example.com", nullptr},
        {"HTTPS://Example.COM/privacy", nullptr},
        {"https://user@example.com:8443/x#top", nullptr},
        {"http://[::1]:8080/", nullptr},
        {"file:///etc/passwd", "scheme \"file\" is not http or https"},
        {"javascript:alert(1)", "scheme \"javascript\" is not http or https"},
        {"mailto:someone@example.com", "scheme \"mailto\" is not http or https"},
        {"market://details?id=com.rozuzoriru.vantrel", "scheme \"market\" is not http or https"},
        {"ftp://example.com/file", "scheme \"ftp\" is not http or https"},
        {"", "empty address"},
        {"example.com/privacy", "no scheme"},
        {"//example.com/privacy", "no scheme"},
        {"http:/example.com", "no \"//\" after the scheme"},
        {"https:example.com", "no \"//\" after the scheme"},
        {"http:///etc/passwd", "no host"},
        {"https://", "no host"},
        {"https://?q=1", "no host"},
        {"http://user@/x", "no host"},
        {"http://:80/", "no host"},
        {"http://exa mple.com/", "bad hostname"},
        {"http://example.com/\nsecond line", "bad path"},
        {"http://example.com:99999/", "port number"},
    };
    std::vector<std::string> opened;
    // The callback holds a reference to the vector above, which is therefore declared first and
    // outlives the application. It returns true to stand for a browser that started.
    DesktopApplication app(60, {}, {.openLink = [&](const std::string& url) {
                               opened.push_back(url);
                               return true;
                           }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        // Created anew for each case, so the demand for exactly one line counts only what this
        // address caused.
        LogCapture log;
        const bool result = app.openUrl(c.url);
        if (!c.refusal) {
            EXPECT_TRUE(result);
            EXPECT_EQ(opened, std::vector<std::string>{c.url});
            EXPECT_EQ(linesStartingWith(log, "open link refused: "), 0);
            continue;
        }
        EXPECT_FALSE(result);
        EXPECT_TRUE(opened.empty()) << "nothing reaches the browser";
        // Has to be an ASSERT, because the checks below index the first line and would read past
        // the end of an empty log.
        ASSERT_EQ(log.lines().size(), 1u) << "one line";
        EXPECT_EQ(log.lines()[0].rfind(std::string("open link refused: ") + c.refusal, 0), 0u)
            << log.lines()[0];
        EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos) << "the address cannot add lines to the log";
    }
}

TEST(DesktopApplication, ABrowserThatFailsMakesOpenUrlFalse) {
    DesktopApplication app(60, {}, {.openLink = [](const std::string&) { return false; }});
    EXPECT_FALSE(app.openUrl("https://example.com/"));
}

TEST(DesktopApplication, WithoutADisplayALinkIsOnlyLogged) {
    // The test program runs no window on a real display, so no browser may start.
    LogCapture log;
    DesktopApplication app;
    // Success is reported even though nothing is opened; the log line is the only trace of the
    // link.
    EXPECT_TRUE(app.openUrl("https://example.com/privacy"));
    EXPECT_TRUE(log.contains("open link https://example.com/privacy"));
}

TEST(DesktopApplication, TheOfflineSwitchWinsOverTheInterfaces) {
    // Only the value 1 switches the network off. Zero, an empty string and even yes leave the
    // answer to the interfaces.
    struct Case {
        const char* value;  // VANTREL_OFFLINE, nullptr: unset
        bool interfaces;
        bool reachable;
    } cases[] = {
        {nullptr, true, true}, {nullptr, false, false}, {"1", true, false},
        {"0", true, true},     {"", true, true},        {"yes", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        ScopedEnvironment env(DesktopApplication::kOfflineVariable, c.value);
        DesktopApplication app(60, {}, {.probeNetwork = [&] { return c.interfaces; }});
        EXPECT_EQ(app.networkReachable(), c.reachable);
    }
}

TEST(DesktopApplication, ReachabilityIsLookedUpAtMostEveryTwoSeconds) {
    // The variable must be unset here, since a value of 1 in the surrounding environment would
    // override the probe and make the test depend on the machine.
    ScopedEnvironment env(DesktopApplication::kOfflineVariable, nullptr);
    double now = 100;
    bool interfaces = true;
    int probes = 0;
    DesktopApplication app(60, {},
                           {.probeNetwork =
                                [&] {
                                    ++probes;
                                    return interfaces;
                                },
                            .now = [&] { return now; }});
    LogCapture log;
    EXPECT_TRUE(app.networkReachable());
    interfaces = false;  // the cable comes out
    // The answer from 100 is 1.9 seconds old here and is reused; at 102 it is exactly 2 seconds
    // old and is looked up again.
    now = 101.9;
    EXPECT_TRUE(app.networkReachable()) << "the last answer, without a new look";
    EXPECT_EQ(probes, 1);
    now = 102;
    EXPECT_FALSE(app.networkReachable());
    EXPECT_EQ(probes, 2);
    // The stored answer now seems to come from the future. Without a separate check its age of -52
    // seconds would count as fresh, and it would be kept until the clock caught up.
    now = 50;  // the clock went back
    interfaces = true;
    EXPECT_TRUE(app.networkReachable());
    EXPECT_EQ(probes, 3);
    // The first answer, the loss and the return give one line each; the repeated answer at 101.9
    // gives none.
    EXPECT_EQ(linesStartingWith(log, "network: "), 3) << "one line per change";
}

TEST(DesktopApplication, NamesItselfAndItsPlatform) {
    DesktopApplication app;
    EXPECT_EQ(app.applicationId(), "com.rozuzoriru.vantrel");
    EXPECT_EQ(app.platformName(), "Linux");
}

TEST(DesktopApplication, QuitEndsTheRun) {
    int quits = 0;
    DesktopApplication app(60, [&] { ++quits; });
    app.quit();
    EXPECT_EQ(quits, 1);
    // An application made without a quit callback must check for it, as calling an empty function
    // object would throw.
    DesktopApplication().quit();  // no run to end: nothing happens
}
