// The login files as files: which lines of a cookies file reach curl, the
// bound and the kinds of file it is read from, and which netrc is trusted.
#include "net/loginfiles.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fifo.h"
#include "support/tempdir.h"

namespace tv {
namespace {

const std::string kGood = "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123";

TEST(CookieFile, OnlyLinesOfTheFormatsShapeGetThrough) {
    struct Case {
        std::string line;
        bool kept;
    } cases[] = {
        {kGood, true},
        {"#HttpOnly_.example.org\tTRUE\t/app\tTRUE\t1999999999\tsid\tx y", true},
        {"example.org\tTRUE\t/\tFALSE\t0\tempty\t", true},  // an empty value is a value
        {"ALL", false},                                     // curl's own commands
        {"FLUSH", false},
        {"RELOAD", false},
        {"Set-Cookie: evil=1; domain=127.0.0.1", false},    // a header, not a line
        {"127.0.0.1\tFALSE\t/\tFALSE\t0\tsession", false},  // six fields
        {kGood + "\textra", false},                         // eight
        {"127.0.0.1\tYES\t/\tFALSE\t0\ta\tb", false},
        {"127.0.0.1\tFALSE\tnoslash\tFALSE\t0\ta\tb", false},
        {"127.0.0.1\tFALSE\t/\tFALSE\t-1\ta\tb", false},
        {"127.0.0.1\tFALSE\t/\tFALSE\t0\t\tb", false},      // no name
        {"\tFALSE\t/\tFALSE\t0\ta\tb", false},              // no domain
        {"Set-Cookie:x\tFALSE\t/\tFALSE\t0\ta\tb", false},  // curl's header prefix
        {"set-cookie: a=b\tFALSE\t/\tFALSE\t0\ta\tb", false},
        {"127.0.0.1\tFALSE\t/\tFALSE\t0\ta\tb\x01", false},
    };
    for (const Case& c : cases) {
        const CookieFileLines r = ParseCookieFile(c.line + "\n");
        EXPECT_EQ(r.lines.size(), c.kept ? 1u : 0u) << c.line;
        EXPECT_EQ(r.skipped, c.kept ? 0u : 1u) << c.line;
        if (c.kept && !r.lines.empty()) {
            EXPECT_EQ(r.lines[0], c.line);
        }
    }
}

TEST(CookieFile, CommentsAndEveryLineEndPassQuietly) {
    const CookieFileLines r = ParseCookieFile("# Netscape HTTP Cookie File\r\n\r\n" + kGood + "\r" +
                                              kGood + "\n#x\n" + kGood);
    EXPECT_EQ(r.lines, std::vector<std::string>(3, kGood));
    EXPECT_EQ(r.skipped, 0u);
}

TEST(CookieFile, ReadsOnlyABoundedRegularFile) {
    test::TempDir dir;
    CookieFileLines out;
    test::writeBytes(dir / "ok.txt", kGood + "\n");
    ASSERT_TRUE(ReadCookieFile(dir / "ok.txt", out));
    EXPECT_EQ(out.lines, std::vector<std::string>{kGood});

    test::writeBytes(dir / "big.txt", std::string(kCookieFileMax + 1, '#'));
    EXPECT_FALSE(ReadCookieFile(dir / "big.txt", out));
    EXPECT_EQ(errno, EFBIG);
    test::writeBytes(dir / "edge.txt", std::string(kCookieFileMax, '#'));
    EXPECT_TRUE(ReadCookieFile(dir / "edge.txt", out));

    EXPECT_FALSE(ReadCookieFile(dir.path(), out));
    EXPECT_FALSE(ReadCookieFile(dir / "missing.txt", out));
    test::FifoGuard fifo(dir / "fifo");
    EXPECT_FALSE(ReadCookieFile(dir / "fifo", out));
}

TEST(Netrc, UsedOnlyWhenNoOneElseMayReadIt) {
    test::TempDir home;
    bool refused = true;
    EXPECT_EQ(UsableNetrc(home.path(), refused), "");
    EXPECT_FALSE(refused);  // none there: nothing to say
    const std::string netrc = home / ".netrc";
    test::writeBytes(netrc, "machine 127.0.0.1 login a password b\n");
    for (mode_t mode : {0644, 0640, 0604, 0660}) {
        ::chmod(netrc.c_str(), mode);
        EXPECT_EQ(UsableNetrc(home.path(), refused), "") << std::oct << mode;
        EXPECT_TRUE(refused);
    }
    ::chmod(netrc.c_str(), 0600);
    EXPECT_EQ(UsableNetrc(home.path(), refused), netrc);
    EXPECT_FALSE(refused);
    ::chmod(netrc.c_str(), 0400);
    EXPECT_EQ(UsableNetrc(home.path().substr(0, home.path().size() - 1), refused), netrc);

    std::filesystem::remove(netrc);
    std::filesystem::create_directory(netrc);
    EXPECT_EQ(UsableNetrc(home.path(), refused), "");
    EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace tv
