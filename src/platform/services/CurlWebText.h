#pragma once

#include "platform/services/WebText.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CurlWebTextOptions {
    // Both the connection and the whole transfer must finish within this.
    std::chrono::milliseconds timeout{WebText::kTimeoutSeconds * 1000};
    int maxRedirects = 3;
    std::size_t maxBytes = WebText::kMaxBytes;
};

// The desktop text download: libcurl on one worker thread that takes the queued requests and runs
// them side by side; the main thread hands the results over in `endFrame`, so a request is never
// done inside `get` and no frame waits on the network. Only http and https, also for redirects;
// TLS certificates are always checked. Each failed request writes one log line with its address and
// why it failed. Destroying the service aborts the transfers still running and joins the worker.
class CurlWebText : public WebText {
public:
    explicit CurlWebText(CurlWebTextOptions options = {});
    ~CurlWebText() override;
    CurlWebText(const CurlWebText&) = delete;
    CurlWebText& operator=(const CurlWebText&) = delete;

    std::shared_ptr<WebTextRequest> get(const std::string& url) override;
    void endFrame() override;

    // Requests asked for and not yet handed over.
    std::size_t pendingCount() const { return waiting_.size(); }

private:
    class Worker;
    struct Refusal {
        std::uint64_t id;
        std::string error;
    };

    void deliver(std::uint64_t id, bool ok, std::string text, std::string error);

    CurlWebTextOptions options_;
    std::unique_ptr<Worker> worker_;
    std::map<std::uint64_t, std::shared_ptr<WebTextRequest>> waiting_;
    std::vector<Refusal> refused_;  // addresses refused in `get`, failed at the next frame's end
    std::uint64_t nextId_ = 1;
};
