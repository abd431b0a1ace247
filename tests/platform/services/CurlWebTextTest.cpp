/*
 * Runs the curl-backed text downloader against a small HTTP server on the loopback address, so
 * each status code, redirect and stall is scripted by the test. A request begins in get, is worked
 * on away from the calling thread, and becomes done in endFrame, so the tests either call endFrame
 * themselves or step a whole scene that owns the system. Waits are bounded by a steady-clock
 * deadline, and the caller has to check the outcome afterwards. The last tests cover the timeout,
 * destruction during a transfer and a request that nobody holds.
 */
#include "platform/services/CurlWebText.h"
#include "support/LoopbackHttpServer.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using WallClock = std::chrono::steady_clock;

// Hands results over frame by frame, as the runtime would, until the request is done or a few real
// seconds passed. Returns the frames it took.
int framesUntilDone(WebText& web, const WebTextRequest& request,
                    std::chrono::seconds limit = std::chrono::seconds(5)) {
    const auto deadline = WallClock::now() + limit;
    int frames = 0;
    // Running out of time ends the loop just as completion does and the return value does not tell
    // them apart, so callers assert isDone afterwards. A request that is already done returns 0
    // without a frame.
    while (!request.isDone() && WallClock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        web.endFrame();
        ++frames;
    }
    return frames;
}

int failureLines(const LogCapture& log, const std::string& url) {
    int n = 0;
    // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or 0.
    // Because the whole address is part of the prefix, lines about other requests are not counted.
    for (const std::string& line : log.lines()) n += line.rfind("web text: " + url + " failed: ", 0) == 0;
    return n;
}

// Parentheses are needed here: with braces the two arguments would be taken as a list of
// characters instead of a count and a fill character.
std::string repeated(std::size_t bytes) { return std::string(bytes, 'a'); }

// Downloads in a routine the way a consent dialog does: ask, await, read.
class Downloader : public Behaviour {
public:
    std::shared_ptr<WebTextRequest> request;
    std::string result;
    // The address is taken by value so that the coroutine frame owns it; the test passes a
    // temporary string that is gone once the starting statement ends.
    Routine fetch(std::string url) {
        request = runtime().system<WebText>()->get(url);
        co_await *request;
        // Written only after the await resumes, so an empty result means the routine is still
        // waiting. This holds because the failure text is never empty and the test serves a
        // non-empty body.
        result = request->succeeded() ? request->text() : "failed: " + request->error();
    }
};

}  // namespace

TEST(CurlWebText, AnswersAndFailuresAsTheServerSendsThem) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.answer("/policy.txt", {.body = "We track when you complete a level."});
    // Covers two-, three- and four-byte UTF-8 sequences. The plain letter after \x9f is written as
    // \x65, since a literal e there would be read as one more hex digit of the escape.
    server.answer("/utf8.txt", {.body = "Gr\xc3\xb6\xc3\x9f\x65 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8f\x8d"});
    // In UTF-8 the byte e9 announces a three-byte sequence, and here nothing follows it. The next
    // body is an overlong two-byte form of a character that fits in one byte, which UTF-8 forbids.
    server.answer("/latin1.txt", {.body = "caf\xe9"});
    server.answer("/overlong.txt", {.body = "a\xc0\xaf"});
    server.answer("/exact.txt", {.body = repeated(WebText::kMaxBytes)});
    server.answer("/big.txt", {.body = repeated(10 << 20)});
    // With no length announced, the excess can only be noticed while the body arrives, whereas the
    // sized answer above can be judged from its header. Both must end with the same reason.
    server.answer("/big-unsized.txt", {.body = repeated(10 << 20), .sendLength = false});
    // The error page is also over the size limit, yet the expected reason is the status, so the
    // size must not hide the HTTP 500.
    server.answer("/broken.txt", {.status = 500, .body = repeated(10 << 20)});
    server.redirect("/old.txt", "/policy.txt");
    // From /r1 it takes three redirects to reach the policy text, which is allowed. From /s1 it
    // takes four to reach /after-four.txt, one more than the limit.
    server.redirect("/r1", "/r2", 301);
    server.redirect("/r2", "/r3");
    server.redirect("/r3", "/policy.txt");
    server.redirect("/s1", "/s2");
    server.redirect("/s2", "/s3");
    server.redirect("/s3", "/s4");
    server.redirect("/s4", "/after-four.txt");
    server.answer("/after-four.txt", {.body = "too far"});
    server.redirect("/to-file", "file:///etc/passwd");
    const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/x";

    struct Case {
        std::string url;
        bool ok;
        std::string text;   // when ok
        // Compared as a substring, so the table does not depend on the full wording; "onnect"
        // matches the word with either a capital or a small first letter.
        std::string error;  // a part of the reason, when failed
    } cases[] = {
        {server.url("/policy.txt"), true, "We track when you complete a level.", ""},
        {server.url("/utf8.txt"), true, "Gr\xc3\xb6\xc3\x9f\x65 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8f\x8d",
         ""},
        {server.url("/missing.txt"), false, "", "HTTP 404"},
        {server.url("/broken.txt"), false, "", "HTTP 500"},
        {server.url("/latin1.txt"), false, "", "not UTF-8"},
        {server.url("/overlong.txt"), false, "", "not UTF-8"},
        {server.url("/exact.txt"), true, repeated(WebText::kMaxBytes), ""},
        {server.url("/big.txt"), false, "", "larger than 1048576 bytes"},
        {server.url("/big-unsized.txt"), false, "", "larger than 1048576 bytes"},
        {server.url("/old.txt"), true, "We track when you complete a level.", ""},
        {server.url("/r1"), true, "We track when you complete a level.", ""},
        {server.url("/s1"), false, "", "more than 3 redirects"},
        {server.url("/to-file"), false, "", "file"},
        {closed, false, "", "onnect"},
        {"file:///etc/passwd", false, "", "scheme \"file\" is not http or https"},
        {"ftp://127.0.0.1/policy.txt", false, "", "scheme \"ftp\" is not http or https"},
        {"127.0.0.1/policy.txt", false, "", "no scheme"},
        {"", false, "", "empty address"},
    };

    LogCapture log;
    CurlWebText web;
    std::vector<std::shared_ptr<WebTextRequest>> requests;
    // All at once: one worker runs them side by side.
    for (const Case& c : cases) requests.push_back(web.get(c.url));
    for (const auto& r : requests) EXPECT_FALSE(r->isDone()) << "never done inside get";
    // Requests and cases share an index. Since all transfers run together, a later request may
    // already have finished during an earlier wait, and framesUntilDone then returns at once.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const WebTextRequest& r = *requests[i];
        SCOPED_TRACE(c.url.substr(0, 80));
        framesUntilDone(web, r);
        ASSERT_TRUE(r.isDone());
        EXPECT_EQ(r.succeeded(), c.ok) << r.error();
        if (c.ok) {
            // Compared inside EXPECT_TRUE so that a mismatch prints only the size and not two
            // bodies of up to a mebibyte.
            EXPECT_TRUE(r.text() == c.text) << r.text().size() << " bytes";
            EXPECT_EQ(failureLines(log, c.url), 0);
        } else {
            EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
            EXPECT_TRUE(r.text().empty());
            EXPECT_EQ(failureLines(log, c.url), 1) << "one line naming the address and the reason";
        }
    }
    EXPECT_EQ(web.pendingCount(), 0u);
    EXPECT_EQ(server.requests("/s4"), 1) << "three redirects are followed";
    EXPECT_EQ(server.requests("/after-four.txt"), 0) << "the fourth is not";
    EXPECT_EQ(server.requests("/r3"), 1);
}

TEST(CurlWebText, FramesGoOnWhileTheServerIsSilent) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.answer("/slow.txt", {.body = "at last", .stall = true});
    SceneTestContext ctx;
    // Registered under the WebText type because the component looks it up by that type. The
    // downcast holds since the object passed in is a CurlWebText.
    auto& web = static_cast<CurlWebText&>(ctx.runtime().addSystem<WebText>(std::make_unique<CurlWebText>()));
    ctx.registry().add<Downloader>("Downloader");
    ctx.loadJson(R"({"objects": [{"id": "d", "name": "D", "components": [{"type": "Downloader"}]}]})");
    ctx.step();
    Downloader& downloader = *ctx.object("D")->getComponent<Downloader>();

    downloader.startRoutine(downloader.fetch(server.url("/slow.txt")));
    const auto refused = web.get("file:///etc/passwd");
    ASSERT_TRUE(downloader.request);
    EXPECT_FALSE(downloader.request->isDone());
    EXPECT_FALSE(refused->isDone()) << "even a refusal waits for the frame's end";
    ctx.step();
    EXPECT_TRUE(refused->isDone());
    EXPECT_FALSE(refused->succeeded());

    // The frames keep coming while the transfer waits on the server.
    const auto deadline = WallClock::now() + std::chrono::seconds(5);
    while (server.requests("/slow.txt") == 0 && WallClock::now() < deadline) ctx.step();
    // Proves that the transfer has reached the server before the 30 frames below; otherwise they
    // might pass while the request was still waiting to be sent.
    ASSERT_EQ(server.requests("/slow.txt"), 1);
    ctx.step(30);
    EXPECT_FALSE(downloader.request->isDone());
    EXPECT_TRUE(downloader.result.empty());

    server.release();
    while (downloader.result.empty() && WallClock::now() < deadline + std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ctx.step();
    }
    EXPECT_EQ(downloader.result, "at last");
}

TEST(CurlWebText, ASilentServerRunsIntoTheTimeout) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.answer("/slow.txt", {.body = "too late", .stall = true});
    LogCapture log;
    // 300 ms lies well inside the five seconds framesUntilDone allows, so the request has to end
    // by its own timeout and not by the helper giving up.
    CurlWebText web({.timeout = std::chrono::milliseconds(300)});
    const auto request = web.get(server.url("/slow.txt"));
    framesUntilDone(web, *request);
    ASSERT_TRUE(request->isDone());
    EXPECT_FALSE(request->succeeded());
    EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
    EXPECT_EQ(failureLines(log, server.url("/slow.txt")), 1);
}

TEST(CurlWebText, ClosingTheGameMidTransferNeitherHangsNorLeavesTheRequestWaiting) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.answer("/slow.txt", {.body = "never", .stall = true});
    server.answer("/queued.txt", {.body = "never either", .stall = true});
    // Declared outside the block so that both requests outlive the downloader and can be examined
    // after its destructor has run.
    std::shared_ptr<WebTextRequest> running, queued;
    const auto closing = WallClock::now();
    {
        CurlWebText web({.timeout = std::chrono::seconds(60)});
        running = web.get(server.url("/slow.txt"));
        const auto deadline = WallClock::now() + std::chrono::seconds(5);
        while (server.requests("/slow.txt") == 0 && WallClock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            web.endFrame();
        }
        ASSERT_EQ(server.requests("/slow.txt"), 1);
        // No endFrame follows this call, so only the destructor can complete this request, whether
        // or not the worker has picked it up.
        queued = web.get(server.url("/queued.txt"));
    }
    // Far below the transfer's own timeout: it was cut off, not waited for.
    EXPECT_LT(WallClock::now() - closing, std::chrono::seconds(30));
    for (const auto& r : {running, queued}) {
        ASSERT_TRUE(r->isDone());
        EXPECT_FALSE(r->succeeded());
        EXPECT_EQ(r->error(), "cancelled, the game is closing");
    }
}

TEST(CurlWebText, ARequestDroppedByItsCallerIsStillHandledQuietly) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.answer("/policy.txt", {.body = "text"});
    CurlWebText web;
    web.get(server.url("/policy.txt"));  // the scene that asked is gone
    const auto deadline = WallClock::now() + std::chrono::seconds(5);
    // With the returned handle discarded, the pending count is the one thing left to watch; it
    // must reach zero although nobody reads the answer.
    while (web.pendingCount() > 0 && WallClock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        web.endFrame();
    }
    EXPECT_EQ(web.pendingCount(), 0u);
}
