// Kills and full disks: tarvik-grab and the window (tarvik_kill_window) are
// killed with SIGKILL at random moments (seeded) of a download over an
// existing file, a settings write, a list-file save and a filter pad save.
// After every kill each file the write touches is its old or its new
// version, byte for byte (never a mix, never empty), and nothing else is in
// the folder but the resume state a download keeps on purpose. Then the same
// writers meet a full disk (a file size limit, and a 1 MB tmpfs where the
// system lets us mount one): the error's text is logged, the old file stays,
// no temporary file is left and a download goes on with the next address.
//
//   tarvik_kill_suite --grab PATH [--window PATH] [--kills N] [--seed S] [--parallel P]
//
// N kills in all (default 20), spread evenly over the kinds. With P above 1
// each download fetches P files at once (netparallel and netperserver P),
// each over an existing file, so a kill meets several writes under way.
// Prints the kills per kind and the violations; exit status 0 when there
// were none.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every regular file under a folder, by its path relative to it.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const std::string& root) {
    Snapshot s;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file(ec))
            s[fs::relative(it->path(), root).string()] = readAll(it->path().string());
    }
    return s;
}

void restore(const std::string& root, const Snapshot& s,
             const std::function<bool(const std::string&)>& keep) {
    std::error_code ec;
    std::vector<fs::path> gone;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file(ec) && !keep(fs::relative(it->path(), root).string()))
            gone.push_back(it->path());
    }
    for (const auto& p : gone) fs::remove(p, ec);
    for (const auto& [name, bytes] : s) writeAll(root + "/" + name, bytes);
}

// The part file a download keeps for the next attempt, by design (its
// record lives in the state folder, outside the download folder).
bool resumeState(const std::string& name) {
    const std::string leaf = fs::path(name).filename().string();
    auto ends = [&](const std::string& e) {
        return leaf.size() > e.size() && leaf.compare(leaf.size() - e.size(), e.size(), e) == 0;
    };
    return !leaf.empty() && leaf[0] == '.' && ends(".tvpart");
}

// A hidden file named an instant before its rename, which the next write of
// its target (or the next download run in its folder) removes: "." + leaf +
// "." + the writer's process number + "-" + eight characters (+ ".part").
bool sweptLater(const std::string& name) {
    static const std::regex pattern(R"(^(.*/)?\..+\.[0-9]+-[a-z0-9]{8}(\.part)?$)");
    return std::regex_match(name, pattern);
}

// Starts argv with its output in `log`; a file size limit when `fsize` > 0
// (SIGXFSZ ignored, so a write past it fails with EFBIG as on a full disk).
pid_t spawn(const std::vector<std::string>& argv, const std::string& log, long fsize = 0) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setpgid(0, 0);
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
    }
    if (fsize > 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{static_cast<rlim_t>(fsize), static_cast<rlim_t>(fsize)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// True when the child holds a file under `root` open that is being written
// beside its target: one without a name yet, a hidden one, or an old one cut
// down after its replacement.
bool writing(pid_t pid, const std::string& root) {
    const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (auto it = fs::directory_iterator(fdDir, ec); !ec && it != fs::end(it); it.increment(ec)) {
        char buf[4096];
        ssize_t n = ::readlink(it->path().c_str(), buf, sizeof buf - 1);
        if (n <= 0) continue;
        std::string target(buf, static_cast<std::size_t>(n));
        if (target.rfind(root, 0) != 0) continue;
        const std::string leaf = fs::path(target).filename().string();
        if (target.find(" (deleted)") != std::string::npos || (!leaf.empty() && leaf[0] == '.'))
            return true;
    }
    return false;
}

struct Kind {
    std::string name;
    std::string root;                                       // the folder the run writes in
    std::function<void()> prepare;                          // the old files
    std::function<std::vector<std::string>(int gen)> argv;  // the writer
    bool download = false;
};

struct Tally {
    int kills = 0, atWrite = 0, finished = 0, swept = 0, violations = 0;
    long runMs = 0;  // an uninterrupted run
};

class Suite {
  public:
    Suite(std::string grab, std::string window, unsigned seed, fs::path work, int parallel)
        : grab_(std::move(grab)),
          window_(std::move(window)),
          rng_(seed),
          work_(std::move(work)),
          parallel_(parallel) {}

    void serve() {
        // The new file, sent in pieces with a pause between them so that a
        // download lasts long enough for a kill to meet it half-way.
        newBody_.resize(3 << 20);
        for (std::size_t i = 0; i < newBody_.size(); ++i)
            newBody_[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
        auto provider = [this](size_t offset, size_t length, httplib::DataSink& sink) {
            const size_t n = std::min<size_t>(length, 64 * 1024);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            return sink.write(newBody_.data() + offset, n);
        };
        // resumable2.bin and on (plain2.bin ...) are the same body under the
        // names of a download of several files at once.
        srv_.Get(R"(/resumable\d*\.bin)", [this, provider](const httplib::Request&,
                                                           httplib::Response& res) {
            res.set_header("ETag", "\"v2\"");
            res.set_content_provider(newBody_.size(), "application/octet-stream", provider);
        });
        srv_.Get(R"(/plain\d*\.bin)", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                    if (offset >= newBody_.size()) {
                        sink.done();
                        return true;
                    }
                    const size_t n = std::min<size_t>(newBody_.size() - offset, 64 * 1024);
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                    return sink.write(newBody_.data() + offset, n);
                });
        });
        srv_.Get("/small.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("a small file that fits\n", "text/plain");
        });
        // With a validator, so that with resume on it goes to a part file.
        srv_.Get("/big.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("ETag", "\"big\"");
            res.set_content(newBody_, "application/octet-stream");
        });
        port_ = srv_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv_.listen_after_bind(); });
        while (!srv_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Suite() {
        srv_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::vector<Kind> kinds();
    // The files one download fetches: `file`, then with several at once
    // stem2.ext up to stemP.ext.
    std::vector<std::string> downloadFiles(const std::string& file) const;
    void runKind(const Kind& k, int kills);
    void fullDisks();
    int report();

  private:
    int violation(const std::string& kind, const std::string& what) {
        std::cerr << "VIOLATION " << kind << ": " << what << "\n";
        return 1;
    }
    // The bytes an uninterrupted run leaves, and how long it takes.
    std::string grab_, window_;
    std::mt19937 rng_;
    fs::path work_;
    int parallel_ = 1;
    httplib::Server srv_;
    std::thread thread_;
    int port_ = 0;
    std::string newBody_;
    std::map<std::string, Tally> tally_;
    std::vector<std::string> order_;
    int fullDiskChecks_ = 0, fullDiskViolations_ = 0;
    std::string tmpfsNote_;
};

std::string rows(int n, const std::string& tag) {
    std::string out;
    out.reserve(static_cast<std::size_t>(n) * 48);
    for (int i = 0; i < n; ++i)
        out += "http://" + tag + ".example/folder" + std::to_string(i % 977) + "/file" +
               std::to_string(i) + ".zip\r\n";
    return out;
}

std::string bigPad(int groups) {
    std::string out = "<filterdeck selected=\"0\">\r\n";
    for (int g = 0; g < groups; ++g) {
        out += "\t<group caption=\"group " + std::to_string(g) +
               "\" enabled=\"1\" collapsed=\"0\" >\r\n";
        out += "\t\t<filter type=\"OneWildcard*\" caption=\"mask " + std::to_string(g) +
               "\" enabled=\"1\" collapsed=\"0\" >\r\n";
        out += "\t\t\t<data name=\"action\" value=\"4\" />\r\n";
        out += "\t\t\t<data name=\"mask\" value=\"/ads" + std::to_string(g) + "/*.gif\" />\r\n";
        out += "\t\t</filter>\r\n\t</group>\r\n";
    }
    return out + "</filterdeck>\r\n";
}

std::vector<std::string> Suite::downloadFiles(const std::string& file) const {
    std::vector<std::string> out{file};
    const fs::path p(file);
    for (int i = 2; i <= parallel_; ++i)
        out.push_back(p.stem().string() + std::to_string(i) + p.extension().string());
    return out;
}

std::vector<Kind> Suite::kinds() {
    std::vector<Kind> out;
    const std::string p = std::to_string(parallel_);
    // The body without a validator is fetched with resume off: what a kill
    // leaves of it is swept all the same.
    const std::string resumeIni = (work_ / "grab.ini").string();
    const std::string plainIni = (work_ / "grab-plain.ini").string();
    const std::string parallelLines = "netparallel=" + p + "\r\nnetperserver=" + p + "\r\n";
    writeAll(resumeIni, "netresume=1\r\nnettimeout=5000\r\n" + parallelLines);
    writeAll(plainIni, "netresume=0\r\nnettimeout=5000\r\n" + parallelLines);
    for (const char* file : {"resumable.bin", "plain.bin"}) {
        const std::string stem = fs::path(file).stem().string();
        const std::string grabIni = stem == "plain" ? plainIni : resumeIni;
        const std::string root = (work_ / ("grab-download-" + stem)).string();
        const std::string page = (work_ / (stem + ".html")).string();
        const std::vector<std::string> files = downloadFiles(file);
        std::string links;
        for (const std::string& f : files) links += "<a href=\"" + url("/" + f) + "\">f</a>";
        writeAll(page, links);
        out.push_back({"grab-download-" + stem, root,
                       [root, files] {
                           for (const std::string& f : files)
                               writeAll(root + "/" + f, std::string(2 << 20, 'o'));
                       },
                       [this, root, page, grabIni](int) {
                           return std::vector<std::string>{grab_,      "--settings", grabIni,
                                                           "--links",  "--download", root,
                                                           "--exists", "overwrite",  page};
                       },
                       true});
    }
    {
        const std::string root = (work_ / "grab-list").string();
        const std::string input = (work_ / "grab-list-input.tls").string();
        writeAll(input, rows(200000, "new"));
        out.push_back({"grab-list", root,
                       [root] { writeAll(root + "/big.tls", rows(200000, "old")); },
                       [this, root, input](int) {
                           return std::vector<std::string>{grab_, "--list", "--save-list",
                                                           root + "/big.tls", input};
                       }});
    }
    if (window_.empty()) return out;
    {
        const std::string root = (work_ / "window-settings").string();
        out.push_back(
            {"window-settings", root,
             [root] {
                 std::string favourites;
                 for (int i = 0; i < 40000; ++i)
                     favourites += "/srv/favourite/" + std::to_string(i) + "/|";
                 writeAll(root + "/tarvik.ini",
                          "savedir=" + root + "/tmp/\r\nsavedirs=" + favourites + "\r\n");
             },
             [this, root](int gen) {
                 return std::vector<std::string>{window_, "settings", root, std::to_string(gen)};
             }});
    }
    {
        const std::string root = (work_ / "window-list").string();
        out.push_back(
            {"window-list", root,
             [root] {
                 writeAll(root + "/tarvik.ini", "savedir=" + root + "/tmp/\r\n");
                 writeAll(root + "/big.tls", rows(200000, "old"));
             },
             [this, root](int gen) {
                 return std::vector<std::string>{window_, "list", root, std::to_string(gen)};
             }});
    }
    {
        const std::string root = (work_ / "window-pad").string();
        out.push_back(
            {"window-pad", root,
             [root] {
                 writeAll(root + "/tarvik.ini", "savedir=" + root + "/tmp/\r\n");
                 writeAll(root + "/default.fdk", bigPad(6000));
             },
             [this, root](int gen) {
                 return std::vector<std::string>{window_, "pad", root, std::to_string(gen)};
             }});
    }
    for (const char* file : {"resumable.bin", "plain.bin"}) {
        const std::string stem = fs::path(file).stem().string();
        const std::string root = (work_ / ("window-download-" + stem)).string();
        const std::vector<std::string> files = downloadFiles(file);
        std::string urls;  // one argument, the addresses apart by spaces
        for (const std::string& f : files) urls += (urls.empty() ? "" : " ") + url("/" + f);
        out.push_back({"window-download-" + stem, root,
                       [root, file, files, p] {
                           const bool resume = std::string(file) != "plain.bin";
                           writeAll(root + "/tarvik.ini",
                                    "savedir=" + root +
                                        "/dl/\r\nnetresume=" + (resume ? "1" : "0") +
                                        "\r\nnetparallel=" + p + "\r\nnetperserver=" + p + "\r\n");
                           for (const std::string& f : files)
                               writeAll(root + "/dl/" + f, std::string(2 << 20, 'o'));
                       },
                       [this, root, urls](int) {
                           return std::vector<std::string>{window_, "download", root, urls};
                       },
                       true});
    }
    return out;
}

void Suite::runKind(const Kind& k, int kills) {
    order_.push_back(k.name);
    Tally& t = tally_[k.name];
    std::error_code ec;
    fs::remove_all(k.root, ec);
    fs::create_directories(k.root);
    k.prepare();
    const Snapshot before = snapshot(k.root);
    const std::string log = (work_ / (k.name + ".log")).string();
    // One run to the end gives the new files and how long a run takes.
    auto wait = [](pid_t pid) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        return st;
    };
    const auto t0 = Clock::now();
    const int st = wait(spawn(k.argv(1), log));
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0);
    t.runMs = static_cast<long>(span.count() / 1000);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        t.violations += violation(k.name, "the run without a kill failed: " + readAll(log));
        return;
    }
    const Snapshot after = snapshot(k.root);
    std::map<std::string, std::pair<std::optional<std::string>, std::optional<std::string>>> files;
    for (const auto& [name, bytes] : before) files[name].first = bytes;
    for (const auto& [name, bytes] : after) files[name].second = bytes;
    bool changed = false;
    for (const auto& [name, v] : files) changed = changed || v.first != v.second;
    if (!changed) t.violations += violation(k.name, "the run changed no file");
    // A download fetches all its files, several at once when asked to.
    int fetched = 0;
    for (const auto& [name, v] : files)
        fetched += fs::path(name).extension() == ".bin" && v.first != v.second;
    if (k.download && fetched != parallel_)
        t.violations += violation(k.name, "the run replaced " + std::to_string(fetched) +
                                              " files, not " + std::to_string(parallel_));

    const auto keep = [](const std::string& name) { return resumeState(name) || sweptLater(name); };
    restore(k.root, before, keep);
    std::set<std::string> swept;
    for (int attempt = 0; t.kills < kills && attempt < 4 * kills; ++attempt) {
        // Half the kills come at any moment of the run, half a random while
        // after a write beside a target was seen to start.
        const bool atWrite = rng_() % 2 == 0;
        const unsigned window = rng_() % 2 == 0 ? 2000 : 20000;
        const auto delay = std::chrono::microseconds(
            atWrite ? rng_() % window : rng_() % static_cast<unsigned>(span.count() + 1));
        const pid_t pid = spawn(k.argv(1), log);
        const auto start = Clock::now();
        bool seen = !atWrite;
        auto from = start;
        int status = 0;
        bool ended = false;
        while (true) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            const auto now = Clock::now();
            if (!seen && writing(pid, k.root)) {
                seen = true;
                from = now;
            }
            if (seen && now - from >= delay) break;
            if (now - start > std::chrono::seconds(60)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            status = wait(pid);
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++t.kills;
            if (atWrite) ++t.atWrite;
        } else {
            ++t.finished;
        }
        const Snapshot now = snapshot(k.root);
        for (const auto& [name, v] : files) {
            auto it = now.find(name);
            std::optional<std::string> have;
            if (it != now.end()) have = it->second;
            if (have != v.first && have != v.second) {
                t.violations += violation(
                    k.name, name + " is neither its old nor its new version (" +
                                (have ? std::to_string(have->size()) + " bytes" : "missing") + ")");
            }
        }
        for (const auto& [name, bytes] : now) {
            if (files.count(name) || (k.download && resumeState(name))) continue;
            if (sweptLater(name)) {
                if (swept.insert(name).second) ++t.swept;  // the run after the kills removes it
                continue;
            }
            t.violations += violation(k.name, "left behind: " + name);
        }
        // A clean start for the next kill, keeping the resume state as a
        // later run would find it.
        restore(k.root, before, keep);
    }
    // A whole run after the kills finds its files as the kills left them
    // and leaves only the new version, without the names kept for the sweep.
    if (!WIFEXITED(wait(spawn(k.argv(1), log))))
        t.violations += violation(k.name, "the run after the kills failed");
    for (const auto& [name, bytes] : snapshot(k.root)) {
        if (sweptLater(name)) t.violations += violation(k.name, "not swept: " + name);
        if (files.count(name) && files[name].second != bytes)
            t.violations += violation(k.name, name + " is not the new version after a whole run");
    }
    fs::remove_all(k.root, ec);
}

// Fills a file system up to its last byte.
void fillUp(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string piece(4096, 'f');
    while (::write(fd, piece.data(), piece.size()) > 0) {
    }
    ::close(fd);
}

// The error's text in the log, the old file kept, no temporary file, and
// the next (small) address downloaded.
void Suite::fullDisks() {
    auto check = [this](bool ok, const std::string& what) {
        ++fullDiskChecks_;
        if (!ok) fullDiskViolations_ += violation("full-disk", what);
    };
    auto names = [](const std::string& root) {
        std::set<std::string> have;
        for (const auto& [name, bytes] : snapshot(root)) have.insert(name);
        return have;
    };
    const std::string page = (work_ / "fulldisk.html").string();
    writeAll(page, "<a href=\"" + url("/big.bin") + "\">big</a> <a href=\"" + url("/small.txt") +
                       "\">small</a>");
    // With resume off and on: a part file kept for a body that did not fit
    // would take the next file's room.
    const std::vector<std::pair<std::string, std::string>> inis = {
        {"without resume", (work_ / "grab-noresume.ini").string()},
        {"with resume", (work_ / "grab-resume.ini").string()}};
    writeAll(inis[0].second, "netresume=0\r\n");
    writeAll(inis[1].second, "netresume=1\r\n");

    struct Disk {
        std::string name, root;
        long downloadLimit, ownLimit;  // file size limits; 0: none
        bool fill;                     // the disk is filled up before an own file is written
        std::string reason;
    };
    std::vector<Disk> disks = {{"file size limit", (work_ / "fsize").string(), 1 << 20, 16 << 10,
                                false, "File too large"}};
    const std::string mnt = (work_ / "tmpfs").string();
    fs::create_directories(mnt);
    const bool mounted = ::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") == 0;
    if (mounted)
        disks.push_back({"1 MB tmpfs", mnt, 0, 0, true, "No space left on device"});
    else
        tmpfsNote_ = std::string("tmpfs skipped: ") + std::strerror(errno);
    const std::string log = (work_ / "fulldisk.log").string();
    for (const Disk& d : disks) {
        const std::string dl = d.root + "/dl";
        int st = 0;
        std::error_code ec;
        for (const auto& [how, grabIni] : inis) {
            const std::string name = d.name + " " + how;
            fs::create_directories(dl);
            ::waitpid(spawn({grab_, "--settings", grabIni, "--links", "--download", dl, page}, log,
                            d.downloadLimit),
                      &st, 0);
            const std::string err = readAll(log);
            check(err.find(d.reason) != std::string::npos,
                  name + ": the download's log names the reason: " + err);
            check(WIFEXITED(st) && WEXITSTATUS(st) == 1, name + ": exit status 1 for the error");
            check(readAll(dl + "/small.txt") == "a small file that fits\n",
                  name + ": the next address still lands");
            check(names(dl) == std::set<std::string>{"small.txt"},
                  name + ": nothing but the small file in the download folder");
            fs::remove_all(dl, ec);
        }

        // The program's own files on the same disk: each write fails with
        // the reason and the old version stays.
        const std::string own = d.root + "/own";
        fs::create_directories(own);
        std::string favourites;
        for (int i = 0; i < 3000; ++i) favourites += "/srv/favourite/" + std::to_string(i) + "/|";
        const Snapshot old = {
            {"tarvik.ini", "savedir=" + own + "/tmp/\r\nsavedirs=" + favourites + "\r\n"},
            {"default.fdk", bigPad(300)},
            {"big.tls", rows(2000, "old")},
        };
        const std::string input = (work_ / "fulldisk-input.tls").string();
        writeAll(input, rows(2000, "new"));
        struct Writer {
            std::string what;
            std::vector<std::string> argv;
            int failure;
        };
        std::vector<Writer> writers = {{"tarvik-grab --save-list",
                                        {grab_, "--list", "--save-list", own + "/big.tls", input},
                                        2}};
        if (!window_.empty()) {
            for (const char* mode : {"settings", "pad", "list"})
                writers.push_back(
                    {std::string("the window's ") + mode + " write", {window_, mode, own, "1"}, 1});
        }
        for (const Writer& w : writers) {
            restore(own, old, [](const std::string&) { return false; });
            if (d.fill) fillUp(own + "/filler");
            ::waitpid(spawn(w.argv, log, d.ownLimit), &st, 0);
            const std::string out = readAll(log);
            check(WIFEXITED(st) && WEXITSTATUS(st) == w.failure,
                  d.name + ": " + w.what + " fails: " + out);
            if (w.failure == 2)
                check(out.find(d.reason) != std::string::npos,
                      d.name + ": " + w.what + " names the reason: " + out);
            // Files the run makes whole beside them (the address history)
            // may stand; the old ones must be as they were, and no
            // temporary file may be left.
            const Snapshot now = snapshot(own);
            for (const auto& [name, bytes] : old) {
                auto it = now.find(name);
                check(it != now.end() && it->second == bytes,
                      d.name + ": " + w.what + " keeps the old " + name);
            }
            for (const auto& [name, bytes] : now)
                check(name.empty() || name[0] != '.', d.name + ": " + w.what + " left " + name);
            fs::remove(own + "/filler", ec);
        }
        fs::remove_all(own, ec);
    }
    if (mounted) ::umount(mnt.c_str());
}

int Suite::report() {
    int violations = fullDiskViolations_;
    int kills = 0;
    std::printf("%-28s %7s %6s %9s %9s %7s %11s\n", "kind", "run ms", "kills", "at write",
                "finished", "swept", "violations");
    for (const std::string& name : order_) {
        const Tally& t = tally_[name];
        std::printf("%-28s %7ld %6d %9d %9d %7d %11d\n", name.c_str(), t.runMs, t.kills, t.atWrite,
                    t.finished, t.swept, t.violations);
        kills += t.kills;
        violations += t.violations;
    }
    std::printf("kills made: %d\n", kills);
    std::printf("full-disk checks: %d, violations %d%s%s\n", fullDiskChecks_, fullDiskViolations_,
                tmpfsNote_.empty() ? "" : "; ", tmpfsNote_.c_str());
    std::printf("violations found: %d\n", violations);
    return violations == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string grab, window;
    int kills = 20;
    unsigned seed = 17;
    int parallel = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--grab")
            grab = argv[i + 1];
        else if (a == "--window")
            window = argv[i + 1];
        else if (a == "--kills")
            kills = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--parallel")
            parallel = std::clamp(std::atoi(argv[i + 1]), 1, 32);
    }
    if (grab.empty()) {
        std::cerr << "usage: tarvik_kill_suite --grab PATH [--window PATH] [--kills N] "
                     "[--seed S] [--parallel P]\n";
        return 2;
    }
    char tmpl[] = "/tmp/tarvik-kill-XXXXXX";
    if (!::mkdtemp(tmpl)) return 2;
    const fs::path work = tmpl;
    // The resume records of every run started here stay in the suite's folder.
    ::setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);
    int rc;
    {
        Suite suite(grab, window, seed, work, parallel);
        suite.serve();
        std::vector<Kind> kinds = suite.kinds();
        // The kills are spread over the kinds, every kind getting at least one.
        const int each = std::max<int>(
            1, (kills + static_cast<int>(kinds.size()) - 1) / static_cast<int>(kinds.size()));
        for (const Kind& k : kinds) suite.runKind(k, each);
        suite.fullDisks();
        rc = suite.report();
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return rc;
}
