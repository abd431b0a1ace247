#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 with a port of the system's choosing, run on threads of its
// own for tests of the text download. Each path has a canned answer; a stalled answer keeps the
// connection open without a word until `release()` or the server's end.
class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        bool sendLength = true;  // false: no Content-Length, the body ends when the connection closes
        bool stall = false;
    };

    LoopbackHttpServer();
    // Lets stalled answers go, closes every connection and joins the threads.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool listening() const { return listenFd_ >= 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;

    // A path with no answer gets a 404.
    void answer(const std::string& path, Response response);
    void redirect(const std::string& from, const std::string& location, int status = 302);
    // Stalled answers are sent now, and later ones no longer stall.
    void release();
    // Requests that reached the server for `path` so far.
    int requests(const std::string& path) const;

    // A port on 127.0.0.1 where nothing listens (taken and given back at once).
    static int closedPort();

private:
    void acceptLoop();
    void serve(int fd);
    Response responseFor(const std::string& path);

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};  // written at the end to wake the accepting thread
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releasedAll_ = false;
    bool stopping_ = false;
    std::map<std::string, Response> answers_;
    std::map<std::string, int> requests_;
    std::vector<int> openFds_;
    std::thread acceptThread_;
    std::vector<std::thread> connections_;
};
