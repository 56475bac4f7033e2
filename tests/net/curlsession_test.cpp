// How the session waits on its connection: asleep on the socket, never in a
// loop of looks, and with the acknowledgements a two-write server waits for
// sent at once.
#include "net/curlsession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/tvnetget.h"
#include "support/net_support.h"
#include "support/scripted_host.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using nettest::Gate;
using nettest::RawServer;
using nettest::sendAll;
using nettest::Watchdog;
using test::ScriptedHost;

// Reads one request head from fd; false when the client went away.
bool readRequest(int fd) {
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        req.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// This process's end of its connection to the port: the socket whose peer
// is 127.0.0.1:port.
int clientSocketTo(int port) {
    for (int fd = 3; fd < 1024; ++fd) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 &&
            a.sin_family == AF_INET && ntohs(a.sin_port) == port)
            return fd;
    }
    return -1;
}

constexpr const char* kEmptyAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";

// A head that takes a while to come is waited for asleep on the socket: a
// few sleeps of the longest slice, not thousands of looks in a row.
TEST(CurlSessionWait, AWaitSleepsOnTheSocketInsteadOfLooking) {
    Watchdog watchdog;
    RawServer srv([](int fd, const std::string&) {
        std::this_thread::sleep_for(100ms);
        sendAll(fd, kEmptyAnswer);
    });
    ScriptedHost host;
    auto session = CurlSession::Open(&host, CurlOptions{});
    ASSERT_TRUE(session);
    session->setTimeout(5000);
    const bool stop = false;
    ASSERT_EQ(session->request(srv.url("/"), "", stop), 0);
    EXPECT_EQ(session->head("").statusCode, 200);
    EXPECT_GT(session->waits(), 0u);
    // 100 ms in slices of 10 ms; a loop of looks counted thousands.
    EXPECT_LT(session->waits(), 100u);
}

// On a kept connection the kernel learns that each answer is followed by a
// request and holds its acknowledgements back to ride on that request. A
// server that writes the head and the body in two writes (Nagle on) waits
// for that acknowledgement before the body: every wait asks for them at once.
TEST(CurlSessionWait, AWaitAcknowledgesAtOnceOnAKeptConnection) {
    Watchdog watchdog;
    constexpr int kAnswered = 6;
    Gate last;
    RawServer srv([&](int fd, const std::string&) {
        for (int i = 0; i < kAnswered; ++i) {
            if (i > 0 && !readRequest(fd)) return;
            sendAll(fd, kEmptyAnswer);
        }
        if (!readRequest(fd)) return;
        last.wait(std::chrono::seconds(10));
        sendAll(fd, kEmptyAnswer);
    });
    ScriptedHost host;
    auto session = CurlSession::Open(&host, CurlOptions{});
    ASSERT_TRUE(session);
    session->setTimeout(5000);
    const bool stop = false;
    for (int i = 0; i < kAnswered; ++i) {
        ASSERT_EQ(session->request(srv.url("/"), "", stop), 0) << i;
        session->endTransfer();
    }
    // Looked at from a yield after the session began to wait for the last answer.
    int quickAck = -1;
    unsigned long long waitsBefore = session->waits();
    host.onYield = [&] {
        if (quickAck >= 0 || session->waits() == waitsBefore) return;
        const int fd = clientSocketTo(srv.port);
        int v = 0;
        socklen_t len = sizeof v;
        if (fd >= 0 && ::getsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &v, &len) == 0) quickAck = v;
        last.open();
    };
    ASSERT_EQ(session->request(srv.url("/"), "", stop), 0);
    EXPECT_EQ(srv.connections.load(), 1);
    EXPECT_EQ(quickAck, 1);
}

// A read that stops at its limit a little short of the body's end (a page
// the crawl reads only so far) leaves a small rest: it is read and dropped on
// the close, and the next request goes out on the same connection.
TEST(CurlSessionWait, ASmallRestPastTheReadLimitKeepsTheConnection) {
    Watchdog watchdog;
    Gate rest;
    RawServer srv([&](int fd, const std::string&) {
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(50000, 'a'));
        rest.wait(std::chrono::seconds(10));
        sendAll(fd, std::string(50000, 'b'));
        if (readRequest(fd)) sendAll(fd, kEmptyAnswer);
    });
    ScriptedHost host;
    TvNetGet net(&host);
    net.NetInit("tarvik-test", 0, "");
    net.setTimeout(5000);
    ASSERT_TRUE(net.NetUrlOpen(srv.url("/page.html"), ""));
    ASSERT_TRUE(net.NetUrlRead(false, 5000));
    rest.open();
    net.NetUrlClose();
    ASSERT_TRUE(net.NetUrlOpen(srv.url("/next.html"), ""));
    EXPECT_EQ(net.statusCode(), 200);
    EXPECT_EQ(srv.connections.load(), 1);
}

}  // namespace
}  // namespace tv
