// Runs the tarvik-grab executable as a script would and checks its output and
// exit status.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/foldedtext.h"
#include "core/host.h"
#include "support/loopback.h"
#include "support/run_grab.h"
#include "tools/statusbar.h"
#include "url/baserules.h"
#include "url/linklist.h"
#include "url/scanner.h"
#include "url/tarvik_url.h"

namespace {

namespace fs = std::filesystem;

using tv::test::closedPort;
using tv::test::GrabRun;

// Runs the grabber with standard error joined to standard output and
// standard input from `input`.
GrabRun grab(const std::string& args, const std::string& input = {}) {
    // ctest runs the cases in parallel processes: one file per process.
    fs::path in = fs::temp_directory_path() / ("tarvik_grab_stdin." + std::to_string(getpid()));
    std::ofstream(in, std::ios::binary) << input;
    GrabRun r = tv::test::runGrab(args + " <" + in.string() + " 2>&1");
    fs::remove(in);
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
    // Flag words after a blank read like numbers after one.
    std::ofstream(ini, std::ios::binary | std::ios::trunc)
        << "scanlink= False\r\nscanimg= True\r\n";
    EXPECT_EQ(grab("--settings " + ini.string() + " -", page).out, "i.png\n");
    fs::remove(ini);
}

// What cannot be read is an error with its real reason, never an empty page
// or the default settings.
TEST(TarvikGrab, UnreadableInputOrSettingsIsAnError) {
    fs::path dir = fs::temp_directory_path() / ("tarvik_grab_dir." + std::to_string(getpid()));
    fs::create_directory(dir);
    const std::string d = dir.string();
    const struct {
        std::string args, message;
    } cases[] = {
        {d, "tarvik-grab: cannot read " + d + ": Is a directory\n"},
        {"--settings " + d + "/missing.ini -", "tarvik-grab: cannot read the settings file " + d +
                                                   "/missing.ini: No such file or directory\n"},
        {"--settings " + d + " -",
         "tarvik-grab: cannot read the settings file " + d + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        GrabRun r = grab(c.args, "<a href=\"x.html\">");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, c.message) << c.args;
    }
    fs::remove(dir);
}

TEST(TarvikGrab, FullAddressesAgainstThePage) {
    GrabRun r = grab("--full --base http://h:81/d/page.html -",
                     "<a href=\"x.zip\"> <a href=\"/r/y.zip\"> <a href=\"ftp://o/z\">");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "http://h:81/d/x.zip\nhttp://h:81/r/y.zip\nftp://o/z\n");
}

// A page big enough to be read and scanned in pieces on several threads
// prints what the program's list keeps of the one scan the window runs:
// the same rows, in the same order, for links alone and for all four modes,
// with and without full addresses, from a file and from standard input.
TEST(TarvikGrab, ABigPagePrintsWhatTheListKeepsOfOneScan) {
    std::string page;
    for (int i = 0; page.size() < (6u << 20); ++i) {
        const std::string n = std::to_string(i % 70000);
        page += "<li><a href=\"/s" + std::to_string(i % 50) + "/p" + n + ".html\">P</a>\n";
        if (i % 3 == 0)
            page += "<A\tHREF = 'HTTP://Host" + n + ".example/Q'> <img src=i" + n + ".gif>\r\n";
        if (i % 7 == 0) page += "see hxxp://obf/" + n + " and ftp://f/" + n + ",\r";
        if (i % 11 == 0)
            page += "<td background=\"b&amp;" + n + "\"><input value=\"  v" + n + " \">\n";
        if (i % 5000 == 0) page += "<a href=\"a value running\n over lines " + n + "\">\n";
    }
    fs::path file = fs::temp_directory_path() / ("tarvik_grab_big." + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << page;

    const std::string pageAddress = "http://site.example/dir/page.html";
    for (int modes : {tv::ParseLinks, tv::ParseAll}) {
        tv::HeadlessHost host;
        tv::StatusBarModel bar;
        tv::LinkScanner scanner(host, bar);
        std::vector<std::string> found;
        scanner.ScanLinks(tv::NormalizeScanText(tv::NormalizeLineBreaks(page)), found, modes);
        tv::LinkList list;
        tv::List_AddUniqueAll(std::move(found), list);
        ASSERT_GT(list.size(), 50000u);
        std::string rows, full;
        for (const std::string& row : list.rows()) {
            rows += row + "\n";
            full += tv::BaseSafe(row, tv::UrlBase(pageAddress), pageAddress) + "\n";
        }
        const std::string flags =
            modes == tv::ParseLinks ? "--links " : "--links --images --wild-src --plain ";
        GrabRun r = tv::test::runGrab(flags + file.string());
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out == rows) << flags << r.out.size() << " bytes, not " << rows.size();
        r = tv::test::runGrab(flags + "--full --base " + pageAddress + " - <" + file.string());
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out == full) << flags << r.out.size() << " bytes, not " << full.size();
    }
    fs::remove(file);
}

// Two different addresses whose keys (the low half of their folded hash) are
// the same are both kept, each once, whatever the case of a repeat; found by
// trying names until two meet, which takes some tens of thousands.
TEST(TarvikGrab, AddressesSharingAKeyAreToldApartByTheirText) {
    std::unordered_map<std::uint32_t, std::string> byKey;
    std::string a, b;
    for (std::uint64_t i = 0; a.empty(); ++i) {
        std::string name = "/k" + std::to_string(i * 2654435761u % 1000000007u) + ".html";
        const auto key = static_cast<std::uint32_t>(tv::FoldedHash(name));
        auto [it, fresh] = byKey.emplace(key, name);
        if (!fresh && !tv::EqualFolded(it->second, name)) {
            a = it->second;
            b = name;
        }
    }
    std::string upperA = a;
    for (char& c : upperA) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Big enough to go the threaded way; the filler has no links.
    std::string page(5u << 20, 'x');
    for (std::size_t at = 80; at < page.size(); at += 81) page[at] = '\n';
    page += "<a href=\"" + a + "\"> <a href=\"" + b + "\"> <a href=\"" + upperA +
            "\"> <a href=\" " + b + " \"> <a href=\"/other\">\n";
    fs::path file = fs::temp_directory_path() / ("tarvik_grab_keys." + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << page;
    GrabRun r = tv::test::runGrab("--links " + file.string());
    fs::remove(file);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, a + "\n" + b + "\n/other\n");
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

// Whether `text` holds `option` as a whole word ("--list" is not in "--listing").
bool namesOption(const std::string& text, const std::string& option) {
    const std::string wordChars = "abcdefghijklmnopqrstuvwxyz-";
    for (std::size_t at = text.find(option); at != std::string::npos;
         at = text.find(option, at + 1)) {
        const std::size_t end = at + option.size();
        if (end == text.size() || wordChars.find(text[end]) == std::string::npos) return true;
    }
    return false;
}

// The README's part on tarvik-grab names every option that --help lists, and
// the help names the targets of --reroute and their settings.
TEST(TarvikGrab, TheReadmeNamesEveryOptionOfTheHelp) {
    const std::string help = grab("--help").out;
    std::ifstream f(fixture("../../README.md"), std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    const std::string readme = bytes.str();
    const std::size_t from = readme.find("## tarvik-grab");
    ASSERT_NE(from, std::string::npos);
    const std::string part = readme.substr(from, readme.find("\n## ", from) - from);
    std::size_t options = 0;
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        const std::size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        const std::string option = help.substr(at, end - at);
        if (option.size() < 4) continue;
        ++options;
        EXPECT_TRUE(namesOption(part, option)) << option;
    }
    EXPECT_GE(options, 14u);
    for (const char* word : {"aria2", "uget", "kget", "wget", "ReRoute_Aria2Rpc",
                             "ReRoute_Aria2Secret", "ReRoute_Aria2Dir"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

// A loopback server with a page, a file that is not HTML, and the agent of
// the last request.
class GrabServer {
  public:
    GrabServer() {
        server_.Get("/dir/page.html", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            agent_ = req.get_header_value("User-Agent");
            accept_ = req.get_header_value("accept");
            res.set_content("<a href=\"x.zip\"> <a href=\"/top.html\">",
                            "text/html; charset=utf-8");
        });
        server_.Get("/file.bin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<a href=\"inside.html\">", "application/octet-stream");
        });
        server_.Get("/gone.html", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<a href=\"error-page-link.html\">", "text/html");
        });
        // Bound means listening: requests queue until the accept loop runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~GrabServer() {
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "127.0.0.1:" + std::to_string(port_); }
    // The headers of the last request, read under the server thread's lock.
    std::pair<std::string, std::string> agentAndAccept() {
        std::lock_guard<std::mutex> lock(mutex_);
        return {agent_, accept_};
    }

  private:
    std::mutex mutex_;
    std::string agent_, accept_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(TarvikGrab, FetchesAddressesWithTheSettingsAgent) {
    GrabServer server;
    fs::path ini =
        fs::temp_directory_path() / ("tarvik_grab_agent.ini." + std::to_string(getpid()));
    std::ofstream(ini, std::ios::binary) << "user-agent=grab-test/1\r\nnettimeout=5000\r\n";
    // Without a scheme the address is completed like the Get button does.
    GrabRun r = grab("--full --settings " + ini.string() + " " + server.base() + "/dir/page.html");
    fs::remove(ini);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out,
              "http://" + server.base() + "/dir/x.zip\nhttp://" + server.base() + "/top.html\n");
    EXPECT_EQ(server.agentAndAccept(),
              std::make_pair(std::string("grab-test/1"), std::string("*/html")));
}

// libcurl and the thirty libraries under it cost a run over a small page
// file more than its scan: they are loaded for a fetch only.
TEST(TarvikGrab, LibcurlIsLoadedForAFetchOnly) {
    GrabServer server;
    ::setenv("LD_DEBUG", "libs", 1);  // the loader names each library it opens
    GrabRun file = grab("--links -", "<a href=\"x.html\">");
    GrabRun fetch = grab("http://" + server.base() + "/dir/page.html");
    ::unsetenv("LD_DEBUG");
    EXPECT_EQ(file.status, 0);
    EXPECT_NE(file.out.find("x.html\n"), std::string::npos);
    EXPECT_EQ(file.out.find("libcurl"), std::string::npos) << file.out;
    EXPECT_EQ(fetch.status, 0);
    EXPECT_NE(fetch.out.find("libcurl.so.4"), std::string::npos);
}

TEST(TarvikGrab, RefusesOtherTypesUnlessTold) {
    GrabServer server;
    const std::string url = "http://" + server.base() + "/file.bin";
    GrabRun refused = grab(url);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("is not an HTML page (type \"application/octet-stream\")"),
              std::string::npos)
        << refused.out;
    GrabRun taken = grab("--accept-non-html " + url);
    EXPECT_EQ(taken.status, 0);
    EXPECT_EQ(taken.out, "inside.html\n");
}

// An error page's links are not the page's: the download log's line, exit 2.
TEST(TarvikGrab, AnHttpErrorPageExitsTwo) {
    GrabServer server;
    const std::string url = "http://" + server.base() + "/gone.html";
    GrabRun r = grab(url);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "Error: Http Code not OK (200):404 - Url: " + url + "\n");
}

TEST(TarvikGrab, NetworkErrorsExitTwoAndNameTheAddress) {
    const std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    GrabRun r = grab(url);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "Error: The attempt to connect to the server failed. - Url: " + url + "\n");
}

TEST(TarvikGrab, SamplePage) {
    GrabRun r = grab("--links --images " + fixture("../../samples/sample.html"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("downloads/tarvik-0.1.tar.gz\n"), std::string::npos);
}

}  // namespace
