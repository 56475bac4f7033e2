// The component's Exec: the decoding of the script address, the choice of
// the hand-off file name, and Exec2's two entries through a recording
// desktop.
#include "component/tvie.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "component/nativehost.h"
#include "net/handoffcookies.h"
#include "support/tempdir.h"

namespace tv {
namespace {

struct RecordingDesktop : TvieDesktop {
    struct Start {
        std::string target, param, cookiesName;
    };
    std::vector<Start> starts;
    std::vector<std::string> boxes;
    int answer = 42;
    int shellOpen(const std::string& target, const std::string& param) override {
        starts.push_back({target, param, {}});
        return answer;
    }
    int shellOpenWithCookies(const std::string& target, const std::string& param,
                             const std::string& cookiesName) override {
        starts.push_back({target, param, cookiesName});
        return answer;
    }
    void messageBox(const std::string& title, const std::string& text) override {
        boxes.push_back(title + "|" + text);
    }
    void showInfo(const std::string& caption, const std::string& label,
                  const std::string& text) override {
        boxes.push_back(caption + "|" + label + "|" + text);
    }
};

TEST(TvieDecode, Table) {
    // A "+" becomes a space, and both hex digits may be of either case. "%2541" shows the single
    // pass: "%25" gives "%" and the "41" after it stays text. An escape that is cut short or has a
    // wrong digit fails the whole text.
    struct Case {
        const char* in;
        const char* out;  // nullptr: fails
    } cases[] = {
        {"plain/path", "plain/path"},
        {"a+b", "a b"},
        {"%41%62", "Ab"},
        {"%2B%2b", "++"},
        {"%2541", "%41"},  // decoded once, not again
        {"%c3%a9", "\xc3\xa9"},
        {"%4", nullptr},
        {"%", nullptr},
        {"%G1", nullptr},
        {"x%1G", nullptr},
    };
    for (const Case& c : cases) {
        if (c.out) {
            EXPECT_EQ(TvieDecode(c.in), c.out) << c.in;
        } else {
            EXPECT_THROW(TvieDecode(c.in), TvieError) << c.in;
        }
    }
}

TEST(TvieProgramFolder, DropsThePrefixDecodesAndKeepsTheFolder) {
    EXPECT_EQ(TvieProgramFolder("file:///opt/tarvik/tvie-host"), "/opt/tarvik/");
    EXPECT_EQ(TvieProgramFolder("file:///my%20apps/t%C3%A4/tvie-host"), "/my apps/t\xc3\xa4/");
    // In an address from elsewhere a bare "+" is read as a space.
    EXPECT_EQ(TvieProgramFolder("file:///a+b/tvie-host"), "/a b/");
    // Our own addresses keep a "+" and a "%" in a folder name.
    const std::string odd = "/tmp/a+b %x/c";
    // This holds only if TvieFileAddress escapes "+" and "%", as the decoding would otherwise turn
    // the "+" into a space and fail on "%x/".
    EXPECT_EQ(TvieProgramFolder(TvieFileAddress(odd + "/tvie-host")), odd + "/");
}

TEST(WriteHandOffFile, TakesTheFirstNameThatIsFreeOrEmpty) {
    test::TempDir dir;
    // A file with content is a hand-off not yet used up, so it is passed over and must keep its
    // bytes.
    test::writeBytes(dir / "tarvik.l00", "left over\r\n");
    EXPECT_EQ(WriteHandOffFile(dir.path(), "<a href=x>"), "tarvik.l01");
    EXPECT_EQ(test::readBytes(dir / "tarvik.l01"), "<a href=x>\r\n");
    EXPECT_EQ(test::readBytes(dir / "tarvik.l00"), "left over\r\n");
    // An empty file counts as free and is filled in place.
    test::writeBytes(dir / "tarvik.l02", "");
    // Even an empty text is written with its line end. Those two bytes mark the name as taken,
    // which is why the next call moves on to "tarvik.l03".
    EXPECT_EQ(WriteHandOffFile(dir.path(), ""), "tarvik.l02");
    EXPECT_EQ(test::readBytes(dir / "tarvik.l02"), "\r\n");
    EXPECT_EQ(WriteHandOffFile(dir.path(), "next"), "tarvik.l03");
    // Nothing but the hand-off files is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              4);
}

TEST(WriteHandOffFile, AllNamesTakenOrNoFolderIsAnError) {
    test::TempDir dir;
    // Fills all names from "tarvik.l00" to "tarvik.l99"; two digits leave no hundred-and-first.
    for (int n = 0; n < 100; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "tarvik.l%02d", n);
        test::writeBytes(dir / name, "x");
    }
    EXPECT_THROW(WriteHandOffFile(dir.path(), "data"), TvieError);
    EXPECT_THROW(WriteHandOffFile(dir / "missing/", "data"), TvieError);
    // Still 100 entries: neither failed call left a file behind, nor was the missing folder
    // created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              100);
}

TEST(TvieInfoText, EveryLineBreakBecomesCrLf) {
    // A "\r\n" pair is one break and is kept, while a lone "\n" or "\r" is widened to the pair.
    EXPECT_EQ(TvieInfoText("a\r\nb\nc\rd"), "a\r\nb\r\nc\r\nd");
    RecordingDesktop desktop;
    Exec exec(desktop);
    exec.Info("x\ny");
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0],
              std::string("TarVik Integration Component| Version ") + TARVIK_VERSION + "|x\r\ny");
}

// Exec2 as the host calls it, for the selection entry and the page entry.
struct Exec2Case {
    const char* name;
    const char* range;
    const char* selection;
    const char* element;     // nullptr: none recorded
    const char* handedOver;  // the hand-off file's text; nullptr: no file
};

TEST(Exec2, HandsOverTheSelectionTheElementOrTheAddress) {
    // For "select" the selection comes first, then the element, and with neither an empty text is
    // handed over. For "page" both are ignored and no file is written.
    const Exec2Case cases[] = {
        {"selection", "select", "<b>sel</b>", "<a href=\"l\">l</a>", "<b>sel</b>\r\n"},
        {"element", "select", "", "<a href=\"l\">l</a>", "<a href=\"l\">l</a>\r\n"},
        {"no element", "select", "", nullptr, "\r\n"},
        {"page", "page", "<b>sel</b>", "<a>", nullptr},
    };
    for (const Exec2Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // The space and the "+" in the folder name check that the path survives being turned into
        // an address and back.
        const std::string folder = dir / "my dir+1/";
        std::filesystem::create_directory(folder);
        RecordingDesktop desktop;
        HandOffMessage m;
        m.range = c.range;
        m.href = "https://example.org/a b?q=1";
        m.selectionHtml = c.selection;
        if (c.element) m.elementHtml = c.element;
        // Set in all cases, but expected in a box only where the selection is empty and no element
        // was recorded.
        m.elementError = "7:gone";
        Exec exec(desktop);
        // Set beforehand so that the check below proves that Exec2 switches it off itself.
        exec.DebugMode = 1;
        exec.Exec2(MessageMenuWindow(m), FixedSelf(TvieFileAddress(folder + "tvie-host")), c.range);
        EXPECT_EQ(exec.DebugMode, 0);
        ASSERT_EQ(desktop.starts.size(), 1u);
        EXPECT_EQ(desktop.starts[0].target, folder + "tarvik");
        if (!c.handedOver) {
            // The address is passed on as it is, with its space neither escaped nor quoted.
            EXPECT_EQ(desktop.starts[0].param, m.href);
            EXPECT_FALSE(std::filesystem::exists(folder + "tarvik.l00"));
            continue;
        }
        EXPECT_EQ(desktop.starts[0].param, "/u:" + m.href + "/s:tarvik.l00");
        EXPECT_EQ(test::readBytes(folder + "tarvik.l00"), c.handedOver);
        // The missing element is reported although DebugMode is 0 by then, and the program is
        // started all the same.
        EXPECT_EQ(desktop.boxes.size(), c.element ? 0u : 1u);
        if (!c.element) {
            // The leading "|" comes from an empty box title.
            EXPECT_EQ(desktop.boxes[0],
                      "|Please notify the developer about this error:\r\n7:gone\r\n"
                      "in TVIEmenu.Exec/range=source;emptysourcehandler");
        }
    }
}

// With the page's cookies, both entries write them into a private file of
// their own whose first line names the command line, and name it to the
// program apart from that line; a start that fails takes the file away.
TEST(Exec2, CookiesGoIntoAPrivateFileNamedApartFromTheCommandLine) {
    const std::vector<std::string> cookies{"h\tFALSE\t/\tFALSE\t0\tsid\ts3cret"};
    for (const char* range : {"select", "page"}) {
        for (int answer : {42, 2}) {
            SCOPED_TRACE(std::string(range) + " " + std::to_string(answer));
            test::TempDir dir;
            RecordingDesktop desktop;
            desktop.answer = answer;
            HandOffMessage m;
            m.href = "https://h/p.html";
            m.selectionHtml = "<a href=f.zip>f</a>";
            m.cookieLines = cookies;
            Exec exec(desktop);
            exec.Exec2(MessageMenuWindow(m), FixedSelf(TvieFileAddress(dir / "tvie-host")), range);
            ASSERT_EQ(desktop.starts.size(), 1u);
            const auto& start = desktop.starts[0];
            const std::string param =
                std::string(range) == "page" ? m.href : "/u:" + m.href + "/s:tarvik.l00";
            EXPECT_EQ(start.param, param);
            EXPECT_EQ(start.cookiesName, "tarvik.c00");
            EXPECT_EQ(start.param.find("s3cret"), std::string::npos);
            struct stat st {};
            if (answer != 42) {
                EXPECT_NE(::lstat((dir / "tarvik.c00").c_str(), &st), 0);
                continue;
            }
            ASSERT_EQ(::lstat((dir / "tarvik.c00").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_EQ(test::readBytes(dir / "tarvik.c00"), HandOffCookiesText(param, cookies));
        }
    }
}

// Without cookies the start is as it always was; with them, an address with
// a line end in it starts nothing and leaves no file.
TEST(Exec2, CookiesForAnAddressWithALineEndStartNothing) {
    test::TempDir dir;
    RecordingDesktop desktop;
    HandOffMessage m;
    m.href = "https://h/p\n.html";
    Exec exec(desktop);
    exec.Exec2(MessageMenuWindow(m), FixedSelf(TvieFileAddress(dir / "tvie-host")), "select");
    ASSERT_EQ(desktop.starts.size(), 1u);
    EXPECT_EQ(desktop.starts[0].cookiesName, "");
    std::filesystem::remove(dir / "tarvik.l00");
    m.cookieLines = {"h\tFALSE\t/\tFALSE\t0\tsid\ts3cret"};
    EXPECT_THROW(
        exec.Exec2(MessageMenuWindow(m), FixedSelf(TvieFileAddress(dir / "tvie-host")), "select"),
        TvieError);
    EXPECT_EQ(desktop.starts.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Exec2, ABadEscapeInTheScriptAddressStartsNothing) {
    RecordingDesktop desktop;
    Exec exec(desktop);
    HandOffMessage m;
    m.href = "https://example.org/";
    // "%zz" has no hex digits. The folder is decoded before the start, so the exception leaves the
    // desktop untouched.
    EXPECT_THROW(exec.Exec2(MessageMenuWindow(m), FixedSelf("file:///bad%zz/tvie-host"), "page"),
                 TvieError);
    EXPECT_TRUE(desktop.starts.empty());
}

// A failed start is shown only with DebugMode set, in the shell's words.
TEST(Exec, StartFailuresAreShownInDebugMode) {
    RecordingDesktop desktop;
    desktop.answer = 2;
    Exec exec(desktop);
    exec.Exec_("/nowhere/tarvik", "x");
    EXPECT_TRUE(desktop.boxes.empty());
    exec.DebugMode = 1;
    // 2, 3, 5 and 8 have texts of their own; 0 and 31 share the general one. 31 is the highest
    // code that counts as a failure.
    for (int code : {2, 3, 5, 8, 0, 31}) {
        desktop.answer = code;
        exec.Exec_("/nowhere/tarvik");
    }
    // 32 is the lowest code that counts as started, so it adds no box even in debug mode.
    desktop.answer = 32;
    exec.Exec_("/nowhere/tarvik");
    const std::vector<std::string> expected = {
        "your web browser|File not found\r\n/nowhere/tarvik",
        "your web browser|Path not found\r\n/nowhere/tarvik",
        "your web browser|Access denied\r\n/nowhere/tarvik",
        "your web browser|Out of memory\r\n/nowhere/tarvik",
        "your web browser|A not more specific Error lead not to execute.\r\n/nowhere/tarvik",
        "your web browser|A not more specific Error lead not to execute.\r\n/nowhere/tarvik",
    };
    EXPECT_EQ(desktop.boxes, expected);
}

}  // namespace
}  // namespace tv
