/*
 * Runs a scripted HTTP server on a thread of its own, so a download client can be shown cut,
 * silent, redirected or refused transfers. A test queues Answer values with script(); each
 * complete request takes the next one, and its "Range" header is recorded for ranges().
 * Connections are handled one after another, one request each. A pipe carries the stop signal: the
 * waits in waitFor() watch it beside their socket, which lets the destructor end the thread. The
 * script and the recorded ranges are shared between threads under one mutex.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the download tests. It serves one body and
// answers each request by a script of answers, in order, then by the default answer:
// the body, honouring "Range" with 206 (416 for a range past the end).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vk::testing {

struct Answer {
    enum class Kind { Body, Status, Redirect };
    Kind kind = Kind::Body;
    bool honourRange = true;                   // Body: answer a range with 206
    // The default npos is larger than any body, so the std::min in answer() then sends everything.
    std::size_t cutAfter = std::string::npos;  // Body: close after this many body bytes
    std::chrono::milliseconds silence{0};      // Body: then hold the connection silent
    int status = 200;                          // Status: answer this with a short text
    std::string location;                      // Redirect: 302 to this path

    static Answer body() { return {}; }
    // Answers 200 with the whole body even when a range was asked for, so a resuming client has to
    // start over.
    static Answer ignoringRange() {
        Answer a;
        a.honourRange = false;
        return a;
    }
    static Answer cutOff(std::size_t bytes) {
        Answer a;
        a.cutAfter = bytes;
        return a;
    }
    // For example, stalling(10, 200ms) sends the headers and 10 body bytes, stays quiet for 200 ms
    // and then closes.
    static Answer stalling(std::size_t bytes, std::chrono::milliseconds quiet) {
        Answer a;
        a.cutAfter = bytes;
        a.silence = quiet;
        return a;
    }
    static Answer withStatus(int code) {
        Answer a;
        a.kind = Kind::Status;
        a.status = code;
        return a;
    }
    // The path is sent as the Location header unchanged. The request that follows it takes the
    // next scripted answer, like any other.
    static Answer redirect(std::string path) {
        Answer a;
        a.kind = Kind::Redirect;
        a.location = std::move(path);
        return a;
    }
};

class TestHttpServer {
  public:
    explicit TestHttpServer(std::string body) : body_(std::move(body)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so tests running side by side do not collide;
        // getsockname() then tells which one it was.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        int fds[2];
        (void)::pipe2(fds, O_CLOEXEC);
        stopRead_ = fds[0];
        stopWrite_ = fds[1];
        // Started last, because serve() reads the descriptors set above without a lock. The socket
        // already listens by now, so a client may connect as soon as the constructor returns.
        thread_ = std::thread([this] { serve(); });
    }
    // The byte is never read, so the pipe stays readable and each later waitFor() reports the stop
    // too. The descriptors are closed only after the join, while no thread can still be using
    // them.
    ~TestHttpServer() {
        (void)::write(stopWrite_, "x", 1);
        thread_.join();
        ::close(listener_);
        ::close(stopRead_);
        ::close(stopWrite_);
    }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // The path is for the client's benefit only: answer() never looks at it.
    std::string url(const std::string& path = "/model.gguf") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void script(std::vector<Answer> answers) {
        std::lock_guard lock(mutex_);
        // Replaces answers not yet used; the ranges recorded so far are kept.
        script_.assign(answers.begin(), answers.end());
    }
    // The "Range" header of each request so far ("" when there was none), in order.
    std::vector<std::string> ranges() const {
        std::lock_guard lock(mutex_);
        return ranges_;
    }

  private:
    // Waits for `fd` to be ready or the server to stop; false when stopping.
    bool waitFor(int fd, short events, int timeoutMs = -1) const {
        pollfd fds[2] = {{fd, events, 0}, {stopRead_, POLLIN, 0}};
        ::poll(fds, 2, timeoutMs);
        // Only the stop pipe decides the result, so a wait that timed out also returns true.
        return fds[1].revents == 0;
    }

    void serve() {
        while (waitFor(listener_, POLLIN)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                answer(client);
                ::close(client);
            }
        }
    }

    // send() may take only part of the data, hence the loop. A size of 0 succeeds at once, which
    // is how cutOff(0) sends headers alone.
    bool sendAll(int client, const char* data, std::size_t size) const {
        while (size > 0) {
            if (!waitFor(client, POLLOUT)) {
                return false;
            }
            // Without MSG_NOSIGNAL, a client that hung up early would raise SIGPIPE and end the
            // whole test program.
            const ssize_t sent = ::send(client, data, size, MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    void answer(int client) {
        std::string request;
        char buffer[4096];
        // Headers may arrive in pieces, so reading goes on up to the blank line. A client that
        // leaves before that uses up no answer and records no range.
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!waitFor(client, POLLIN)) {
                return;
            }
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        std::string range;
        if (const auto at = request.find("\r\nRange: "); at != std::string::npos) {
            // 9 is the length of the text searched for, line break and space included.
            const auto start = at + 9;
            range = request.substr(start, request.find("\r\n", start) - start);
        }
        Answer next;
        {
            // Held only for this block, so a test can call script() or ranges() while an answer is
            // stalling. The range is stored before anything is sent: a client that has its
            // response will find it in ranges().
            std::lock_guard lock(mutex_);
            ranges_.push_back(range);
            if (!script_.empty()) {
                next = script_.front();
                script_.pop_front();
            }
        }
        std::string head;
        std::string_view body(body_);
        switch (next.kind) {
            case Answer::Kind::Status:
                body = "no such thing";
                head = "HTTP/1.1 " + std::to_string(next.status) + " Whatever\r\n";
                break;
            case Answer::Kind::Redirect:
                body = {};
                head = "HTTP/1.1 302 Found\r\nLocation: " + next.location + "\r\n";
                break;
            case Answer::Kind::Body: {
                std::size_t from = 0;
                if (next.honourRange && range.rfind("bytes=", 0) == 0) {
                    // stoull stops at the dash, so "bytes=4-" gives 4. An end position is ignored.
                    from = std::stoull(range.substr(6));
                }
                // With a body of 10 bytes, "bytes=10-" gets 416 and "bytes=4-" gets 206 with
                // "bytes 4-9/10" and 6 bytes, while "bytes=0-" gets a plain 200. The test for more
                // than 0 keeps an empty body from being answered with 416.
                if (from >= body_.size() && from > 0) {
                    body = {};
                    head = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                           std::to_string(body_.size()) + "\r\n";
                } else if (from > 0) {
                    body = body.substr(from);
                    head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                           std::to_string(from) + "-" + std::to_string(body_.size() - 1) + "/" +
                           std::to_string(body_.size()) + "\r\n";
                } else {
                    head = "HTTP/1.1 200 OK\r\n";
                }
                break;
            }
        }
        // The length is taken after the range but before cutAfter, so a client can tell that a cut
        // body is incomplete.
        head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        if (!sendAll(client, head.data(), head.size())) {
            return;
        }
        const std::size_t sent = std::min(body.size(), next.cutAfter);
        if (!sendAll(client, body.data(), sent)) {
            return;
        }
        if (next.silence.count() > 0) {
            // Both poll entries watch the stop pipe here, making this a sleep that the destructor
            // can interrupt.
            waitFor(stopRead_, POLLIN, static_cast<int>(next.silence.count()));
        }
    }

    std::string body_;
    int listener_ = -1;
    int stopRead_ = -1;
    int stopWrite_ = -1;
    unsigned short port_ = 0;
    // Guards script_ and ranges_; mutable so that the const ranges() can lock it.
    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    std::vector<std::string> ranges_;
    std::thread thread_;
};

}  // namespace vk::testing
