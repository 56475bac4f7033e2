// The host's framing, its reader of the extension's message, and its loop
// over a pipe.
#include "component/nativehost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "support/tempdir.h"

namespace tv {
namespace {

// Gives a bare length prefix, in the machine's own byte order because the bytes are copied
// straight from the integer. A case can so announce a length that its body does not match, such as
// 5 before "abc".
std::string lengthBytes(uint32_t n) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &n, 4);
    return s;
}

TEST(FrameReader, SplitsWholeMessagesAndRefusesLengthsAboveTheCap) {
    using S = FrameReader::Status;
    // `messages` holds the whole messages expected before the stream runs dry or is refused, and
    // `last` is the status that ended the reading. An empty body is a message of its own, so "two
    // and a part" yields "{}" and "" before the cut third one.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> messages;
        S last;
    } cases[] = {
        {"empty stream", "", {}, S::NeedMore},
        {"half a length", std::string("\x02\x00", 2), {}, S::NeedMore},
        {"short body", lengthBytes(5) + "abc", {}, S::NeedMore},
        {"two and a part",
         EncodeFrame("{}") + EncodeFrame("") + lengthBytes(3) + "x",
         {"{}", ""},
         S::NeedMore},
        {"at the cap", lengthBytes(16) + std::string(16, 'a'), {std::string(16, 'a')}, S::NeedMore},
        {"above the cap", lengthBytes(17) + std::string(17, 'a'), {}, S::TooLong},
        {"huge length", lengthBytes(0xffffffffu), {}, S::TooLong},
        {"good then huge", EncodeFrame("x") + lengthBytes(0x80000000u), {"x"}, S::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fed whole and fed byte by byte, the reader sees the same messages.
        for (bool bytewise : {false, true}) {
            // The cap of 16 is inclusive: a length of 16 passes and 17 is refused, even though the
            // body is there in full.
            FrameReader reader(16);
            std::vector<std::string> got;
            std::string m;
            S status = S::NeedMore;
            // Takes messages until the reader gives something else and leaves that last answer in
            // `status`, where the checks below the feeding find it.
            auto drain = [&] {
                while ((status = reader.next(m)) == S::Message) got.push_back(m);
            };
            if (bytewise) {
                for (char ch : c.bytes) {
                    reader.feed(&ch, 1);
                    drain();
                    // A refused length ends the feeding, as the rest cannot be split into messages
                    // any more. The drain after the loop asks once more, so the refusal has to
                    // last beyond the first call that reports it.
                    if (status == S::TooLong) break;
                }
            } else {
                reader.feed(c.bytes.data(), c.bytes.size());
            }
            drain();
            EXPECT_EQ(got, c.messages);
            EXPECT_EQ(status, c.last);
        }
    }
}

TEST(ParseHandOffMessage, ReadsTheFieldsAndNamesWhatIsWrong) {
    HandOffMessage m =
        ParseHandOffMessage(R"({"range":"select","href":"http://h/","clientX":12.7,"clientY":3,)"
                            R"("selectionHtml":"<b>","elementHtml":null,"extra":[1]})");
    EXPECT_EQ(m.range, "select");
    EXPECT_EQ(m.href, "http://h/");
    EXPECT_EQ(m.clientX, 12);
    EXPECT_EQ(m.clientY, 3);
    EXPECT_EQ(m.selectionHtml, "<b>");
    EXPECT_FALSE(m.elementHtml);
    struct Bad {
        const char* json;
        const char* says;
    } bad[] = {
        {"", "not JSON"},
        {"{\"range\":", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {"\"select\"", "not a JSON object"},
        {R"({"href":"h"})", "no \"range\""},
        {R"({"range":"select"})", "no \"href\""},
        {R"({"range":1,"href":"h"})", "\"range\" is not a text"},
        {R"({"range":"page","href":"h","clientX":"1"})", "\"clientX\" is not a number"},
        {R"({"range":"page","href":"h","clientY":1e300})", "\"clientY\" is out of range"},
        {R"({"range":"page","href":"h","elementHtml":{}})", "\"elementHtml\" is not a text"},
        // The address becomes tarvik's argument: only one with its scheme.
        {R"({"range":"page","href":"-stylesheet=/etc/passwd"})", "not an address with its scheme"},
        {R"({"range":"page","href":"--platform=x:y"})", "not an address with its scheme"},
        {R"({"range":"select","href":"/u:x/s:tarvik.l00"})", "not an address with its scheme"},
        {R"({"range":"page","href":" http://h/"})", "not an address with its scheme"},
        {R"({"range":"page","href":""})", "not an address with its scheme"},
        {R"({"range":"page","href":"http://h/","x":[[[[[[[[[1]]]]]]]]})", "nested too deeply"},
        {R"({"range":"page","href":"http://h/","cookies":{}})", "\"cookies\" is not a list"},
        {R"({"range":"page","href":"http://h/","cookies":[1]})", "a cookie is not a JSON object"},
        {R"({"range":"page","href":"http://h/","cookies":[{"name":"a"}]})", "no \"domain\""},
        {R"({"range":"page","href":"h:","cookies":[{"domain":"h","name":"a","secure":1}]})",
         "\"secure\" is not true or false"},
    };
    for (const Bad& b : bad) {
        try {
            ParseHandOffMessage(b.json);
            ADD_FAILURE() << b.json;
        } catch (const TvieError& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
}

// The browser's cookie objects become Netscape lines; one that cannot be
// written so (a tab or a line end in it, a domain that is no host name) is
// left out, never cut into lines of its own.
TEST(ParseHandOffMessage, CookiesBecomeNetscapeLines) {
    const std::string json =
        R"({"range":"page","href":"http://h/","cookies":[)"
        R"({"domain":"h","hostOnly":true,"path":"/","name":"sid","value":"v1",)"
        R"("httpOnly":true,"expirationDate":1893456000.75},)"
        R"({"domain":".h","secure":true,"path":"/x","name":"a","value":""},)"
        R"({"domain":"h","name":"tab","value":"a\tb"},)"
        R"({"domain":"h","name":"lf","value":"a\n.evil\tTRUE\t/\tFALSE\t0\tx\ty"},)"
        R"({"domain":"Set-Cookie: x=1","name":"n","value":"v"},)"
        R"({"domain":"h","name":"","value":"v"}]})";
    const HandOffMessage m = ParseHandOffMessage(json);
    EXPECT_EQ(m.cookieLines,
              (std::vector<std::string>{"#HttpOnly_h\tFALSE\t/\tFALSE\t1893456000\tsid\tv1",
                                        ".h\tTRUE\t/x\tTRUE\t0\ta\t"}));
    std::string many = R"({"range":"page","href":"http://h/","cookies":[)";
    for (std::size_t i = 0; i <= kMaxMessageCookies; ++i)
        many += std::string(i ? "," : "") + R"({"domain":"h","name":"n"})";
    EXPECT_THROW(ParseHandOffMessage(many + "]}"), TvieError);
    EXPECT_TRUE(ParseHandOffMessage(R"({"range":"page","href":"http://h/"})").cookieLines.empty());
}

struct NullDesktop : TvieDesktop {
    std::vector<std::string> starts;
    int shellOpen(const std::string& target, const std::string& param) override {
        starts.push_back(target + " " + param);
        return 42;
    }
    int shellOpenWithCookies(const std::string& target, const std::string& param,
                             const std::string& cookiesName) override {
        starts.push_back(target + " " + param + " cookies:" + cookiesName);
        return 42;
    }
    void messageBox(const std::string&, const std::string&) override {}
    void showInfo(const std::string&, const std::string&, const std::string&) override {}
};

// Runs the loop over a pipe with `input` and returns the replies and status.
std::pair<std::vector<nlohmann::json>, int> runHost(const std::string& input, NullDesktop& desktop,
                                                    const std::string& self) {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    // The input is written before anything reads it, so it must fit into the pipe's buffer. A
    // larger one would block here forever.
    EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // Closing the writing end gives the loop its end of file. Left open, the loop would wait for
    // another message and never return.
    close(in[1]);
    int status = RunNativeHost(in[0], out[1], desktop, self);
    close(in[0]);
    // This must come before the reading below, since read() returns 0 only once no writing end is
    // open. The replies wait in the pipe until then, so they too must fit its buffer.
    close(out[1]);
    std::string bytes;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) bytes.append(buf, n);
    close(out[0]);
    FrameReader reader;
    reader.feed(bytes.data(), bytes.size());
    std::vector<nlohmann::json> replies;
    for (std::string m; reader.next(m) == FrameReader::Status::Message;) {
        replies.push_back(nlohmann::json::parse(m));
    }
    // Bytes left over here would mean that the host wrote an incomplete frame.
    EXPECT_EQ(reader.pending(), 0u);
    return {replies, status};
}

TEST(RunNativeHost, AnswersEveryMessageAndStopsAtABrokenStream) {
    test::TempDir dir;
    const std::string self = TvieFileAddress(dir / "tvie-host");
    NullDesktop desktop;
    auto [replies, status] =
        runHost(EncodeFrame(R"({"range":"select","href":"http://h/p","selectionHtml":"<i>"})") +
                    EncodeFrame("not json") + EncodeFrame(R"({"range":"page","href":"http://h/"})"),
                desktop, self);
    // An end of file between two messages is the normal end and gives 0.
    EXPECT_EQ(status, 0);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0], nlohmann::json({{"ok", true}}));
    // A message that is framed well but cannot be parsed costs one error reply and no more: the
    // third message is still answered.
    EXPECT_EQ(replies[1]["ok"], false);
    EXPECT_EQ(replies[1]["error"], "the message is not JSON");
    EXPECT_EQ(replies[2], nlohmann::json({{"ok", true}}));
    // The selection goes through a file named after "/s:", while the page entry passes its address
    // alone.
    EXPECT_EQ(desktop.starts, (std::vector<std::string>{dir / "tarvik /u:http://h/p/s:tarvik.l00",
                                                        dir / "tarvik http://h/"}));
    EXPECT_EQ(test::readBytes(dir / "tarvik.l00"), "<i>\r\n");

    // One byte above the cap, with no body sent: the host has to refuse by the length alone. It
    // replies once with the reason and ends with 1.
    auto [tooLong, tooLongStatus] = runHost(lengthBytes(kMaxHostMessage + 1), desktop, self);
    EXPECT_EQ(tooLongStatus, 1);
    ASSERT_EQ(tooLong.size(), 1u);
    EXPECT_EQ(tooLong[0]["error"], "the message is longer than allowed");

    // Ten bytes are announced and two arrive before the end of file. There is no message to
    // answer, so the host ends with 1 and sends nothing.
    auto [cut, cutStatus] = runHost(lengthBytes(10) + "{}", desktop, self);
    EXPECT_EQ(cutStatus, 1);
    EXPECT_TRUE(cut.empty());
}

// A program started for the browser gets its parameter after "--", so a
// page's address can never read as one of its options (nor Qt's).
TEST(PosixDesktop, AProgramGetsItsParameterAfterTheEndOfItsOptions) {
    test::TempDir dir;
    const std::string program = dir / "prog";
    test::writeBytes(
        program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    PosixDesktop desktop;
    EXPECT_EQ(desktop.shellOpen(program, "-stylesheet=/etc/passwd"), 42);
    // The program runs detached: its record is waited for, within a bound.
    for (int i = 0; i < 500 && ::access((program + ".args").c_str(), F_OK) != 0; ++i)
        ::usleep(10000);
    EXPECT_EQ(test::readBytes(program + ".args"), "--\n-stylesheet=/etc/passwd\n");
}

// An error that echoes a huge text still gives a reply the browser takes.
TEST(HandleHostMessage, RepliesStayUnderTheBrowsersLimit) {
    NullDesktop desktop;
    // Three MiB of "%" in the host's own address. A "%" followed by another "%" is no valid
    // escape, so the decoding fails before any start.
    const std::string huge(3u << 20, '%');
    std::string reply = HandleHostMessage(R"({"range":"page","href":"h"})", desktop,
                                          "file:///x/" + huge + "/tvie-host");
    EXPECT_LE(reply.size(), kMaxHostReply);
    // The reply must still parse, so a long error may not be shortened by cutting the finished
    // JSON text.
    EXPECT_EQ(nlohmann::json::parse(reply)["ok"], false);
    EXPECT_TRUE(desktop.starts.empty());
}

}  // namespace
}  // namespace tv
