// Taking the cookies file a browser hand-off brings: used only when it is a
// private regular file below the bound whose first line names this very
// command line, and gone from the folder whatever it held.
#include "net/handoffcookies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/fifo.h"
#include "support/tempdir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using R = HandOffCookiesRefusal;

const std::string kLine = "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\ts3cret";
const std::string kCommand = "/u:http://127.0.0.1/p.html/s:tarvik.l00";

TEST(HandOffCookies, Names) {
    EXPECT_TRUE(IsHandOffCookiesName("tarvik.c00"));
    EXPECT_TRUE(IsHandOffCookiesName("tarvik.c99"));
    for (const char* bad : {"tarvik.c0", "tarvik.c000", "tarvik.l00", "../tarvik.c00", "tarvik.cx1",
                            "/tmp/tarvik.c00", ""})
        EXPECT_FALSE(IsHandOffCookiesName(bad)) << bad;
}

struct TakeCase {
    const char* name;
    // Puts what the folder holds at `path`.
    std::function<void(const std::string& path)> make;
    R refused;
};

TEST(HandOffCookies, TakenOnlyWhenPrivateBoundedAndForThisCommandLine) {
    const auto privateFile = [](const std::string& text) {
        return [text](const std::string& path) {
            test::writeBytes(path, text);
            ::chmod(path.c_str(), 0600);
        };
    };
    const std::string good = HandOffCookiesText(kCommand, {kLine, "garbage"});
    const TakeCase cases[] = {
        {"private, for this command line", privateFile(good), R::None},
        {"LF line ends", privateFile("# tarvik hand-off cookies for " + kCommand + "\n" + kLine),
         R::None},
        {"missing", [](const std::string&) {}, R::Missing},
        {"readable by others",
         [&](const std::string& path) {
             test::writeBytes(path, good);
             ::chmod(path.c_str(), 0644);
         },
         R::NotPrivate},
        {"a link to a private file",
         [&](const std::string& path) {
             privateFile(good)(path + ".target");
             fs::create_symlink(path + ".target", path);
         },
         R::Missing},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, R::NotPrivate},
        {"too long", privateFile(good + std::string(kHandOffCookiesMax, '#')), R::TooLong},
        {"another hand-off", privateFile(HandOffCookiesText(kCommand + "1", {kLine})),
         R::OtherLine},
        {"the page alone", privateFile(HandOffCookiesText("http://127.0.0.1/p.html", {kLine})),
         R::OtherLine},
        {"no header", privateFile(kLine + "\r\n"), R::OtherLine},
    };
    for (const TakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir / "tarvik.c07";
        c.make(path);
        const HandOffCookies taken = TakeHandOffCookies(dir.path(), "tarvik.c07", kCommand);
        EXPECT_EQ(taken.refused, c.refused);
        if (c.refused == R::None) {
            EXPECT_EQ(taken.lines, std::vector<std::string>{kLine});
        } else {
            EXPECT_TRUE(taken.lines.empty());
        }
        // Gone in every case but a folder, which unlink leaves; a link goes,
        // what it points to stays.
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), fs::is_directory(path));
    }
}

TEST(HandOffCookies, ABadNameTouchesNothing) {
    test::TempDir dir;
    test::writeBytes(dir / "tarvik.l00", "x");
    const HandOffCookies taken = TakeHandOffCookies(dir.path(), "tarvik.l00", kCommand);
    EXPECT_EQ(taken.refused, R::BadName);
    EXPECT_TRUE(fs::exists(dir / "tarvik.l00"));
}

TEST(HandOffCookies, AFifoIsNeverWaitedOn) {
    test::TempDir dir;
    test::FifoGuard fifo(dir / "tarvik.c00");
    const HandOffCookies taken = TakeHandOffCookies(dir.path(), "tarvik.c00", kCommand);
    EXPECT_EQ(taken.refused, R::NotPrivate);
}

}  // namespace
}  // namespace tv
