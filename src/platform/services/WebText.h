#pragma once

#include "platform/core/RuntimeSystem.h"

#include <cstddef>
#include <memory>
#include <string>

// One text download. The service fills it in on the main thread, between frames, so a routine can
// `co_await *request` and then read it without locks.
class WebTextRequest {
public:
    explicit WebTextRequest(std::string url) : url_(std::move(url)) {}

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    // Done with a body the server sent with a 2xx status, within the size cap and valid UTF-8.
    bool succeeded() const { return done_ && ok_; }
    const std::string& text() const { return text_; }  // empty unless succeeded
    // Why it failed ("no network", "HTTP 404", "larger than 1048576 bytes", "not UTF-8", ...).
    const std::string& error() const { return error_; }

    // Called by the service (main thread only).
    void finish(bool ok, std::string text, std::string error) {
        done_ = true;
        ok_ = ok;
        text_ = ok ? std::move(text) : std::string();
        error_ = std::move(error);
    }

private:
    std::string url_;
    bool done_ = false;
    bool ok_ = false;
    std::string text_;
    std::string error_;
};

// Downloads short texts over HTTP(S) (the consent dialog's policy text) without ever holding up a
// frame: the transfer runs on a worker thread and the result is handed over on the main thread.
class WebText : public RuntimeSystem {
public:
    // A body larger than this fails the request (the transfer is cut off there).
    static constexpr std::size_t kMaxBytes = 1 << 20;
    static constexpr int kTimeoutSeconds = 10;

    // Starts a download; the request is done at a later frame, never inside this call. Only http and
    // https addresses are fetched; anything else fails the request with its reason.
    virtual std::shared_ptr<WebTextRequest> get(const std::string& url) = 0;
};
