// The chunk accounting without a server: blocks from a scripted source, a
// target that can refuse bytes, a scripted host and clock; the statuses,
// stops, limits, questions and Ignore outcomes from tables.
#include "net/readaccount.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/scripted_host.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using test::ScriptedHost;

// A body whose bytes differ from chunk to chunk, so a chunk out of place shows.
std::string body(std::size_t n) {
    std::string b(n, '\0');
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>('a' + (i + i / 256) % 26);
    return b;
}

// Totals 256, 512, ... for the first n chunks.
std::vector<long long> chunks(int n) {
    std::vector<long long> t;
    for (int i = 1; i <= n; ++i) t.push_back(256LL * i);
    return t;
}

std::vector<long long> operator+(std::vector<long long> a, const std::vector<long long>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The engine's side: records statuses, asks to stop on a chosen one.
class RecordingPort : public ReadPort {
  public:
    struct Status {
        long long total;
        std::string percentText;
        int percent;
    };
    std::vector<Status> statuses;
    std::size_t stopAtStatus = 0;  // counted from 1; 0: never
    bool stop = false;
    int abortedErrno = 0;

    void showStatus(const ReadStatus& status) override {
        const std::string text = ReadStatusText(status);
        const int percent = status.percent;
        static const std::regex re(
            R"(reading url: (\d+) bytes read \((\d+|\?\?)%\) (\d+(\.\d)?)?k)");
        std::smatch m;
        EXPECT_TRUE(std::regex_match(text, m, re)) << text;
        statuses.push_back({std::stoll(m[1].str()), m[2].str(), percent});
        if (statuses.size() == stopAtStatus) stop = true;
    }
    bool stopAsked() override { return stop; }
    void writeAborted(int err) override { abortedErrno = err; }

    std::vector<long long> totals() const {
        std::vector<long long> t;
        for (const Status& s : statuses) t.push_back(s.total);
        return t;
    }
};

// Takes bytes as a file does (at the offset given), and refuses them from
// one offset on as often as told, with ENOSPC.
class ScriptedTarget : public ChunkTarget {
  public:
    std::string bytes;
    long long failAt = -1;  // -1: never
    int failures = 0;       // how many writes over failAt fail
    int puts = 0;

    int put(long long at, std::string_view a, std::string_view b, std::size_t& written) override {
        ++puts;
        std::string all = std::string(a) + std::string(b);
        bytes.resize(static_cast<std::size_t>(at));
        long long end = at + static_cast<long long>(all.size());
        if (failures > 0 && failAt >= at && failAt < end) {
            --failures;
            std::size_t part = static_cast<std::size_t>(failAt - at);
            bytes.append(all, 0, part);
            written += part;
            return ENOSPC;
        }
        bytes += all;
        written += all.size();
        return 0;
    }
    void cut(long long at) override {
        if (static_cast<std::size_t>(at) < bytes.size()) bytes.resize(static_cast<std::size_t>(at));
    }
};

// Hands out the body in blocks, moving the scripted clock as each is given.
class ScriptedSource : public BlockSource {
  public:
    struct Block {
        std::size_t size;
        std::chrono::milliseconds advance{0};
    };
    ScriptedSource(ScriptedHost& host, std::vector<Block> blocks, bool failAtEnd)
        : host_(host), blocks_(std::move(blocks)), failAtEnd_(failAtEnd) {
        std::size_t n = 0;
        for (const Block& b : blocks_) n += b.size;
        body_ = body(n);
    }
    long long next(const char*& p) override {
        if (i_ == blocks_.size()) return failAtEnd_ ? -1 : 0;
        const Block& b = blocks_[i_++];
        *host_.clock += b.advance;
        p = body_.data() + pos_;
        pos_ += b.size;
        return static_cast<long long>(b.size);
    }
    const std::string& whole() const { return body_; }

  private:
    ScriptedHost& host_;
    std::vector<Block> blocks_;
    bool failAtEnd_;
    std::string body_;
    std::size_t i_ = 0;
    std::size_t pos_ = 0;
};

struct ReadRun {
    ScriptedHost host{MsgResult::Abort};
    RecordingPort port;
    ScriptedTarget target;
    ReadAccount account{&host, port, target, 16};
    bool ok = false;

    ReadRun() { host.clock = ReadAccount::Clock::time_point{} + 1h; }
    // Reads as the local reader does, with the closing status.
    std::string pull(std::vector<ScriptedSource::Block> blocks, int max = -1,
                     std::int64_t urlSize = 0, bool failAtEnd = false) {
        ScriptedSource source(host, std::move(blocks), failAtEnd);
        account.start(max, urlSize);
        account.timer().Init();
        account.timer().Start();
        ok = account.pull(source);
        account.timer().Finish();
        account.finish(ok);
        // As the engine does: the target ends at the count.
        if (account.sink().ahead() > 0) target.cut(account.sink().passed());
        return source.whole();
    }
};

TEST(ReadAccountRules, LimitsReservePercentAndRate) {
    struct Limit {
        int max;
        long long limit;
    };
    for (const Limit& c : {Limit{-1, -1}, Limit{-5, -1}, Limit{0, 256}, Limit{255, 256},
                           Limit{256, 512}, Limit{250000, 250112}, Limit{INT_MAX, 2147483648LL}})
        EXPECT_EQ(ReadLimitFor(c.max), c.limit) << c.max;

    struct Reserve {
        long long limit;
        std::int64_t urlSize;
        long long want;
    };
    const Reserve reserves[] = {
        {-1, 1000, 1000},
        {512, 1000, 512},
        {4096, 1000, 1000},
        {-1, 3000000000LL, 2147483647LL},  // a claim of gigabytes reserves 2 GB at most
    };
    for (const Reserve& c : reserves)
        EXPECT_EQ(ReadReserveFor(c.limit, c.urlSize), c.want) << c.limit << " " << c.urlSize;

    struct Percent {
        long long size, total;
        int percent;
    };
    const Percent percents[] = {
        {1000, 256, 26},
        {1000, 1000, 100},
        {500000, 500224, 100},
        {600, 768, 128},  // more than the length said
        {8, 1, 12},
        {8, 3, 38},  // halves to even: 12.5 and 37.5
        {1, 256, 25600},
        {1, 25165824, INT_MAX},
        {1000, 0, 0},
    };
    for (const Percent& c : percents)
        EXPECT_EQ(ReadPercent(c.size, c.total), c.percent) << c.size << " " << c.total;

    struct Rate {
        double kPerSec;
        const char* text;
    };
    for (const Rate& c : {Rate{12.34, "12.3"}, Rate{1.25, "1.2"}, Rate{1.35, "1.4"}, Rate{4.0, "4"},
                          Rate{0.04, "0"}, Rate{199.96, "200"}})
        EXPECT_EQ(ReadRateText(c.kPerSec), c.text) << c.kPerSec;
}

// The sink alone, as curl's write callback feeds it: whole chunks pass, the
// rest waits, the limit and the hold stop it where they say.
TEST(ChunkSinkRule, WholeChunksPassTheRestWaits) {
    struct Step {
        std::size_t n;
        bool final;
        long long total;
        std::size_t waiting;
    };
    struct Case {
        const char* name;
        long long limit;
        long long hold;
        std::vector<Step> steps;
        bool limitReached;
    };
    const Case cases[] = {
        {"no limit",
         -1,
         -1,
         {{600, false, 512, 88}, {400, false, 768, 232}, {0, true, 1000, 0}},
         false},
        {"small blocks",
         -1,
         -1,
         {{100, false, 0, 100}, {100, false, 0, 200}, {100, false, 256, 44}},
         false},
        {"short final", -1, -1, {{100, true, 100, 0}}, false},
        {"limit", 512, -1, {{1000, false, 512, 0}, {1000, true, 512, 0}}, true},
        {"limit inside a final block", 768, -1, {{700, true, 700, 0}}, false},
        {"hold", -1, 256, {{1000, false, 256, 744}, {0, true, 256, 744}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTarget target;
        ChunkSink sink(target);
        sink.setLimit(c.limit);
        sink.setHold(c.hold);
        const std::string b = body(4000);
        std::size_t fed = 0;
        for (const Step& s : c.steps) {
            EXPECT_TRUE(sink.deliver(b.data() + fed, s.n, s.final));
            fed += s.n;
            EXPECT_EQ(sink.total(), s.total);
            EXPECT_EQ(sink.waiting(), s.waiting);
        }
        EXPECT_EQ(sink.limitReached(), c.limitReached);
        EXPECT_EQ(sink.passed(), sink.total());
        // What a held block brought whole is in the target already, ahead.
        EXPECT_EQ(target.bytes, b.substr(0, static_cast<std::size_t>(sink.total()) + sink.ahead()));
    }
}

// The first 64 statuses come one per chunk, however the bytes came in
// blocks; later ones only when the status interval has passed on the clock,
// and the closing one always. Yields are spaced by the same clock. max ends
// the read at the first chunk boundary above it and is what the percent is
// computed against; a stop ends it at the chunk whose status asked for it.
TEST(ReadAccountStatuses, FromTables) {
    using Block = ScriptedSource::Block;
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        int max;
        std::int64_t urlSize;
        std::size_t stopAtStatus;
        bool failAtEnd;
        bool ok;
        std::vector<long long> totals;
        long long bytes;
        long yields;
    };
    const Case cases[] = {
        {"one block, four chunks",
         {{1000}},
         -1,
         1000,
         0,
         false,
         true,
         chunks(3) + std::vector<long long>{1000},
         1000,
         1},
        {"small blocks", {{100}, {100}, {100}, {100}}, -1, 400, 0, false, true, {256, 400}, 400, 1},
        {"empty body", {}, -1, 0, 0, false, true, {0}, 0, 0},
        {"64 by chunk, then none on a still clock",
         {{64 * 256 + 1000}},
         -1,
         0,
         0,
         false,
         true,
         chunks(64) + std::vector<long long>{64 * 256 + 1000},
         64 * 256 + 1000,
         1},
        {"64 by chunk, then by time",
         {{64 * 256}, {1000, 20ms}, {1000, 5ms}, {1000, 20ms}},
         -1,
         0,
         0,
         false,
         true,
         chunks(64) + std::vector<long long>{17152, 19200, 19384},
         19384,
         3},
        {"max below a chunk", {{1000}}, 255, 1000, 0, false, true, {256}, 256, 0},
        {"max inside the third chunk",
         {{1000}},
         600,
         1000,
         0,
         false,
         true,
         {256, 512, 768},
         768,
         1},
        {"max above the body",
         {{1000}},
         5000,
         1000,
         0,
         false,
         true,
         chunks(3) + std::vector<long long>{1000},
         1000,
         1},
        {"stop at the second status", {{1000}}, -1, 1000, 2, false, false, {256, 512}, 512, 1},
        {"stop at the 64th status",
         {{100000}},
         -1,
         100000,
         64,
         false,
         false,
         chunks(64),
         64 * 256,
         1},
        {"stop at a later status",
         {{64 * 256}, {1000, 20ms}, {1000, 20ms}},
         -1,
         0,
         65,
         false,
         false,
         chunks(64) + std::vector<long long>{17152},
         17152,
         2},
        {"source fails", {{1000}}, -1, 1000, 0, true, false, chunks(3), 768, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadRun r;
        r.port.stopAtStatus = c.stopAtStatus;
        const std::string whole = r.pull(c.blocks, c.max, c.urlSize, c.failAtEnd);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.account.stopped(), c.stopAtStatus != 0);
        EXPECT_EQ(r.port.totals(), c.totals);
        EXPECT_EQ(r.account.sink().total(), c.bytes);
        EXPECT_EQ(r.target.bytes, whole.substr(0, static_cast<std::size_t>(c.bytes)));
        EXPECT_EQ(r.host.yields, c.yields);
        EXPECT_TRUE(r.host.messages.empty());
    }
}

TEST(ReadAccountStatuses, PercentAgainstTheLengthOrMax) {
    struct Case {
        int max;
        std::int64_t urlSize;
        std::vector<std::string> texts;
        std::vector<int> percents;
    };
    const Case cases[] = {
        {-1, 1000, {"26", "51", "77", "100"}, {26, 51, 77, 100}},
        {-1, 0, {"??", "??", "??", "??"}, {0, 0, 0, 0}},  // no length: unknown
        {600, 1000, {"43", "85", "128"}, {43, 85, 128}},  // against max, not the length
        {-1, 1, {"25600", "51200", "76800", "100000"}, {25600, 51200, 76800, 100000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " " + std::to_string(c.urlSize));
        ReadRun r;
        r.pull({{1000}}, c.max, c.urlSize);
        std::vector<std::string> texts;
        std::vector<int> percents;
        for (const auto& s : r.port.statuses) {
            texts.push_back(s.percentText);
            percents.push_back(s.percent);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(percents, c.percents);
    }
}

// A write that fails asks Abort/Retry/Ignore once per failing chunk: Retry
// writes it again, Ignore counts it as read and leaves it out, Abort ends the
// read false with the write's reason for the engine.
TEST(ReadAccountWriteFailures, AbortRetryIgnore) {
    struct Case {
        const char* name;
        long long failAt;
        int failures;
        std::vector<MsgResult> answers;  // then the fallback
        MsgResult fallback;
        bool ok;
        std::size_t questions;
        std::string kept;  // of the 1000-byte body, as the file holds it
        bool ignored;
        int abortedErrno;
    };
    const std::string b = body(1000);
    const Case cases[] = {
        {"full disk, Ignore each chunk", 0, 1000, {}, MsgResult::Ignore, true, 4, "", true, 0},
        {"one failure, Retry", 512, 1, {MsgResult::Retry}, MsgResult::Abort, true, 1, b, false, 0},
        {"one failure inside a chunk, Ignore",
         600,
         1,
         {MsgResult::Ignore},
         MsgResult::Abort,
         true,
         1,
         b.substr(0, 512) + b.substr(768),
         true,
         0},
        {"Abort", 512, 1000, {}, MsgResult::Abort, false, 1, b.substr(0, 512), false, ENOSPC},
        {"Retry, then Abort",
         0,
         1000,
         {MsgResult::Retry},
         MsgResult::Abort,
         false,
         2,
         "",
         false,
         ENOSPC},
        {"Cancel counts as Abort",
         256,
         1000,
         {MsgResult::Cancel},
         MsgResult::Abort,
         false,
         1,
         b.substr(0, 256),
         false,
         ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadRun r;
        r.target.failAt = c.failAt;
        r.target.failures = c.failures;
        r.host.answers.assign(c.answers.begin(), c.answers.end());
        r.host.fallback = c.fallback;
        r.pull({{1000}}, -1, 1000);
        EXPECT_EQ(r.ok, c.ok);
        ASSERT_EQ(r.host.messages.size(), c.questions);
        EXPECT_EQ(r.host.messages[0].text, "While saving the file, an error occured:\r\n" +
                                               std::string(std::strerror(ENOSPC)) + " (28)");
        EXPECT_EQ(r.host.messages[0].buttons, MsgButtons::AbortRetryIgnore);
        EXPECT_EQ(r.host.messages[0].icon, MsgIcon::Critical);
        // The file is cut to the bytes passed on when a chunk was left out.
        EXPECT_EQ(r.target.bytes.substr(0, static_cast<std::size_t>(r.account.sink().passed())),
                  c.kept);
        EXPECT_EQ(r.account.sink().ignored(), c.ignored);
        EXPECT_EQ(r.port.abortedErrno, c.abortedErrno);
        // An ignored chunk still counts as read: the closing status says 1000.
        if (c.ok) EXPECT_EQ(r.port.totals().back(), 1000);
    }
}

// Without a host nobody can be asked: a failed write aborts, and nothing
// yields.
TEST(ReadAccountWriteFailures, WithoutAHostAFailedWriteAborts) {
    RecordingPort port;
    ScriptedTarget target;
    target.failAt = 0;
    target.failures = 1;
    ReadAccount account(nullptr, port, target, 16);
    account.start(-1, 1000);
    account.timer().Init();
    const std::string b = body(1000);
    EXPECT_FALSE(account.deliver(b.data(), b.size(), false));
    EXPECT_EQ(port.abortedErrno, ENOSPC);
    EXPECT_TRUE(port.statuses.empty());
}

// curl's callback hands a block to the sink, which takes one chunk and holds;
// the engine's loop then shows each held chunk before the next goes on.
TEST(ReadAccountStatuses, ABlockFedToTheSinkIsShownChunkByChunk) {
    ReadRun r;
    r.account.start(-1, 1000);
    r.account.timer().Init();
    r.account.timer().Start();
    const std::string b = body(1000);
    EXPECT_TRUE(r.account.sink().deliver(b.data(), b.size(), false));
    EXPECT_TRUE(r.account.sink().held());
    EXPECT_EQ(r.account.sink().total(), 256);
    EXPECT_TRUE(r.port.statuses.empty());
    // Its whole chunks are written at once all the same, ahead of the count.
    EXPECT_EQ(r.target.puts, 1);
    EXPECT_EQ(r.target.bytes, b.substr(0, 768));
    EXPECT_TRUE(r.account.settleHolds(false));
    EXPECT_FALSE(r.account.sink().held());
    EXPECT_EQ(r.port.totals(), chunks(3));
    EXPECT_TRUE(r.account.deliver("", 0, true));
    r.account.finish(true);
    EXPECT_EQ(r.port.totals(), chunks(3) + std::vector<long long>{1000});
    EXPECT_EQ(r.target.bytes, b);
    EXPECT_EQ(r.target.puts, 2);
}

}  // namespace
}  // namespace tv
