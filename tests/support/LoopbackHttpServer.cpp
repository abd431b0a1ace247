/*
 * Answers HTTP requests over plain sockets with responses a test has set. The constructor opens a
 * listening socket and starts one accepting thread, which gives each connection a thread of its
 * own to read the path, look up the answer, wait if it is stalled, send it and close. One mutex
 * guards the answers, counts, open descriptors and both flags, as the test's thread and the
 * server's threads share them. Shutdown has a fixed order: set the flags, wake everything, join
 * the accepting thread, then the connections.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// One send may take only part of the data, so the loop moves on by what was taken. MSG_NOSIGNAL
// turns a closed peer into an error return; without it SIGPIPE could end the test process.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;  // the client went away (a cut-off download)
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The request's path, from "GET /path HTTP/1.1"; empty when the head did not arrive.
std::string readRequestPath(int fd) {
    std::string head;
    char buffer[2048];
    // The head can arrive in pieces, so the search covers all that was gathered. The limit is
    // tested before each read, so head can grow to at most 65535 + 2048 = 67583 bytes.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return {};
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives 6 - 3 - 1 = 2 characters from
    // index 4: "/a". A query string stays part of the path.
    const std::size_t start = head.find(' ');
    const std::size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    if (end == std::string::npos) return {};
    return head.substr(start + 1, end - start - 1);
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    // Every failed step here just returns, which leaves listenFd_ at -1 and no thread started; the
    // destructor copes with that state.
    if (::pipe(wakeFds_) != 0) return;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname then reads back which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    listenFd_ = fd;
    port_ = ntohs(address.sin_port);
    // Started last, because the loop reads listenFd_ and wakeFds_ without the mutex.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        // The accepting thread tests stopping_ under this same mutex, so a new connection is
        // either in openFds_ and shut down here, or closed there without being served.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        releasedAll_ = true;
        // Wakes connections blocked in recv as well.
        for (const int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    }
    released_.notify_all();
    if (wakeFds_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(wakeFds_[1], &byte, 1);
    }
    // The accepting thread goes first because it appends to connections_; once it has ended, the
    // vector can be walked without a lock. The mutex must be free here, since each connection
    // takes it before it ends.
    if (acceptThread_.joinable()) acceptThread_.join();
    for (std::thread& t : connections_) t.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    for (const int fd : wakeFds_)
        if (fd >= 0) ::close(fd);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// A second answer for a path replaces the first. A connection that has already fetched its answer
// keeps its own copy.
void LoopbackHttpServer::answer(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(response);
}

void LoopbackHttpServer::redirect(const std::string& from, const std::string& location, int status) {
    Response r;
    r.status = status;
    r.body = "moved";
    r.headers = {{"Location", location}};
    answer(from, std::move(r));
}

void LoopbackHttpServer::release() {
    {
        std::lock_guard lock(mutex_);
        releasedAll_ = true;
    }
    released_.notify_all();
}

// Counted when the answer is looked up, before any stall, so a test can see that a stalled request
// has arrived. Paths that get a 404 are counted too.
int LoopbackHttpServer::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

int LoopbackHttpServer::closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);  // never listened on, so a connection is refused
    return ntohs(address.sin_port);
}

void LoopbackHttpServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // Looked at before the listening socket, so a connection waiting at shutdown is not taken
        // up.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        // Listed before its thread starts, so the destructor can reach a connection still blocked
        // in recv.
        openFds_.push_back(fd);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

// Returns a copy, so the caller can wait and send without the mutex while answer() changes the
// map.
LoopbackHttpServer::Response LoopbackHttpServer::responseFor(const std::string& path) {
    std::lock_guard lock(mutex_);
    ++requests_[path];
    auto it = answers_.find(path);
    if (it != answers_.end()) return it->second;
    Response missing;
    missing.status = 404;
    missing.body = "not here";
    return missing;
}

// One request per connection: the answer says "Connection: close".
void LoopbackHttpServer::serve(int fd) {
    const std::string path = readRequestPath(fd);
    if (!path.empty()) {
        const Response r = responseFor(path);
        if (r.stall) {
            std::unique_lock lock(mutex_);
            // The wait gives up the mutex while it sleeps, so other connections are still served.
            // The flag also lets through a request that arrives after the release.
            released_.wait(lock, [this] { return releasedAll_; });
        }
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + reasonPhrase(r.status) + "\r\n";
        for (const auto& [name, value] : r.headers) head += name + ": " + value + "\r\n";
        if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        head += "Content-Type: text/plain\r\nConnection: close\r\n\r\n";
        // The flag is copied under the lock and the sending done outside it, so a slow client
        // holds nobody up. A stalled request let go by the destructor finds it true and sends
        // nothing.
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            stopping = stopping_;
        }
        if (!stopping && sendAll(fd, head.data(), head.size())) sendAll(fd, r.body.data(), r.body.size());
    }
    // Unlisting and closing share one lock; otherwise the destructor could shut down a descriptor
    // number the system had already given to something else.
    std::lock_guard lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::close(fd);
}
