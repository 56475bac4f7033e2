// TvNetGet against loopback servers: opening, headers, redirects, time-outs,
// connection failures, the body reader's chunk rules, saving, and the
// request-header hygiene.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "net/ratelimit.h"
#include "net/tvnetget.h"
#include "support/net_support.h"
#include "support/scripted_host.h"

namespace tv {
namespace {

using namespace nettest;
using test::ScriptedHost;

// 1 MiB, or exactly 4096 chunks of 256 bytes, so a full read of a body this long ends on a chunk
// boundary with no short tail.
constexpr std::size_t kBig = 1 << 20;

// Runs one loopback server and one TvNetGet session for a test. SetUp registers the routes, starts
// the server and opens the session; a test then opens an address, reads it and looks at DataText,
// NetError() and the recorded statuses. Handlers run on the server's side while the test waits in
// net, so the two stalling routes are held by the shared gate, which a test leaves shut to force a
// time-out or a stop.
class NetHttp : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& s = server.srv;
        s.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><a href=\"x\">x</a></html>", "text/html; charset=x");
        });
        s.Get("/fixed", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(patternBody(1000), "application/octet-stream");
        });
        // Sends 3000 bytes without a Content-Length. The provider is called again with the offset
        // reached so far: 0, 700, 1400, 2100 and 2800. At 2800 substr gives just the 200 bytes
        // left, and the call at 3000 ends the body.
        s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t off, httplib::DataSink& sink) {
                if (off >= 3000) {
                    sink.done();
                    return true;
                }
                std::string part = patternBody(3000).substr(off, 700);
                sink.write(part.data(), part.size());
                return true;
            });
        });
        s.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/html");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(patternBody(kBig), "application/octet-stream");
        });
        // First of two hops: /r1 answers 302 to /r2, which answers 301 to /final. X-Hop is set on
        // the middle answer alone, so finding it after the open would mean that headers of a
        // passed hop were kept.
        s.Get("/r1", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/r2", 302);
        });
        s.Get("/r2", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Hop", "r2");
            res.set_redirect("/final", 301);
        });
        s.Get("/final", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("final", "text/html");
        });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd", 302);
        });
        // The forty fillers carry 4000 bytes of values and X-Long another 5000, so the raw head is
        // longer than 9000 bytes even before names and line ends are counted.
        s.Get("/long-headers", [](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 40; ++i)
                res.set_header("X-Filler-" + std::to_string(i), std::string(100, 'f'));
            res.set_header("X-Long", std::string(5000, 'L'));
            res.set_content("ok", "text/plain");
        });
        // Returns the request's headers as the server parsed them, one "name: value" per line. A
        // header smuggled in through a line break would show up here as a line of its own.
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::string out;
            for (const auto& [k, v] : req.headers) out += k + ": " + v + "\n";
            res.set_content(out, "text/plain");
        });
        // Without the cookie the answer sets it and redirects to the same address, so a client
        // that does not send cookies back would go round until its redirect limit.
        s.Get("/cookie-loop", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Cookie").find("seen=1") != std::string::npos) {
                res.set_content("in", "text/html");
                return;
            }
            res.set_header("Set-Cookie", "seen=1; Path=/");
            res.set_redirect("/cookie-loop", 302);
        });
        // The body is the client's own port number. Two requests that read the same number
        // travelled on the same connection.
        s.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        s.Get("/stall-headers", [this](const httplib::Request&, httplib::Response& res) {
            gate.wait();
            res.set_content("late", "text/plain");
        });
        // Announces 2000 bytes, sends 1000 and then blocks on the gate. When the gate opens, the
        // provider returns false, which breaks the answer off, so the second half is never sent.
        s.Get("/stall-body", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(2000, "application/octet-stream",
                                     [this](size_t off, size_t, httplib::DataSink& sink) {
                                         if (off == 0) {
                                             std::string part = patternBody(1000);
                                             sink.write(part.data(), part.size());
                                             return true;
                                         }
                                         gate.wait();
                                         return false;
                                     });
        });
        server.start();
        net.NetInit("tarvik-test", 0, "");
        net.setTimeout(5000);
    }
    // The gate opens first because a stalled handler may still be waiting on it, and stopping the
    // server has to wait for its handlers to return.
    void TearDown() override {
        gate.open();
        net.NetClose();
        server.stop();
    }

    // Opens and reads one address; the engine state tells the rest.
    bool fetch(const std::string& path, int max = -1) {
        // A failed open skips the read, so false can come from either step and NetError() tells
        // which. The request is left open after a read; a caller that needs it gone calls
        // NetUrlClose itself.
        if (!net.NetUrlOpen(server.url(path), "")) return false;
        return net.NetUrlRead(false, max);
    }

    // The order of the members matters because they are destroyed in reverse. net holds a pointer
    // to host and must go before it, and the server's handlers use gate, so the gate has to
    // outlive the server.
    Watchdog watchdog;
    Gate gate;
    HttpServer server;
    ScriptedHost host{MsgResult::Abort};
    TvNetGet net{&host};
};

const std::regex kStatusRe(R"(reading url: (\d+) bytes read \((\d+|\?\?)%\) (\d+(\.\d)?)?k)");

// Follows one plain request from open to close. The size is known from the headers before the body
// is read, and the last status must report all 1000 bytes as 100 percent, in its text as well as
// in the number beside it.
TEST_F(NetHttp, FixedLengthBodyGivesSizeStatusAndExactLastStatus) {
    StatusLog log(net);
    ASSERT_TRUE(net.NetUrlOpen(server.url("/fixed"), ""));
    EXPECT_EQ(net.NetUrlHeader(2), "200");
    EXPECT_EQ(net.NetUrlHeader(4), "1000");
    EXPECT_EQ(net.UrlSize(), 1000);
    EXPECT_EQ(net.NetUrlHeader(3), "application/octet-stream");
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, patternBody(1000));
    ASSERT_FALSE(log.events.empty());
    // The groups in m point into the matched string, so the log's entry has to stay unchanged
    // until they have been compared.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log.events.back().first, m, kStatusRe)) << log.events.back().first;
    EXPECT_EQ(m[1], "1000");
    EXPECT_EQ(m[2], "100");
    EXPECT_EQ(log.events.back().second, 100);
    EXPECT_TRUE(log.paired);
    EXPECT_TRUE(net.NetUrlClose());
    // The first close ended the request, so a second one finds nothing to close and returns false.
    EXPECT_FALSE(net.NetUrlClose());
}

TEST_F(NetHttp, BodyWithoutLengthHasSizeZeroAndUnknownPercent) {
    StatusLog log(net);
    ASSERT_TRUE(net.NetUrlOpen(server.url("/chunked"), ""));
    EXPECT_EQ(net.UrlSize(), 0);
    EXPECT_EQ(net.NetUrlHeader(4), "0");
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, patternBody(3000));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log.events.back().first, m, kStatusRe));
    EXPECT_EQ(m[1], "3000");
    EXPECT_EQ(m[2], "??");
    EXPECT_EQ(net.StatusPer(), 0);
}

TEST_F(NetHttp, EmptyBodyReadsTrueWithOneStatus) {
    StatusLog log(net);
    ASSERT_TRUE(net.NetUrlOpen(server.url("/empty"), ""));
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, "");
    ASSERT_EQ(log.events.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log.events[0].first, m, kStatusRe)) << log.events[0].first;
    EXPECT_EQ(m[1], "0");
    EXPECT_EQ(m[2], "??");
}

// contentType() keeps the header value whole, while selector 3 cuts it at the semicolon. Selectors
// outside 0 to 4, here 5 and -1, give an empty string instead of failing.
TEST_F(NetHttp, ContentTypeSelectorDropsParameters) {
    ASSERT_TRUE(net.NetUrlOpen(server.url("/page"), ""));
    EXPECT_EQ(net.contentType(), "text/html; charset=x");
    EXPECT_EQ(net.NetUrlHeader(3), "text/html");
    EXPECT_EQ(net.NetUrlHeader(5), "");
    EXPECT_EQ(net.NetUrlHeader(-1), "");
}

// The named selectors are the numbers callers have always passed.
TEST_F(NetHttp, NamedHeaderSelectorsGiveWhatTheirNumbersGive) {
    ASSERT_TRUE(net.NetUrlOpen(server.url("/page"), ""));
    struct Case {
        NetHeader which;
        int number;
    };
    const Case cases[] = {{NetHeader::Response, 0},
                          {NetHeader::Request, 1},
                          {NetHeader::StatusCode, 2},
                          {NetHeader::ContentType, 3},
                          {NetHeader::UrlSize, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(net.NetUrlHeader(c.which), net.NetUrlHeader(c.number)) << c.number;
        // Two empty strings would also compare equal, so this makes sure that each selector really
        // delivers something for this page.
        EXPECT_NE(net.NetUrlHeader(c.which), "") << c.number;
    }
    EXPECT_EQ(net.NetUrlHeader(NetHeader::ContentType), "text/html");
}

TEST_F(NetHttp, RedirectChainEndsAtTheFinalHop) {
    ASSERT_TRUE(net.NetUrlOpen(server.url("/r1"), ""));
    EXPECT_EQ(net.statusCode(), 200);
    // The request name follows the redirects: it is the address of the last hop, not the one
    // passed to NetUrlOpen.
    EXPECT_EQ(net.NetUrlHeaderRequestName(), server.url("/final"));
    // Only the final hop's headers remain, and only its request.
    EXPECT_EQ(net.NetUrlHeaderByName("X-Hop"), "");
    EXPECT_EQ(net.NetUrlHeaderByName("Location"), "");
    // rfind with start position 0 can match at the beginning alone, so a result of 0 means "starts
    // with". The same idiom is used throughout these tests.
    EXPECT_EQ(net.NetUrlHeader(0).rfind("HTTP/1.1 200", 0), 0u);
    const std::string req = net.NetUrlHeader(1);
    // The request text separates its lines with NUL bytes, not CR LF. The explicit length keeps
    // the NUL in the std::string: "GET /final HTTP/1.1" has 19 characters and the NUL makes 20.
    EXPECT_EQ(req.rfind(std::string("GET /final HTTP/1.1\0", 20), 0), 0u);
    // Looks for the NUL, the header name and the address together: 1 + 16 characters, hence 17.
    // The leading NUL proves that Host starts a line.
    EXPECT_NE(req.find(std::string("\0Host: 127.0.0.1:", 17) + std::to_string(server.port)),
              std::string::npos);
    EXPECT_EQ(req.find("\r\n"), std::string::npos);
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, "final");
}

// The followed hops are counted; a request name that differs from the
// address only by escaping or a fragment is no redirect.
TEST_F(NetHttp, RedirectCountIsTheFollowedHops) {
    struct Case {
        std::string address;
        int redirects;
    };
    // /r1 passes /r2 and then reaches /final, which makes two hops. The second address changes in
    // its space and loses its fragment on the way out yet counts 0, and a local folder address
    // opens with no hop at all.
    const Case cases[] = {
        {server.url("/r1"), 2},
        {server.url("/page?x=a b#frag"), 0},
        {"file:///", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ASSERT_TRUE(net.NetUrlOpen(c.address, ""));
        EXPECT_EQ(net.NetUrlRedirectCount(), c.redirects);
        net.NetUrlClose();
    }
}

// A head far beyond 2048 bytes must arrive uncut, both as raw text and as a single 5000-byte value
// looked up by a lower-case name.
TEST_F(NetHttp, ResponseHeadersLongerThan2048AreAccepted) {
    ASSERT_TRUE(net.NetUrlOpen(server.url("/long-headers"), ""));
    EXPECT_GT(net.NetUrlHeader(0).size(), 9000u);
    EXPECT_EQ(net.NetUrlHeaderByName("x-long"), std::string(5000, 'L'));
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, "ok");
}

// An http server must not be able to send the client on to a local file. The open fails with the
// text for an unsupported scheme, leaves no request handle behind, and a read tried anyway returns
// false with no text.
TEST_F(NetHttp, RedirectToFileAddressIsRefused) {
    EXPECT_FALSE(net.NetUrlOpen(server.url("/to-file"), ""));
    EXPECT_EQ(net.NetError(), "The URL scheme could not be recognized, or is not supported.");
    EXPECT_EQ(net.HandleUrl(), 0u);
    EXPECT_FALSE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, "");
}

TEST_F(NetHttp, ServerThatStallsBeforeHeadersTimesOut) {
    // Replaces the fixture's 5000 ms, so the test ends soon after the server falls silent.
    net.setTimeout(300);
    EXPECT_FALSE(net.NetUrlOpen(server.url("/stall-headers"), ""));
    EXPECT_EQ(net.NetError(), "The request has timed out.");
    // The wait is not one blocking call: net keeps yielding to its host, and more than three
    // yields must have come within the 300 ms.
    EXPECT_GT(host.yields, 3);  // the window went on while it waited
}

// The head arrives in time, so the open succeeds and the size is known; the silence after the
// first 1000 bytes then fails the read. Those bytes stay in DataText, including the 232 that do
// not fill a chunk.
TEST_F(NetHttp, ServerThatStallsInTheBodyTimesOut) {
    net.setTimeout(300);
    ASSERT_TRUE(net.NetUrlOpen(server.url("/stall-body"), ""));
    EXPECT_EQ(net.UrlSize(), 2000);
    EXPECT_FALSE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.NetError(), "The request has timed out.");
    EXPECT_EQ(net.DataText, patternBody(1000));  // what came is kept
    EXPECT_FALSE(net.NetUrlRead(false, -1));     // the request stays dead
}

// The limit is checked after whole chunks, and reading ends once the total is above max. For
// 250000, 976 chunks give 249856, which is still below, and the 977th gives 250112.
TEST_F(NetHttp, MaxEndsAtTheFirst256ByteBoundaryAboveIt) {
    struct Case {
        int max;
        std::size_t bytes;
    };
    // A max of 0 still reads one chunk, because 256 is the first total above 0. 255 also ends at
    // 256, but 256 needs a second chunk, since the total must exceed the limit. -1 means no limit,
    // and a max beyond the body ends with the body.
    const Case cases[] = {{250000, 250112}, {0, 256},        {255, 256},     {256, 512},
                          {-1, kBig},       {2000000, kBig}, {1048575, kBig}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        StatusLog log(net);
        ASSERT_TRUE(fetch("/big", c.max));
        EXPECT_EQ(net.DataText.size(), c.bytes);
        EXPECT_EQ(net.DataText, patternBody(kBig).substr(0, c.bytes));
        std::smatch m;
        ASSERT_TRUE(std::regex_match(log.events.back().first, m, kStatusRe));
        EXPECT_EQ(m[1], std::to_string(c.bytes));
        net.NetUrlClose();
    }
}

// With a limit below the body's size, the percent measures progress towards the limit. 1954 chunks
// make 500224 bytes, or 100.04 percent of 500000, which rounds to 100; measured against the 1 MiB
// body it would be about 48.
TEST_F(NetHttp, MaxPercentIsComputedAgainstTheLimit) {
    StatusLog log(net);
    ASSERT_TRUE(fetch("/big", 500000));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log.events.back().first, m, kStatusRe));
    EXPECT_EQ(m[1], "500224");
    EXPECT_EQ(m[2], "100");  // 100 / 500000 * 500224, rounded
}

TEST_F(NetHttp, StopAfterAChunkEndsFalseOnAChunkBoundary) {
    // 1000 bytes come, then the server waits: a stop pressed when the first
    // chunks are shown ends the read there, on a chunk boundary.
    ASSERT_TRUE(net.NetUrlOpen(server.url("/stall-body"), ""));
    StatusLog log(net);
    // The stop is asked for from inside the status callback, while NetUrlRead is still running
    // further up the call stack. The read has to notice it and end by itself.
    log.onStatus = [&] { net.NetUrlReadStop(); };
    EXPECT_FALSE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.NetError(), TranslateErrorCode(kNetErrCancelled));
    EXPECT_GT(net.DataText.size(), 0u);
    // Of the 1000 bytes sent, the possible stopping points are 256, 512 and 768. The last 232
    // bytes do not fill a chunk and must not be added once the stop is asked for.
    EXPECT_LT(net.DataText.size(), 1000u);
    EXPECT_EQ(net.DataText.size() % 256, 0u);
    EXPECT_EQ(net.DataText, patternBody(net.DataText.size()));
}

TEST_F(NetHttp, CloseFromAYieldStopsTheReadInsteadOfPullingItAway) {
    ASSERT_TRUE(net.NetUrlOpen(server.url("/stall-body"), ""));
    // Starts as true so that the check below also proves that the yield ran and the close was
    // refused.
    bool closed = true;
    // The close arrives while NetUrlRead is using the request. It returns false and acts as a
    // stop, so the read ends with false and the request is still there to be closed afterwards.
    host.onYield = [&] { closed = net.NetUrlClose(); };
    EXPECT_FALSE(net.NetUrlRead(false, -1));
    EXPECT_FALSE(closed);
    EXPECT_TRUE(net.NetUrlClose());  // once the read is over, it closes
}

TEST_F(NetHttp, ReadUnderASpeedLimitTakesTheRatePerScriptedSecond) {
    // The scripted clock moves only while the reader waits out the limit, a
    // millisecond per wait; the bytes in each scripted second are the rate,
    // and a change at the fifth second holds from the next.
    using namespace std::chrono_literals;
    RateLimit limit;
    host.clock = Host::Clock::time_point{} + 1h;
    limit.setRate(100'000, *host.clock);
    net.setRateLimit(&limit);
    std::vector<std::size_t> atSecond;
    long seenIdles = 0;
    host.onYield = [&] {
        if (host.idles == seenIdles) return;
        seenIdles = host.idles;
        *host.clock += 1ms;
        if ((*host.clock).time_since_epoch() % 1s == 0s) {
            atSecond.push_back(net.DataText.size());
            if (atSecond.size() == 5) limit.setRate(200'000, *host.clock);
        }
    };
    ASSERT_TRUE(fetch("/big"));
    EXPECT_EQ(net.DataText, patternBody(kBig));
    ASSERT_GE(atSecond.size(), 7u);
    const std::size_t slack = 2 * 16384;
    for (std::size_t i = 1; i < atSecond.size(); ++i) {
        const std::size_t rate = i < 5 ? 100'000 : 200'000;
        EXPECT_NEAR(double(atSecond[i] - atSecond[i - 1]), double(rate), double(slack)) << i;
    }
    // 4 s at 100 kB/s, the rest at 200 kB/s: about 7.3 scripted seconds.
    EXPECT_NEAR(double(atSecond.size()), 4.0 + (kBig - 400'000) / 200'000.0, 1.0);
}

// The old file is five times as long as the new body. Without truncation 4000 bytes of 'z' would
// remain behind the saved data. With saving on, the body goes to the file and DataText stays
// empty.
TEST_F(NetHttp, SavingTruncatesAnExistingLongerFile) {
    // The process id keeps test programs that run at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "tvnet_save_" + std::to_string(::getpid());
    { std::ofstream(path, std::ios::binary) << std::string(5000, 'z'); }
    net.DataFilename = path;
    ASSERT_TRUE(net.NetUrlOpen(server.url("/fixed"), ""));
    ASSERT_TRUE(net.NetUrlRead(true, -1));
    EXPECT_EQ(readFile(path), patternBody(1000));
    EXPECT_EQ(net.DataText, "");
    std::filesystem::remove(path);
}

// A file the caller opened is written into and left open for it.
TEST_F(NetHttp, SavingIntoTheCallersOpenFile) {
    const std::string path = ::testing::TempDir() + "tvnet_fd_" + std::to_string(::getpid());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    net.DataFilename = "/nonexistent-dir-tvnet/unused.bin";
    ASSERT_TRUE(net.NetUrlOpen(server.url("/fixed"), ""));
    EXPECT_TRUE(net.NetUrlRead(WriteSink{fd}, -1));
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    ::close(fd);
    EXPECT_EQ(readFile(path), patternBody(1000));
    std::filesystem::remove(path);
}

// The file is created by the read, not by the open, so the request itself succeeds and the failure
// appears when saving starts. The message names the path.
TEST_F(NetHttp, SaveIntoAMissingFolderCannotCreateTheFile) {
    net.DataFilename = "/nonexistent-dir-tvnet/x.bin";
    ASSERT_TRUE(net.NetUrlOpen(server.url("/fixed"), ""));
    EXPECT_FALSE(net.NetUrlRead(true, -1));
    EXPECT_EQ(net.NetError(), "Can't create File /nonexistent-dir-tvnet/x.bin.");
}

TEST_F(NetHttp, WriteFailureAsksAbortRetryIgnore) {
    // On Linux this device can be opened, but every write to it fails with ENOSPC, which gives a
    // full disk on demand.
    net.DataFilename = "/dev/full";
    ASSERT_TRUE(net.NetUrlOpen(server.url("/fixed"), ""));
    // The answers are used up in order. Retry writes the same chunk again, which fails again and
    // asks a second time; Abort then ends the read. That is why two messages are expected from one
    // chunk.
    host.answers = {MsgResult::Retry, MsgResult::Abort};
    EXPECT_FALSE(net.NetUrlRead(true, -1));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(host.messages[0].text, "While saving the file, an error occured:\r\n" +
                                         std::string(std::strerror(ENOSPC)) + " (" +
                                         std::to_string(ENOSPC) + ")");
    // Abort leaves the write's reason for the caller to report.
    EXPECT_EQ(net.NetError(), std::string(std::strerror(ENOSPC)) + " (28)");

    // Ignore drops the chunk that could not be written and reads on to the
    // end: one question per chunk (256, 256, 256 and 232 bytes).
    host.messages.clear();
    // The scripted answers are spent by now, so this reply serves for every further question.
    host.fallback = MsgResult::Ignore;
    StatusLog log(net);
    ASSERT_TRUE(net.NetUrlOpen(server.url("/fixed"), ""));
    EXPECT_TRUE(net.NetUrlRead(true, -1));
    EXPECT_EQ(host.messages.size(), 4u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log.events.back().first, m, kStatusRe));
    // The status counts bytes read, not bytes saved: it reaches 1000 although none of the chunks
    // could be written.
    EXPECT_EQ(m[1], "1000");
}

// With no listener on the port the system refuses the connection, and this has its own text, apart
// from the one for a connection that was made and then lost.
TEST_F(NetHttp, RefusedPortFailsToConnect) {
    EXPECT_FALSE(net.NetUrlOpen("http://127.0.0.1:" + std::to_string(closedPort()) + "/x", ""));
    EXPECT_EQ(net.NetError(), "The attempt to connect to the server failed.");
}

TEST_F(NetHttp, AddressesThatCannotBeRequested) {
    struct Case {
        std::string address;
        std::string error;
    };
    // Three ways to fail before anything is sent: no scheme at all, a scheme that is not
    // supported, and an IPv6 host whose bracket is never closed. The first two share one text, the
    // last is reported as an invalid address.
    const Case cases[] = {
        {"127.0.0.1/page", "The URL scheme could not be recognized, or is not supported."},
        {"gopher://127.0.0.1/x", "The URL scheme could not be recognized, or is not supported."},
        {"http://[::1/x", "The URL is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_FALSE(net.NetUrlOpen(c.address, ""));
        EXPECT_EQ(net.NetError(), c.error);
    }
}

// The body of the first request was read to its end before the close, so its connection is free
// again. The second request has to come from the same client port.
TEST_F(NetHttp, SessionKeepsItsConnectionAlive) {
    ASSERT_TRUE(fetch("/port"));
    const std::string first = net.DataText;
    net.NetUrlClose();
    ASSERT_TRUE(fetch("/port"));
    net.NetUrlClose();
    EXPECT_EQ(net.DataText, first);
}

// A request closed with its body unread (the headers were all the caller
// wanted) keeps the connection for the next one when its body is small; a
// big one is cut off with its connection rather than read to the end.
TEST_F(NetHttp, ClosingUnreadSmallBodyKeepsTheConnection) {
    // Head and body in one go, as a file server sends them.
    HttpServer files;
    // Turns off the delay the system may put on small packets, so that the body is not held back
    // after the head.
    files.srv.set_tcp_nodelay(true);
    files.srv.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    files.srv.Get("/small.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(patternBody(3000), "application/zip");
    });
    files.srv.Get("/big.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(patternBody(kBig), "application/zip");
    });
    // The body is just three bytes long, but its head names no length, so the client cannot tell
    // this before it has read to the end.
    files.srv.Get("/chunked.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/zip",
                                         [](size_t off, httplib::DataSink& sink) {
                                             if (off > 0) {
                                                 sink.done();
                                                 return true;
                                             }
                                             sink.write("zip", 3);
                                             return true;
                                         });
    });
    files.start();
    // Makes a complete request and returns the client port it used, which stands for the
    // connection in the comparisons below. DataText is still readable after the close.
    auto port = [&] {
        EXPECT_TRUE(net.NetUrlOpen(files.url("/port"), ""));
        EXPECT_TRUE(net.NetUrlRead());
        net.NetUrlClose();
        return net.DataText;
    };
    const std::string first = port();
    ASSERT_TRUE(net.NetUrlOpen(files.url("/small.zip"), ""));
    EXPECT_EQ(net.UrlSize(), 3000);
    EXPECT_TRUE(net.NetUrlClose());
    // The same port as before means that the 3000 unread bytes were taken off the connection on
    // close, leaving it ready for this request.
    EXPECT_EQ(port(), first);

    ASSERT_TRUE(net.NetUrlOpen(files.url("/big.zip"), ""));
    EXPECT_TRUE(net.NetUrlClose());
    const std::string after = port();
    EXPECT_NE(after, first);
    // A body without a length may never end: it is cut off too.
    ASSERT_TRUE(net.NetUrlOpen(files.url("/chunked.zip"), ""));
    EXPECT_TRUE(net.NetUrlClose());
    // Compared with the port seen after the big file, since that is the connection the chunked
    // request could have reused.
    EXPECT_NE(port(), after);
    // The session reads on as usual.
    ASSERT_TRUE(net.NetUrlOpen(files.url("/small.zip"), ""));
    ASSERT_TRUE(net.NetUrlRead());
    EXPECT_EQ(net.DataText, patternBody(3000));
}

// A page that sets a cookie and sends the browser back to itself gets in on
// the second visit; the cookie lives as long as the session, and no longer.
TEST_F(NetHttp, SessionKeepsTheCookiesItReceives) {
    ASSERT_TRUE(fetch("/cookie-loop")) << net.NetError();
    EXPECT_EQ(net.DataText, "in");
    EXPECT_EQ(net.NetUrlHeaderRequestName(), server.url("/cookie-loop"));
    net.NetUrlClose();
    ASSERT_TRUE(fetch("/echo"));
    EXPECT_NE(net.DataText.find("Cookie: seen=1\n"), std::string::npos) << net.DataText;
    net.NetUrlClose();
    // A new NetInit replaces the session and its cookie store, so the same address is now asked
    // for without a cookie.
    net.NetInit("tarvik-test", 0, "");
    ASSERT_TRUE(fetch("/echo"));
    EXPECT_EQ(net.DataText.find("Cookie"), std::string::npos) << net.DataText;
}

// CR and LF are removed from the agent, and a lone LF inside a header line is removed as well,
// which glues the following text to the value: "Referer: a", LF, "X-Evil: 2" becomes "Referer:
// aX-Evil: 2". A CR LF pair in the header argument still separates headers, so accept arrives on
// its own line, spelled as given.
TEST_F(NetHttp, NoLineBreakFromAgentOrHeaderTextReachesTheRequest) {
    net.NetInit("agent\r\nX-Injected: 1", 0, "");
    ASSERT_TRUE(net.NetUrlOpen(server.url("/echo"), "Referer: a\nX-Evil: 2\r\naccept: */html\r\n"));
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    const std::string& seen = net.DataText;
    EXPECT_EQ(seen.find("\nX-Injected"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("\nX-Evil"), std::string::npos) << seen;
    EXPECT_NE(seen.find("User-Agent: agentX-Injected: 1\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Referer: aX-Evil: 2\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("accept: */html\n"), std::string::npos) << seen;
}

// Walks a session through its states without a server: before NetInit, open, closed, and refused
// because of the proxy mode.
TEST(NetSession, LifecycleTextsAndHandles) {
    ScriptedHost host{MsgResult::Abort};
    TvNetGet net(&host);
    StatusLog log(net);
    // Nothing open yet: the request cannot be made and the close fails.
    EXPECT_FALSE(net.NetUrlOpen("http://127.0.0.1:1/", ""));
    EXPECT_EQ(net.NetError(), "The Url is not valid (TvNetGet/6)");
    EXPECT_FALSE(net.NetClose());
    net.setTimeout(1234);
    EXPECT_EQ(net.Timeout(), 1234);

    // The first NetInit closes a session that was never there.
    std::uintptr_t h = net.NetInit("a", 0, "");
    EXPECT_NE(h, 0u);
    EXPECT_EQ(net.HandleInternetSession(), h);
    EXPECT_TRUE(net.sessionOpen());
    EXPECT_EQ(net.Status(), "ready");
    // Opening the first session does not clear the earlier error. It is the NetClose of a real
    // session, further down, that empties the text.
    EXPECT_EQ(net.NetError(), "The Url is not valid (TvNetGet/6)");
    net.setHandleInternetSession(99);  // stored only while the handle is 0
    EXPECT_EQ(net.HandleInternetSession(), h);

    EXPECT_TRUE(net.NetClose());
    EXPECT_EQ(net.NetError(), "");
    // The two texts differ in their first letter: NetInit leaves "ready" and NetClose leaves
    // "Ready".
    EXPECT_EQ(net.Status(), "Ready");
    EXPECT_FALSE(net.sessionOpen());

    // Proxy modes other than 0 and 1 open nothing.
    EXPECT_EQ(net.NetInit("a", 2, ""), 0u);
    EXPECT_FALSE(net.sessionOpen());
    EXPECT_TRUE(log.paired);
}

TEST(NetSession, NamedProxyModesAreTheSettingsNumbers) {
    TvNetGet net;
    EXPECT_NE(net.NetInit("a", NetProxyMode::Environment), 0u);
    EXPECT_NE(net.NetInit("a", NetProxyMode::Personal, "http://127.0.0.1:1"), 0u);
    EXPECT_TRUE(net.sessionOpen());
    // The refused mode returns 0 and also closes the session opened just before, so a caller
    // cannot go on with the old settings by mistake.
    EXPECT_EQ(net.NetInit("a", static_cast<NetProxyMode>(2)), 0u);
    EXPECT_FALSE(net.sessionOpen());
}

// The target file is opened and truncated before the request is checked. A read without a request
// therefore returns false, yet the old content is gone.
TEST(NetSession, ReadWithoutRequestFailsAndStillTruncatesTheFile) {
    const std::string path = ::testing::TempDir() + "tvnet_noreq_" + std::to_string(::getpid());
    { std::ofstream(path, std::ios::binary) << "old"; }
    TvNetGet net;
    net.NetInit("a", 0, "");
    net.DataFilename = path;
    EXPECT_FALSE(net.NetUrlRead(true, -1));
    EXPECT_EQ(net.NetError(), "The Url is not valid (TvNetGet/6)");
    EXPECT_EQ(readFile(path), "");
    std::filesystem::remove(path);
}

// Byte-exact answers from a raw socket.
class NetRaw : public ::testing::Test {
  protected:
    // Opens the session alone. Each test brings its own RawServer, whose handler gets the socket
    // and the request text and writes the reply byte by byte, including replies an HTTP library
    // would not produce.
    void SetUp() override {
        net.NetInit("tarvik-test", 0, "");
        net.setTimeout(5000);
    }
    Watchdog watchdog;
    ScriptedHost host{MsgResult::Abort};
    TvNetGet net{&host};
};

TEST_F(NetRaw, HeaderByNameMatchesWithoutCaseAndFirstWins) {
    RawServer srv([](int fd, const std::string&) {
        sendAll(fd,
                "HTTP/1.1 200 OK\r\nContent-Disposition: x\r\nCONTENT-DISPOSITION:second\r\n"
                "X-NoSpace:y\r\nX-Empty:\r\nContent-Length: 0\r\n\r\n");
    });
    ASSERT_TRUE(net.NetUrlOpen(srv.url("/"), ""));
    struct Case {
        const char* name;
        const char* value;
    };
    // Blanks around the name are ignored and so is case, and the first of two equal headers wins.
    // A value needs no blank after the colon. The name must match whole, so "Content" finds
    // nothing, and an absent header gives the same empty string as an empty one.
    const Case cases[] = {{"Content-disposition", "x"},
                          {" content-DISPOSITION ", "x"},
                          {"x-nospace", "y"},
                          {"X-Empty", ""},
                          {"Content", ""},
                          {"", ""},
                          {"Missing", ""}};
    for (const Case& c : cases) EXPECT_EQ(net.NetUrlHeaderByName(c.name), c.value) << c.name;
}

// The head promises 1000 bytes, but the connection ends after 300. The read fails, yet the text
// keeps all 300 bytes and the last status counts them, including the 44 beyond the first chunk.
TEST_F(NetRaw, BodyCutShortFailsWithTerminatedConnection) {
    RawServer srv([](int fd, const std::string&) {
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + patternBody(300));
    });
    StatusLog log(net);
    ASSERT_TRUE(net.NetUrlOpen(srv.url("/"), ""));
    EXPECT_FALSE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.NetError(), "The connection with the server has been terminated.");
    EXPECT_EQ(net.DataText, patternBody(300));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log.events.back().first, m, kStatusRe));
    EXPECT_EQ(m[1], "300");
}

TEST_F(NetRaw, ServerClosingWithoutAnswerIsATerminatedConnection) {
    RawServer srv([](int, const std::string&) {});
    EXPECT_FALSE(net.NetUrlOpen(srv.url("/"), ""));
    EXPECT_EQ(net.NetError(), "The connection with the server has been terminated.");
}

// Replies that break the rules of a response head are the server's fault,
// and say so; neither the address nor the connection is blamed.
TEST_F(NetRaw, BrokenResponseHeadsAreAnExtendedError) {
    // Builds a head of 400 lines of ordinary length that together exceed 400,000 bytes. The reply
    // above it in the list has one single line of 150,000 letters instead, so the limit on a line
    // and the limit on the whole head are both met.
    std::string many = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 400; ++i)
        many += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
    const std::string replies[] = {
        "garbage instead of a status line\r\n\r\nbody",
        "HTTP/1.1 200 OK\r\nX-Long: " + std::string(150000, 'L') +
            "\r\nContent-Length: 2\r\n\r\nok",
        many + "Content-Length: 2\r\n\r\nok",
    };
    for (const std::string& reply : replies) {
        SCOPED_TRACE(reply.substr(0, 20) + " (" + std::to_string(reply.size()) + " bytes)");
        RawServer srv([&](int fd, const std::string&) { sendAll(fd, reply); });
        EXPECT_FALSE(net.NetUrlOpen(srv.url("/"), ""));
        EXPECT_EQ(net.NetError(), "An extended error was returned from the server.");
    }
}

// A server that sends more than its Content-Length leaves the rest on the
// kept connection, where it would be read as the next answer's head: the next
// request is asked again on a new connection instead of failing.
TEST_F(NetRaw, BytesLeftOnAKeptConnectionAreNotTheNextAnswer) {
    RawServer srv([&](int fd, const std::string&) {
        // The first connection spoils itself after a correct answer; any later one answers
        // properly. The handler may refer to srv because no connection comes before the opens
        // below.
        if (srv.connections == 1) {
            sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none");
            // The extra bytes come after the answer is complete, as the next
            // request is on its way.
            std::string req;
            char buf[4096];
            // Waits for the end of the second request's head, in at most 100 polls of 20 ms, so
            // the handler gives up after about two seconds if that request never comes.
            for (int i = 0; i < 100 && req.find("\r\n\r\n") == std::string::npos; ++i) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0) continue;
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<std::size_t>(n));
            }
            // Behind the junk line stands a well-formed answer. A client that merely skipped the
            // junk would read "bad", so "two" proves that the old connection was given up.
            sendAll(fd, "left over\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nbad");
            return;
        }
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo");
    });
    ASSERT_TRUE(net.NetUrlOpen(srv.url("/1"), ""));
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, "one");
    ASSERT_TRUE(net.NetUrlOpen(srv.url("/2"), "")) << net.NetError();
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, "two");
    EXPECT_EQ(srv.connections, 2);
}

// An answer that libcurl itself refuses is a broken head and leaves the
// session able to ask again: the request after it, on the same engine, is
// answered normally and still carries the cookie the session received before.
TEST_F(NetRaw, AnAnswerCurlRefusesDoesNotBreakTheNextRequest) {
    struct Row {
        const char* reply;
        bool opens;
        const char* body;
    };
    const Row rows[] = {
        {"HTTP/1.1 200 OK\r\nSet-Cookie: seen=1; Path=/\r\nContent-Length: 3\r\n\r\none", true,
         "one"},
        // The first header line begins with a blank: a folded line with
        // nothing to fold onto.
        {"HTTP/1.1 200 OK\r\n X-Folded: yes\r\nContent-Length: 3\r\n\r\nbad", false, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo", true, "two"},
    };
    std::atomic<int> row{0};
    std::string lastRequest;  // written while the engine waits for the answer
    RawServer srv([&](int fd, const std::string& request) {
        lastRequest = request;
        sendAll(fd, rows[row].reply);
    });
    for (; row < 3; ++row) {
        SCOPED_TRACE(rows[row].reply);
        const Row& r = rows[row];
        ASSERT_EQ(net.NetUrlOpen(srv.url("/" + std::to_string(row)), ""), r.opens)
            << net.NetError();
        if (!r.opens) {
            EXPECT_EQ(net.NetError(), "An extended error was returned from the server.");
            continue;
        }
        ASSERT_TRUE(net.NetUrlRead(false, -1)) << net.NetError();
        EXPECT_EQ(net.DataText, r.body);
        net.NetUrlClose();
    }
    EXPECT_NE(lastRequest.find("\r\nCookie: seen=1\r\n"), std::string::npos) << lastRequest;
}

// A read into memory stops at the page limit with an error that names it and
// the address, holding no more than the limit; a length that says more fails
// before a byte is read. A cut below the limit (the scanner's max) and a
// saving read are no pages and pass.
TEST_F(NetRaw, PageReadsEndAtThePageLimit) {
    constexpr long long kLimit = 64 * 1024;
    const std::string endless = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    const std::string exact =
        "HTTP/1.1 200 OK\r\nContent-Length: 65536\r\n\r\n" + std::string(kLimit, 'x');
    const std::string closes = "HTTP/1.0 200 OK\r\n\r\n" + std::string(kLimit, 'x');
    const std::string claims = "HTTP/1.1 200 OK\r\nContent-Length: 65537\r\n\r\n";
    struct Row {
        const std::string& head;
        bool save;
        int max;
        bool ok;
        long long bytes;  // what the read kept
    };
    const Row rows[] = {
        {endless, false, -1, false, 0},
        {endless, false, 100000, false, 0},  // a max above the limit does not lift it
        {claims, false, -1, false, 0},
        {exact, false, -1, true, kLimit},
        {closes, false, -1, true, kLimit},   // grown to the limit, never to twice it
        {endless, false, 1000, true, 1024},  // a cut
        {endless, true, 100000, true, 100096},
    };
    const std::string path = ::testing::TempDir() + "tvnet_pagemax_" + std::to_string(::getpid());
    net.setPageMax(kLimit);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.head.substr(0, 40) + " save " + std::to_string(r.save) + " max " +
                     std::to_string(r.max));
        RawServer srv([&](int fd, const std::string&) {
            if (&r.head == &endless)
                sendEndless(fd, r.head);
            else
                sendAll(fd, r.head);
        });
        const std::string address = srv.url("/page.html");
        ASSERT_TRUE(net.NetUrlOpen(address, "")) << net.NetError();
        net.DataFilename = path;
        EXPECT_EQ(net.NetUrlRead(r.save, r.max), r.ok) << net.NetError();
        if (!r.ok) {
            EXPECT_EQ(net.NetError(),
                      "The page is longer than netpagemax (65536 bytes) - Url: " + address);
        }
        const long long kept = r.save ? static_cast<long long>(std::filesystem::file_size(path))
                                      : static_cast<long long>(net.DataText.size());
        EXPECT_EQ(kept, r.bytes);
        EXPECT_LE(net.DataText.capacity(), static_cast<std::size_t>(kLimit + 1));
        net.NetUrlClose();
    }
    std::filesystem::remove(path);
    net.setPageMax(0);
    EXPECT_EQ(net.pageMax(), 256LL << 20);
}

// A Content-Length that is not one plain number is a broken head: curl would
// end the body at whatever it read of it, so nothing of the answer is taken.
TEST_F(NetRaw, ALengthThatIsNoNumberIsABrokenHead) {
    struct Row {
        const char* lengths;
        bool opens;
    };
    const Row rows[] = {
        {"Content-Length: 0x9c2b\r\n", false},
        {"Content-Length: 3951 5\r\n", false},
        {"Content-Length: 3951\r\ncontent-length: 3952\r\n", false},
        {"Content-Length: 3951, 3951\r\n", false},
        {"Content-Length: +3951\r\n", false},
        {"Content-Length:\r\n", false},
        {"Content-Length: 3951\r\nCONTENT-LENGTH:\t3951 \r\n", true},
        {"Content-Length: 3951\r\n", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lengths);
        RawServer srv([&](int fd, const std::string&) {
            sendAll(fd,
                    std::string("HTTP/1.1 200 OK\r\n") + r.lengths + "\r\n" + patternBody(3951));
        });
        ASSERT_EQ(net.NetUrlOpen(srv.url("/f.zip"), ""), r.opens) << net.NetError();
        if (!r.opens) {
            EXPECT_EQ(net.NetError(), "An extended error was returned from the server.");
            EXPECT_EQ(net.HandleUrl(), 0u);
            EXPECT_FALSE(net.NetUrlRead(false, -1));
            continue;
        }
        EXPECT_EQ(net.UrlSize(), 3951);
        ASSERT_TRUE(net.NetUrlRead(false, -1));
        EXPECT_EQ(net.DataText, patternBody(3951));
        net.NetUrlClose();
    }
}

// The server sends 600 bytes and waits until a status has been shown. 88 bytes are then left over
// after two chunks; they join the remaining 400 to make the chunk that ends at 768 and a tail of
// 232.
TEST_F(NetRaw, StatusesCountWhole256ByteChunks) {
    Gate gate;
    RawServer srv([&](int fd, const std::string&) {
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + patternBody(600));
        gate.wait();
        sendAll(fd, patternBody(1000).substr(600));
    });
    StatusLog log(net);
    log.onStatus = [&] { gate.open(); };
    ASSERT_TRUE(net.NetUrlOpen(srv.url("/"), ""));
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    gate.open();
    // One status per whole chunk (600 bytes in: 256 and 512), then the rest.
    std::vector<std::string> totals;
    std::vector<int> percents;
    for (const auto& e : log.events) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(e.first, m, kStatusRe)) << e.first;
        totals.push_back(m[1]);
        percents.push_back(e.second);
    }
    EXPECT_EQ(totals, (std::vector<std::string>{"256", "512", "768", "1000"}));
    // Rounded to the nearest whole number: 25.6, 51.2, 76.8 and 100.
    EXPECT_EQ(percents, (std::vector<int>{26, 51, 77, 100}));
    EXPECT_EQ(net.DataText, patternBody(1000));
}

// A question shown from a yield (Stop, close) can stay open longer than the
// time-out while the server's answer waits in the socket: that is the user's
// time, not the server's silence.
TEST_F(NetRaw, AYieldLongerThanTheTimeoutIsNotSilence) {
    net.setTimeout(100);
    // Checks both waits, the one for the head inside NetUrlOpen and the one for more of the body
    // inside NetUrlRead.
    for (bool inBody : {false, true}) {
        SCOPED_TRACE(inBody);
        Gate gate;
        std::atomic<bool> asked{false};
        RawServer srv([&](int fd, const std::string&) {
            asked = true;
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n";
            if (inBody) sendAll(fd, head + patternBody(1000));
            gate.wait();
            sendAll(fd, inBody ? patternBody(2000).substr(1000) : head + patternBody(2000));
        });
        bool blocked = false;
        host.onYield = [&] {
            // The long yield must fall in the wait being tested: after the first bytes have been
            // read, or, for the head, once the request has reached the server. The flag is atomic
            // because the server's thread sets it.
            bool ready = inBody ? !net.DataText.empty() : asked.load();
            if (blocked || !ready) return;
            blocked = true;
            gate.open();  // the answer arrives while the question is open
            // Four times the time-out passes inside this one yield. A clock that kept running
            // through it would report a time-out although the data is already in the socket.
            std::this_thread::sleep_for(400ms);
        };
        ASSERT_TRUE(net.NetUrlOpen(srv.url("/"), "")) << net.NetError();
        EXPECT_TRUE(net.NetUrlRead(false, -1)) << net.NetError();
        // The callback holds references to variables of this round of the loop, so it must be gone
        // before they are.
        host.onYield = nullptr;
        gate.open();
        EXPECT_TRUE(blocked);
        EXPECT_EQ(net.DataText, patternBody(2000));
        net.NetUrlClose();
    }
}

// A stop asked for from one of the first statuses (one per chunk) acts at
// that chunk, also when the block that carried the chunk held the whole body:
// the text or the file holds exactly the chunks shown, and nothing follows.
TEST_F(NetRaw, StopFromAnEarlyStatusActsAtItsChunk) {
    const std::string body = patternBody(kBig);
    RawServer srv([&](int fd, const std::string&) {
        sendAll(fd,
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBig) + "\r\n\r\n" + body);
    });
    const std::string dir = ::testing::TempDir() + "tvnet_stop_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    { std::ofstream(dir + "/big.bin", std::ios::binary) << body; }
    struct Case {
        bool local;
        bool save;
        std::size_t stopAt;  // the status (counted from 1) that asks to stop
    };
    const Case cases[] = {{false, false, 2},
                          {false, true, 2},
                          {false, false, 64},
                          {true, false, 2},
                          {true, true, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.local) + std::to_string(c.save) + std::to_string(c.stopAt));
        net.DataFilename = dir + "/out.bin";
        ASSERT_TRUE(net.NetUrlOpen(c.local ? "file://" + dir + "/big.bin" : srv.url("/"), ""));
        StatusLog log(net);
        log.onStatus = [&] {
            if (log.events.size() == c.stopAt) net.NetUrlReadStop();
        };
        EXPECT_FALSE(net.NetUrlRead(c.save, -1));
        const std::string got = c.save ? readFile(net.DataFilename) : net.DataText;
        const std::string kept = body.substr(0, 256 * c.stopAt);
        EXPECT_EQ(got.size(), kept.size());
        EXPECT_TRUE(got == kept);
        ASSERT_EQ(log.events.size(), c.stopAt);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(log.events.back().first, m, kStatusRe));
        EXPECT_EQ(m[1], std::to_string(kept.size()));
        net.NetUrlClose();
    }
    // The rest of a file, written after the bytes it held: the stop cuts
    // only what came after them.
    const std::string rest = dir + "/rest.bin";
    { std::ofstream(rest, std::ios::binary) << "held bytes"; }
    const int fd = ::open(rest.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GT(::lseek(fd, 0, SEEK_END), 0);
    ASSERT_TRUE(net.NetUrlOpen("file://" + dir + "/big.bin", ""));
    {
        StatusLog log(net);
        log.onStatus = [&] {
            if (log.events.size() == 2) net.NetUrlReadStop();
        };
        EXPECT_FALSE(net.NetUrlRead(WriteSink{fd}, -1));
    }
    ::close(fd);
    EXPECT_TRUE(readFile(rest) == "held bytes" + body.substr(0, 512));
    net.NetUrlClose();
    std::filesystem::remove_all(dir);
}

// A Content-Length that a chunked body overrides can be far below the bytes
// read: the percent grows past 100 as the rule gives it, and stops at the
// largest a percent can hold instead of wrapping round.
TEST_F(NetRaw, PercentOfABodyFarLongerThanItsLengthStaysInRange) {
    constexpr std::size_t kBlock = 1 << 16;
    constexpr int kBlocks = 384;  // 24 MB
    RawServer srv([&](int fd, const std::string&) {
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n");
        char size[16];
        // A chunk's size line is in hexadecimal: 65536 is sent as 10000.
        std::snprintf(size, sizeof size, "%zx\r\n", kBlock);
        const std::string block = size + std::string(kBlock, 'x') + "\r\n";
        for (int i = 0; i < kBlocks; ++i) sendAll(fd, block);
        sendAll(fd, "0\r\n\r\n");
    });
    ASSERT_TRUE(net.NetUrlOpen(srv.url("/"), ""));
    EXPECT_EQ(net.UrlSize(), 1);
    StatusLog log(net);
    // Saving to the null device keeps the 24 MB out of DataText.
    net.DataFilename = "/dev/null";
    ASSERT_TRUE(net.NetUrlRead(true, -1)) << net.NetError();
    ASSERT_FALSE(log.events.empty());
    for (const auto& e : log.events) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(e.first, m, kStatusRe)) << e.first;
        EXPECT_EQ(m[2], std::to_string(e.second));
        // A wrapped percent would turn negative, so this is checked on all statuses and not just
        // on the last.
        EXPECT_GE(e.second, 0) << e.first;
    }
    EXPECT_EQ(log.events.front().second, 25600);  // 256 bytes of 1
    EXPECT_EQ(log.events.back().first.rfind("reading url: 25165824 bytes read (2147483647%)", 0),
              0u)
        << log.events.back().first;
    EXPECT_EQ(net.StatusPer(), 2147483647);
}

// A stop ends the request with the text of a cancelled operation, whether it
// comes while the server is silent, just as the head arrives, or in the body:
// the caller's log never shows an empty reason.
TEST_F(NetRaw, StopSaysTheOperationWasCancelled) {
    enum class When { BeforeTheHead, AsTheHeadArrives, InTheBody };
    for (When when : {When::BeforeTheHead, When::AsTheHeadArrives, When::InTheBody}) {
        SCOPED_TRACE(static_cast<int>(when));
        Gate gate;
        std::atomic<bool> asked{false};
        RawServer srv([&](int fd, const std::string&) {
            asked = true;
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n";
            if (when == When::InTheBody) sendAll(fd, head + patternBody(1000));
            gate.wait();
            if (when == When::AsTheHeadArrives) sendAll(fd, head + patternBody(2000));
        });
        // A new session clears the error left by the round before. Without this the text checked
        // at the end could be the old one.
        net.NetInit("tarvik-test", 0, "");
        ASSERT_EQ(net.NetError(), "");
        host.onYield = [&] {
            // Holds the stop back until the request has reached the server and, for the body case,
            // until some text has been read. Stopping earlier would test a different moment.
            if (!asked || (when == When::InTheBody && net.DataText.empty())) return;
            if (when == When::AsTheHeadArrives) {
                gate.open();
                std::this_thread::sleep_for(50ms);  // the head is in the socket
            }
            net.NetUrlReadStop();
        };
        // The stop may end the open or the read, depending on the moment. If the open fails, the
        // read is skipped, and its own error cannot replace the one being checked.
        bool ok = net.NetUrlOpen(srv.url("/"), "") && net.NetUrlRead(false, -1);
        host.onYield = nullptr;
        // Releases the server's handler, which in the cases other than the arriving head is still
        // waiting here.
        gate.open();
        EXPECT_FALSE(ok);
        EXPECT_EQ(net.NetError(), TranslateErrorCode(kNetErrCancelled));
        net.NetUrlClose();
    }
}

TEST_F(NetRaw, ProxyModeOneSendsTheFullAddressAndNamesTheRequestByIt) {
    RawServer proxy([](int fd, const std::string&) {
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: text/html\r\n\r\nok");
    });
    // The personal proxy has no bypass list, whatever the environment says.
    struct NoProxyAll {
        std::string saved;
        bool had = false;
        // Sets no_proxy to "*", which libcurl takes as "use no proxy for any host". The old value
        // is copied before it is overwritten, and had tells an unset variable from an empty one,
        // so the destructor can restore either, also when an ASSERT leaves the test early.
        NoProxyAll() {
            if (const char* v = std::getenv("no_proxy")) saved = v, had = true;
            ::setenv("no_proxy", "*", 1);
        }
        ~NoProxyAll() { had ? ::setenv("no_proxy", saved.c_str(), 1) : ::unsetenv("no_proxy"); }
    } noProxyAll;
    net.NetInit("a", 1, "http://127.0.0.1:" + std::to_string(proxy.port));
    // The host's name is reserved and leads nowhere, so an answer can only have come through the
    // proxy.
    ASSERT_TRUE(net.NetUrlOpen("http://far.example/dir/p.html", ""));
    EXPECT_EQ(net.NetUrlHeader(1).rfind("GET http://far.example/dir/p.html HTTP/1.1", 0), 0u);
    EXPECT_EQ(net.NetUrlHeaderRequestName(), "http://far.example/dir/p.html");
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, "ok");
}

// Only the path and the query are escaped; a host with non-ASCII letters
// goes to curl as written, which asks for it by its ASCII form.
TEST_F(NetRaw, InternationalHostIsNotEscaped) {
    std::string requestLine;
    RawServer proxy([&](int fd, const std::string& req) {
        // Stored before the reply is sent, so the line is complete by the time NetUrlOpen returns
        // with that reply.
        requestLine = req.substr(0, req.find("\r\n"));
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    });
    net.NetInit("a", 1, "http://127.0.0.1:" + std::to_string(proxy.port));
    // The host is written as two literals because a hex escape takes in all hex digits that follow
    // it, and the c of "cher" is one.
    ASSERT_TRUE(
        net.NetUrlOpen("http://b\xC3\xBC"
                       "cher.example/a b/\xC3\xA9.html?q=\xC3\xBC x",
                       ""))
        << net.NetError();
    // The host appears in its xn-- form without percent signs, while the blank in the path becomes
    // %20 and the accented letters are escaped byte by byte, two escapes each.
    EXPECT_EQ(requestLine,
              "GET http://xn--bcher-kva.example/a%20b/%C3%A9.html?q=%C3%BC%20x HTTP/1.1");
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, "ok");
}

TEST_F(NetRaw, TypeAndLengthComeWithoutLeadingBlanks) {
    // Tabs and mixed blanks before the values must not reach the caller, nor may blanks after the
    // length. Each entry brings its own line ends; the CR LF added behind it in the reply closes
    // the head.
    const char* const heads[] = {
        "Content-Type:\ttext/html\r\nContent-Length:\t1000\r\n",
        "Content-Type: \t text/html; charset=x\t\r\nContent-Length: \t1000\t \r\n",
    };
    for (const char* h : heads) {
        SCOPED_TRACE(h);
        RawServer srv([&](int fd, const std::string&) {
            sendAll(fd, std::string("HTTP/1.1 200 OK\r\n") + h + "\r\n" + patternBody(1000));
        });
        ASSERT_TRUE(net.NetUrlOpen(srv.url("/"), ""));
        EXPECT_EQ(net.NetUrlHeader(3), "text/html");
        EXPECT_EQ(net.contentType().rfind("text/html", 0), 0u);
        EXPECT_EQ(net.UrlSize(), 1000);
        EXPECT_EQ(net.NetUrlHeader(4), "1000");
        std::string v;
        // The lookup by query constant has to give the same cleaned values as the numbered
        // selectors. For the type just the beginning is compared, since the second head also
        // carries a charset.
        ASSERT_TRUE(net.NetUrlGetHeader(kQueryContentLength, v));
        EXPECT_EQ(v, "1000");
        ASSERT_TRUE(net.NetUrlGetHeader(kQueryContentType, v));
        EXPECT_EQ(v.rfind("text/html", 0), 0u);
        ASSERT_TRUE(net.NetUrlRead(false, -1));
        net.NetUrlClose();
    }
}

}  // namespace
}  // namespace tv
