// The download preview against the download run: the same list, previewed
// first (no request, nothing written) and then downloaded from a loopback
// server, must agree row by row on the address, the path and what happened.
#include "download/preview.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "core/progress.h"
#include "core/settings.h"
#include "download/downloadrun.h"
#include "download/modfs.h"
#include "net/tvnetget.h"
#include "support/download_server.h"
#include "support/net_support.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every file answers with "body " + its path; /cd/report names itself in a
// Content-Disposition.
class Server : public test::RefererServer {
  public:
    Server() {
        http.srv.Get("/cd/report", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_header("Content-Disposition", "attachment; filename=server.pdf");
            res.set_content("report", "application/pdf");
        });
        http.srv.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content("body " + req.path, "application/zip");
        });
        http.start();
    }
};

// The run's side of one row, as the run itself shows it: the path of its
// last "address -> path" caption and the log lines written while it ran.
struct RunRow {
    std::string path;
    std::vector<std::string> log;
};

class RecordingEnv : public DownloadEnv {
  public:
    std::vector<std::string> rows;
    std::vector<RunRow> seen;
    int state = 0;
    int State() const override { return state; }
    void setState(int s) override { state = s; }
    std::size_t entryCount() const override { return rows.size(); }
    std::string entry(std::size_t i) const override { return rows[i]; }
    void selectEntry(std::size_t i) override { seen.resize(i + 1); }
    std::string base() const override { return {}; }
    std::string pageAddress() const override { return {}; }
    void addMessage(const std::string& text, bool) override { seen.back().log.push_back(text); }
};

class CaptionSink : public ProgressSink {
  public:
    explicit CaptionSink(RecordingEnv& env) : env_(env) {}
    void setCaption(const std::string& caption) override {
        const std::size_t arrow = caption.find(" -> ");
        if (arrow != std::string::npos && !env_.seen.empty())
            env_.seen.back().path = caption.substr(arrow + 4);
    }

  private:
    RecordingEnv& env_;
};

std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.push_back(fs::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

// What the run did with each row, told apart by what it left: a row with a
// log line other than the skip of an existing file was refused with it; a path an earlier row
// downloaded to is that row's; a file that was there before the run and is unchanged (the policy is
// Skip) is one that exists; a file holding the row's body is new.
struct Outcome {
    PreviewVerdict verdict = PreviewVerdict::New;
    std::string path;
    std::size_t sameAs = 0;
    std::string reason;
};

std::vector<Outcome> outcomes(const RecordingEnv& env,
                              const std::map<std::string, std::string>& before) {
    std::vector<Outcome> out;
    std::map<std::string, std::size_t> downloaded;  // path -> number of its row
    for (std::size_t i = 0; i < env.seen.size(); ++i) {
        const RunRow& r = env.seen[i];
        Outcome o;
        o.path = r.path;
        // The skip of an existing file has its line too, but refuses nothing.
        const bool skipLine =
            r.log.size() == 1 && r.log.front().rfind("Skipped: the file exists - Url: ", 0) == 0;
        if (!r.log.empty() && !skipLine) {
            EXPECT_EQ(r.log.size(), 1u) << i;
            o.verdict = PreviewVerdict::Refused;
            o.reason = r.log.front();
            o.path.clear();
        } else if (auto d = downloaded.find(r.path); d != downloaded.end()) {
            o.verdict = PreviewVerdict::SamePath;
            o.sameAs = d->second;
        } else if (auto b = before.find(r.path); b != before.end()) {
            o.verdict = PreviewVerdict::Exists;
            EXPECT_EQ(test::readBytes(r.path), b->second) << r.path;
        } else {
            o.verdict = PreviewVerdict::New;
            EXPECT_TRUE(fs::is_regular_file(r.path)) << r.path;
            downloaded.emplace(r.path, i + 1);
        }
        out.push_back(o);
    }
    return out;
}

class PreviewTest : public ::testing::TestWithParam<int> {
  protected:
    PreviewTest() : net(&host), sink(env), run(host, net, settings, sink, env) {
        UrlSchemesInit();
        folder = tmp / "dl/";
        fs::create_directories(folder);
        settings.savedir = folder;
        settings.fileexistsdo = kExistsSkip;
        settings.nettimeout = 3000;
        net.setStatusIntervalMs(0);
    }

    nettest::Watchdog watchdog{20s};
    Server server;
    test::TempDir tmp;
    std::string folder;
    test::ScriptedHost host{MsgResult::Ok};
    Settings settings;
    RecordingEnv env;
    CaptionSink sink;
    TvNetGet net;
    DownloadRun run;
};

TEST_P(PreviewTest, AgreesWithTheRunRowByRow) {
    const int naming = GetParam();
    settings.filenaming = naming;
    // Where the run puts an address's file of the server's folder f/.
    const std::string f = folder + (naming == kNamingRebuild ? "127.0.0.1/f/" : "");
    // A file that is there, a folder where a file would go and, for the
    // rebuilt structure, a file where a folder would go.
    fs::create_directories(f + "sub.zip/inside");
    test::writeBytes(f + "old.zip", "old");
    if (naming == kNamingRebuild) {
        test::writeBytes(folder + "127.0.0.1/blk", "file");
        // A link to a folder outside, which the run never enters.
        fs::create_directories(tmp / "outside");
        fs::create_directory_symlink(tmp / "outside", folder + "127.0.0.1/lnk");
    }
    const std::map<std::string, std::string> before = {{f + "old.zip", "old"}};

    env.rows = {
        server.url("/f/a.zip"),
        server.url("/f/old.zip"),
        server.url("/g/a.zip"),
        server.url("/f/./a.zip"),
        "a.zip",
        server.url("/f/"),
        server.url("/f/sub.zip"),
        server.url("/blk/x.zip"),
        server.url("/cd/report?id=1"),
        server.url("/lnk/x.zip"),
        // Folders in folders the run would make: below a missing one, a
        // link and a file.
        server.url("/n/a/b/x.zip"),
        server.url("/n/a/y.zip"),
        server.url("/lnk/d/e/x.zip"),
        server.url("/blk/d/x.zip"),
    };
    const std::vector<std::string> filesBefore = filesUnder(tmp.path());
    const std::vector<PreviewRow> preview = PreviewDownload(env.rows, "", folder, naming);
    EXPECT_EQ(server.hits(), 0);
    EXPECT_EQ(filesUnder(tmp.path()), filesBefore);

    run.doSuck();
    const std::vector<Outcome> done = outcomes(env, before);
    ASSERT_EQ(done.size(), preview.size());
    for (std::size_t i = 0; i < preview.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1) + " " + env.rows[i] + ": " +
                     PreviewVerdictText(preview[i]));
        const Outcome& o = done[i];
        EXPECT_EQ(preview[i].verdict, o.verdict);
        EXPECT_EQ(preview[i].reason, o.reason);
        EXPECT_EQ(preview[i].sameAs, o.sameAs);
        if (o.verdict == PreviewVerdict::Refused) continue;
        // Only a name marked so is changed by the server.
        if (preview[i].nameMayChange)
            EXPECT_TRUE(o.path == preview[i].path || i == 8) << o.path;
        else
            EXPECT_EQ(preview[i].path, o.path);
    }
    // The server's own name is one the preview could not know.
    EXPECT_TRUE(preview[8].nameMayChange);
    EXPECT_EQ(done[8].path,
              folder + (naming == kNamingRebuild ? "127.0.0.1/cd/" : "") + "server.pdf");

    // Every kind of verdict is among them.
    auto verdictOf = [&](std::size_t row) { return preview[row - 1].verdict; };
    EXPECT_EQ(verdictOf(1), PreviewVerdict::New);
    EXPECT_EQ(verdictOf(2), PreviewVerdict::Exists);
    EXPECT_EQ(verdictOf(4), PreviewVerdict::SamePath);
    EXPECT_EQ(preview[3].sameAs, 1u);
    EXPECT_EQ(preview[4].reason, "Error: Invalid Url (probably base is missing) Url: a.zip");
    EXPECT_EQ(verdictOf(7), PreviewVerdict::Refused);
    if (naming == kNamingShort) {
        EXPECT_EQ(verdictOf(3), PreviewVerdict::SamePath);
        EXPECT_EQ(preview[5].reason, "Error: FS: Can't create File  - File: " + folder +
                                         " - Url: " + server.url("/f/"));
    } else {
        EXPECT_EQ(verdictOf(3), PreviewVerdict::New);
        EXPECT_EQ(verdictOf(8), PreviewVerdict::Refused);
        EXPECT_EQ(verdictOf(11), PreviewVerdict::New);
        EXPECT_EQ(verdictOf(12), PreviewVerdict::New);
        EXPECT_EQ(verdictOf(13), PreviewVerdict::Refused);
        EXPECT_EQ(verdictOf(14), PreviewVerdict::Refused);
    }
}

// Under Keep Both a taken path (an earlier row's, a file's, a folder's) is
// new under the copy's name, and the run claims just that name.
TEST_P(PreviewTest, AgreesWithTheRunRowByRowKeepingBoth) {
    const int naming = GetParam();
    settings.filenaming = naming;
    settings.fileexistsdo = kExistsKeepBoth;
    const std::string f = folder + (naming == kNamingRebuild ? "127.0.0.1/f/" : "");
    fs::create_directories(f + "sub.zip/inside");
    test::writeBytes(f + "old.zip", "old");
    test::writeBytes(f + "old (1).zip", "old1");
    env.rows = {
        server.url("/f/a.zip"),   server.url("/f/old.zip"), server.url("/f/./a.zip"),
        server.url("/f/sub.zip"), server.url("/g/a.zip"),   server.url("/f/a.zip"),
    };
    const std::vector<PreviewRow> preview =
        PreviewDownload(env.rows, "", folder, naming, {}, ListOrigin::Local, kExistsKeepBoth);
    EXPECT_EQ(server.hits(), 0);

    run.doSuck();
    ASSERT_EQ(env.seen.size(), preview.size());
    for (std::size_t i = 0; i < preview.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + PreviewVerdictText(preview[i]));
        EXPECT_EQ(preview[i].verdict, PreviewVerdict::New);
        EXPECT_EQ(env.seen[i].log, std::vector<std::string>{});
        EXPECT_EQ(env.seen[i].path, preview[i].path);
        EXPECT_EQ(test::readBytes(preview[i].path).rfind("body /", 0), 0u);
    }
    EXPECT_EQ(test::readBytes(f + "old.zip"), "old");
    EXPECT_EQ(test::readBytes(f + "old (1).zip"), "old1");
    EXPECT_TRUE(fs::is_directory(f + "sub.zip/inside"));
    EXPECT_EQ(preview[1].path, f + "old (2).zip");
    EXPECT_EQ(PreviewVerdictText(preview[1]), "new, kept beside what is there");
    EXPECT_EQ(preview[2].path, f + "a (1).zip");
    EXPECT_EQ(PreviewVerdictText(preview[2]), "new, kept beside row 1's file");
    EXPECT_EQ(preview[3].path, f + "sub (1).zip");
    EXPECT_EQ(preview[5].path, f + (naming == kNamingShort ? "a (3).zip" : "a (2).zip"));
    EXPECT_EQ(CountPreview(preview).fresh, preview.size());
}

INSTANTIATE_TEST_SUITE_P(Namings, PreviewTest, ::testing::Values(kNamingShort, kNamingRebuild));

TEST(PreviewText, VerdictsAndSummary) {
    PreviewRow r;
    struct Case {
        PreviewVerdict verdict;
        std::int64_t local, remote;
        std::size_t sameAs;
        bool mayChange;
        std::string text;
    } cases[] = {
        {PreviewVerdict::New, -1, -1, 0, false, "new"},
        {PreviewVerdict::New, -1, -1, 0, true, "new (name may change)"},
        {PreviewVerdict::Exists, 1, -1, 0, false, "exists (local 1 byte)"},
        {PreviewVerdict::Exists, 12, 40, 0, true,
         "exists (local 12 bytes, remote 40 bytes) (name may change)"},
        {PreviewVerdict::SamePath, -1, -1, 3, false, "same path as row 3"},
    };
    for (const Case& c : cases) {
        r.verdict = c.verdict;
        r.localSize = c.local;
        r.remoteSize = c.remote;
        r.sameAs = c.sameAs;
        r.nameMayChange = c.mayChange;
        EXPECT_EQ(PreviewVerdictText(r), c.text);
    }
    r.verdict = PreviewVerdict::Refused;
    r.reason = "Error: x";
    EXPECT_EQ(PreviewVerdictText(r), "refused: Error: x");

    std::vector<PreviewRow> rows(5);
    rows[1].verdict = PreviewVerdict::Exists;
    rows[2].verdict = PreviewVerdict::SamePath;
    rows[3].verdict = rows[4].verdict = PreviewVerdict::Refused;
    EXPECT_EQ(PreviewSummaryText(CountPreview(rows)),
              "preview: 5 row(s): 1 new, 1 exists, 1 same path, 2 refused; no request made");
}

TEST(PreviewNames, WhatAServerMayStillRename) {
    const std::pair<const char*, bool> cases[] = {
        {"http://h.dom/a.zip", false},
        {"http://h.dom/d/a.tar.gz", false},
        {"http://h.dom/get.php?id=3", true},
        {"http://h.dom/download/123", true},
        {"http://h.dom/", true},
        {"http://h.dom", true},
    };
    for (const auto& [address, may] : cases) EXPECT_EQ(NameMayChange(address), may) << address;
}

// The remote size is known without a request only from the record of bytes
// held for a later attempt; a record of another address tells nothing.
TEST(PreviewSizes, TheRemoteSizeComesFromTheResumeRecord) {
    UrlSchemesInit();
    test::TempDir tmp, state;
    test::writeBytes(tmp / "a.zip", "abc");
    test::writeBytes(tmp / "b.zip", "abcd");
    ResumeRecord rec;
    rec.address = "http://h.dom/a.zip";
    rec.target = tmp / "a.zip";
    rec.etag = "\"e\"";
    rec.total = 40;
    rec.inode = 1;
    ASSERT_TRUE(WriteResumeRecord(ResumeRecordName(state.path(), tmp / "a.zip"), rec));
    rec.address = "http://other.dom/b.zip";
    rec.target = tmp / "b.zip";
    ASSERT_TRUE(WriteResumeRecord(ResumeRecordName(state.path(), tmp / "b.zip"), rec));
    const std::vector<PreviewRow> rows = PreviewDownload(
        {"http://h.dom/a.zip", "http://h.dom/b.zip"}, "", tmp.path(), kNamingShort, state.path());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(PreviewVerdictText(rows[0]), "exists (local 3 bytes, remote 40 bytes)");
    EXPECT_EQ(PreviewVerdictText(rows[1]), "exists (local 4 bytes)");
}

// Each folder is read once, not asked a stat per row: the verdicts stay the
// ones a stat of each path gives, whatever stands at the name.
TEST(PreviewFolderRead, VerdictsAsAStatPerRow) {
    UrlSchemesInit();
    test::TempDir tmp;
    const std::string h = tmp / "h.dom/";
    fs::create_directories(h + "dir.zip");
    fs::create_directories(h + "locked");
    test::writeBytes(h + "file.zip", "12345");
    test::writeBytes(h + "locked/in.zip", "abc");
    fs::create_symlink("file.zip", h + "link.zip");
    fs::create_symlink("gone.zip", h + "dangling.zip");
    ASSERT_EQ(::mkfifo((h + "fifo.zip").c_str(), 0644), 0);
    fs::permissions(h + "locked", fs::perms::none);
    // Root still reads the locked folder, and the stat of its file answers.
    const bool lockedSeen = FileSizeOf(h + "locked/in.zip") == 3;
    auto refused = [&](const std::string& name) {
        return "refused: " + FileSystemErrorLine(h + name, "http://h.dom/" + name);
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file.zip", "exists (local 5 bytes)"},
        {"FILE.zip", "new"},
        {"dir.zip", refused("dir.zip")},
        {"file.zip/x.zip", refused("file.zip/x.zip")},
        {"link.zip", "exists (local 5 bytes)"},
        {"dangling.zip", "new"},
        {"fifo.zip", "new"},
        {"missing/x.zip", "new"},
        {"locked/in.zip", lockedSeen ? "exists (local 3 bytes)" : "new"},
    };
    std::vector<std::string> rows;
    for (const auto& c : cases) rows.push_back("http://h.dom/" + c.first);
    const std::vector<PreviewRow> preview = PreviewDownload(rows, "", tmp.path(), kNamingRebuild);
    fs::permissions(h + "locked", fs::perms::owner_all);
    ASSERT_EQ(preview.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(PreviewVerdictText(preview[i]), cases[i].second) << rows[i];
}

// Row by row, as tarvik-grab writes them: each row is handed on in order,
// a refused one too, and nothing of a row before it stays in it, although
// one row's room is used for all of them.
TEST(PreviewEachRow, EveryRowInOrderWithNothingOfTheRowBefore) {
    UrlSchemesInit();
    test::TempDir tmp, state;
    test::writeBytes(tmp / "a.zip", "abc");
    ResumeRecord rec;
    rec.address = "http://h.dom/a.zip";
    rec.target = tmp / "a.zip";
    rec.total = 40;
    rec.inode = 1;
    ASSERT_TRUE(WriteResumeRecord(ResumeRecordName(state.path(), tmp / "a.zip"), rec));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://h.dom/a.zip", "exists (local 3 bytes, remote 40 bytes)"},
        {"http://h.dom/x/a.zip", "same path as row 1"},
        {"no-base.zip", "refused: Error: Invalid Url (probably base is missing) Url: no-base.zip"},
        {"http://h.dom/get.php?id=1", "new (name may change)"},
        {"http://h.dom/b.zip", "new"},
    };
    std::vector<std::string> list;
    for (const auto& c : cases) list.push_back(c.first);
    std::vector<std::string> seen;
    std::size_t next = 0;
    PreviewDownloadEach(list, "", tmp.path(), kNamingShort, state.path(), ListOrigin::Local,
                        kExistsAsk, [&](std::size_t i, PreviewRow& row) {
                            EXPECT_EQ(i, next++);
                            seen.push_back(row.address + " " + PreviewVerdictText(row));
                        });
    ASSERT_EQ(seen.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(seen[i], cases[i].first + " " + cases[i].second);
}

// The preview refuses what the run refuses: a local file in a list that a
// remote page filled.
TEST(PreviewLocalFiles, RefusedForARemoteListOnly) {
    UrlSchemesInit();
    test::TempDir tmp;
    const std::vector<std::string> list = {"file:///etc/hostname", "http://h.dom/a.zip"};
    std::vector<PreviewRow> rows =
        PreviewDownload(list, "", tmp.path(), kNamingShort, {}, ListOrigin::Remote);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(PreviewVerdictText(rows[0]),
              "refused: Error: a local file is not opened for links from a remote page - Url: "
              "file:///etc/hostname");
    EXPECT_EQ(rows[1].verdict, PreviewVerdict::New);
    rows = PreviewDownload(list, "", tmp.path(), kNamingShort, {}, ListOrigin::Local);
    EXPECT_NE(rows[0].verdict, PreviewVerdict::Refused);
}

}  // namespace
}  // namespace tv
