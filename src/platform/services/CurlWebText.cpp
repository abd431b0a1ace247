#include "platform/services/CurlWebText.h"

#include "platform/core/Log.h"
#include "platform/services/Utf8.h"
#include "platform/services/WebAddress.h"

#include <curl/curl.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

struct Job {
    std::uint64_t id;
    std::string url;
};

struct Outcome {
    std::uint64_t id;
    bool ok = false;
    std::string text;
    std::string error;
};

// How long the worker sleeps in libcurl's poll when nothing wakes it; a new request or the
// shutdown wakes it at once.
constexpr int kPollMilliseconds = 1000;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool restrictToHttp(CURL* easy) {
#if LIBCURL_VERSION_NUM >= 0x075500
    return curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
    const long http = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    return curl_easy_setopt(easy, CURLOPT_PROTOCOLS, http) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, http) == CURLE_OK;
#endif
}

}  // namespace

// Everything that touches libcurl. The queue and the finished list are shared with the main
// thread under the mutex; the running transfers belong to the worker thread alone.
class CurlWebText::Worker {
public:
    explicit Worker(const CurlWebTextOptions& options) : options_(options) {
        initialiseCurlOnce();
        multi_ = curl_multi_init();
        if (multi_) thread_ = std::thread([this] { run(); });
    }

    ~Worker() {
        stopping_ = true;
        if (thread_.joinable()) {
            curl_multi_wakeup(multi_);
            thread_.join();
        }
        if (multi_) curl_multi_cleanup(multi_);
    }

    void post(Job job) {
        if (!multi_) {
            finished(Outcome{job.id, false, {}, "libcurl could not be started"});
            return;
        }
        {
            std::lock_guard lock(mutex_);
            queued_.push_back(std::move(job));
        }
        curl_multi_wakeup(multi_);
    }

    std::vector<Outcome> takeFinished() {
        std::lock_guard lock(mutex_);
        return std::exchange(finished_, {});
    }

private:
    struct Transfer {
        Worker* owner = nullptr;
        std::uint64_t id = 0;
        CURL* easy = nullptr;
        std::string body;
        bool tooLarge = false;
        long refusedStatus = 0;  // an error status whose body was not read
        char error[CURL_ERROR_SIZE] = {};
    };

    void run() {
        while (!stopping_) {
            startQueued();
            int running = 0;
            curl_multi_perform(multi_, &running);
            collectDone();
            if (stopping_) break;
            curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
        }
        // Shutting down: whatever still runs is dropped where it stands.
        for (auto& [easy, transfer] : running_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
        }
        running_.clear();
    }

    void startQueued() {
        std::deque<Job> jobs;
        {
            std::lock_guard lock(mutex_);
            jobs.swap(queued_);
        }
        for (Job& job : jobs) start(job);
    }

    void start(const Job& job) {
        CURL* easy = curl_easy_init();
        if (!easy) {
            finished(Outcome{job.id, false, {}, "libcurl could not make a transfer"});
            return;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->owner = this;
        transfer->id = job.id;
        transfer->easy = easy;
        if (!restrictToHttp(easy)) {
            curl_easy_cleanup(easy);
            finished(Outcome{job.id, false, {}, "libcurl cannot be limited to http and https"});
            return;
        }
        const auto timeout = static_cast<long>(options_.timeout.count());
        curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options_.maxRedirects));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);         // no alarm signals on a worker thread
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // the size cap counts decoded bytes
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBytes));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Vantrel");
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Worker::progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            finished(Outcome{job.id, false, {}, "libcurl could not start the transfer"});
            return;
        }
        running_.emplace(easy, std::move(transfer));
    }

    void collectDone() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto it = running_.find(easy);
            if (it == running_.end()) continue;
            Outcome outcome = outcomeOf(*it->second, code);
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
            running_.erase(it);
            finished(std::move(outcome));
        }
    }

    Outcome outcomeOf(Transfer& t, CURLcode code) const {
        Outcome o{t.id, false, {}, {}};
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        // The server's own error status says the most, whatever happened to the body after it.
        if (t.refusedStatus != 0) {
            o.error = fmt::format("HTTP {}", t.refusedStatus);
        } else if (status >= 400) {
            o.error = fmt::format("HTTP {}", status);
        } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            o.error = fmt::format("larger than {} bytes", options_.maxBytes);
        } else if (code == CURLE_TOO_MANY_REDIRECTS) {
            o.error = fmt::format("more than {} redirects", options_.maxRedirects);
        } else if (code != CURLE_OK) {
            o.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
        } else if (status < 200 || status > 299) {
            o.error = fmt::format("HTTP {}", status);
        } else if (!isValidUtf8(t.body)) {
            o.error = "not UTF-8";
        } else {
            o.ok = true;
            o.text = std::move(t.body);
        }
        return o;
    }

    void finished(Outcome outcome) {
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(outcome));
    }

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        // A redirect's own body is skipped; an error page is not worth reading at all.
        if (status >= 300 && status <= 399) return n;
        if (status < 200 || status > 299) {
            t.refusedStatus = status;
            return 0;
        }
        if (n > t.owner->options_.maxBytes - t.body.size()) {
            t.tooLarge = true;
            return 0;
        }
        t.body.append(data, n);
        return n;
    }

    // A transfer step under way when the game closes stops at its next progress report.
    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(user)->owner->stopping_ ? 1 : 0;
    }

    const CurlWebTextOptions options_;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::deque<Job> queued_;
    std::vector<Outcome> finished_;
    std::atomic<bool> stopping_{false};
    std::map<CURL*, std::unique_ptr<Transfer>> running_;  // worker thread only
    std::thread thread_;
};

CurlWebText::CurlWebText(CurlWebTextOptions options)
    : options_(options), worker_(std::make_unique<Worker>(options_)) {}

CurlWebText::~CurlWebText() {
    worker_.reset();
    // The game is closing: whoever still holds a request sees it fail rather than wait forever.
    while (!waiting_.empty()) deliver(waiting_.begin()->first, false, {}, "cancelled, the game is closing");
}

std::shared_ptr<WebTextRequest> CurlWebText::get(const std::string& url) {
    auto request = std::make_shared<WebTextRequest>(url);
    const std::uint64_t id = nextId_++;
    waiting_.emplace(id, request);
    if (std::string refusal = webAddressRefusal(url); !refusal.empty())
        refused_.push_back({id, std::move(refusal)});
    else
        worker_->post({id, url});
    return request;
}

void CurlWebText::endFrame() {
    for (Refusal& r : std::exchange(refused_, {})) deliver(r.id, false, {}, std::move(r.error));
    for (Outcome& o : worker_->takeFinished()) deliver(o.id, o.ok, std::move(o.text), std::move(o.error));
}

void CurlWebText::deliver(std::uint64_t id, bool ok, std::string text, std::string error) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    const std::shared_ptr<WebTextRequest> request = std::move(it->second);
    waiting_.erase(it);
    if (ok)
        Log::info("web text: {} ({} bytes)", printableAddress(request->url()), text.size());
    else
        Log::info("web text: {} failed: {}", printableAddress(request->url()), error);
    request->finish(ok, std::move(text), std::move(error));
}

// Read by sanitizer builds only (kept in this file so that it is linked wherever libcurl is).
// LeakSanitizer's exit scan follows dynamic TLS blocks through its hook on __tls_get_addr; with the
// TLS modules libcurl brings in and those Mesa loads and unloads, that record goes stale and the scan
// crashes. Without the hook the blocks are still reached through the thread's own DTV.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
