// Runs the tarvik-grab executable as a script would and checks its output and
// exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GrabRun {
    int status;
    std::string out;
};

// Runs the grabber with a shell-quoted argument string; stdin from `input`.
GrabRun grab(const std::string& args, const std::string& input = {}) {
    // ctest runs the cases in parallel processes: one file per process.
    fs::path in = fs::temp_directory_path() / ("tarvik_grab_stdin." + std::to_string(getpid()));
    std::ofstream(in, std::ios::binary) << input;
    std::string cmd = std::string(TARVIK_GRAB_EXE) + " " + args + " <" + in.string() + " 2>&1";
    GrabRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    fs::remove(in);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string fixture(const char* name) {
    return std::string(TARVIK_FIXTURES) + "/" + name;
}

TEST(TarvikGrab, PrintsUniqueRowsInListOrder) {
    GrabRun r = grab("--links -",
                     "<a href=\"b.html\">x</a> <A HREF='B.HTML'> <a href=c.zip >\n"
                     "<link href=\"s.css\"><a\nhref=\"d.html\">");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "b.html\nc.zip\nd.html\ns.css\n");
}

TEST(TarvikGrab, ModesFromFlagsOrSettings) {
    const std::string page = "<img src=\"i.png\"> see http://a/x, now <a href=\"p.html\">";
    EXPECT_EQ(grab("--images --plain -", page).out, "i.png\nhttp://a/x,\n");

    fs::path ini = fs::temp_directory_path() / ("tarvik_grab_test.ini." + std::to_string(getpid()));
    std::ofstream(ini, std::ios::binary) << "scanlink=0\r\nscanimg=1\r\n";
    EXPECT_EQ(grab("--settings " + ini.string() + " -", page).out, "i.png\n");
    fs::remove(ini);
}

TEST(TarvikGrab, FullAddressesAgainstThePage) {
    GrabRun r = grab("--full --base http://h:81/d/page.html -",
                     "<a href=\"x.zip\"> <a href=\"/r/y.zip\"> <a href=\"ftp://o/z\">");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "http://h:81/d/x.zip\nhttp://h:81/r/y.zip\nftp://o/z\n");
}

TEST(TarvikGrab, ExitStatusAndErrors) {
    EXPECT_EQ(grab("--links -", "<p>nothing here</p>").status, 1);
    GrabRun unknown = grab("--bogus -");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.out.find("unknown option --bogus"), std::string::npos);
    GrabRun missing = grab("/nonexistent/page.html");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("cannot read /nonexistent/page.html"), std::string::npos);
    EXPECT_EQ(grab("").status, 2);
    GrabRun help = grab("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: tarvik-grab"), std::string::npos);
}

TEST(TarvikGrab, SamplePage) {
    GrabRun r = grab("--links --images " + fixture("../../samples/sample.html"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("downloads/tarvik-0.1.tar.gz\n"), std::string::npos);
}

}  // namespace
