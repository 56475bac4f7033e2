// What the net engine tests share: loopback servers (cpp-httplib and a raw
// socket one for byte-exact answers), a gate that stalled handlers wait on, a
// status recorder and a watchdog that turns a hang into a failure. The host
// is the common one of support/scripted_host.h.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/tvnetget.h"
#include "support/loopback.h"

namespace tv::nettest {

using namespace std::chrono_literals;

// Aborts the test program when a test runs past its bound, so a hung network
// case fails with a message instead of hanging the run.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::milliseconds limit = 15s) {
        thread_ = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_);
            if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                std::fprintf(stderr, "watchdog: test still running after %lld ms\n",
                             static_cast<long long>(limit.count()));
                std::abort();
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// A stalled handler waits here (at most `bound`) until the test opens it.
class Gate {
  public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    bool wait(std::chrono::milliseconds bound = 5s) {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, bound, [this] { return open_; });
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

// cpp-httplib on 127.0.0.1 and a free port, served from its own thread. Add
// routes to `srv`, then start().
template <class S = httplib::Server>
class BasicHttpServer {
  public:
    template <class... A>
    explicit BasicHttpServer(A&&... a) : srv(std::forward<A>(a)...) {}
    ~BasicHttpServer() { stop(); }

    void start() {
        port = srv.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv.listen_after_bind(); });
        for (int i = 0; i < 500 && !srv.is_running(); ++i) std::this_thread::sleep_for(2ms);
    }
    void stop() {
        if (!thread_.joinable()) return;
        srv.stop();
        thread_.join();
    }
    std::string url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }

    S srv;
    int port = 0;

  private:
    std::thread thread_;
};
using HttpServer = BasicHttpServer<>;

// Sends all bytes (best effort: the client may have gone).
inline void sendAll(int fd, const std::string& bytes) {
    std::size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return;
        off += static_cast<std::size_t>(n);
    }
}

// A listening socket on 127.0.0.1 that hands each connection, with the
// request head it read, to a script; connections are served one after another.
class RawServer {
  public:
    using Script = std::function<void(int fd, const std::string& request)>;

    explicit RawServer(Script script) : script_(std::move(script)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~RawServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    int port = 0;
    std::atomic<int> connections{0};

  private:
    void run() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections;
            std::string req;
            char buf[4096];
            for (int i = 0; i < 250 && !stop_ && req.find("\r\n\r\n") == std::string::npos;) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0) {
                    ++i;
                    continue;
                }
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<std::size_t>(n));
            }
            script_(fd, req);
            ::close(fd);
        }
    }

    Script script_;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

using test::closedPort;

// Records the status events of one engine: every text with its percent, and
// whether the two events always came as a pair in the right order.
class StatusLog : public NetObserver {
  public:
    explicit StatusLog(TvNetGet& net) : net_(net) { net.setObserver(this); }
    ~StatusLog() override { net_.setObserver(nullptr); }
    void StatusChanged() override {
        if (pendingText_) paired = false;
        pendingText_ = true;
        text_ = net_.Status();
    }
    void StatusChangedPer() override {
        if (!pendingText_) paired = false;
        pendingText_ = false;
        events.emplace_back(text_, net_.StatusPer());
        if (onStatus) onStatus();
    }
    std::vector<std::pair<std::string, int>> events;
    bool paired = true;
    std::function<void()> onStatus;

  private:
    TvNetGet& net_;
    bool pendingText_ = false;
    std::string text_;
};

inline std::string readFile(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// Sends a head and then body bytes until the client goes away (or, as a
// bound, `most` bytes went): an answer that never ends.
inline void sendEndless(int fd, const std::string& head, long long most = 4LL << 30) {
    sendAll(fd, head);
    const std::string block(64 * 1024, 'e');
    for (long long sent = 0; sent < most; sent += static_cast<long long>(block.size())) {
        std::size_t off = 0;
        while (off < block.size()) {
            ssize_t n = ::send(fd, block.data() + off, block.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += static_cast<std::size_t>(n);
        }
    }
}

// Body bytes that show where a cut or a limit fell.
inline std::string patternBody(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 23);
    return s;
}

}  // namespace tv::nettest
