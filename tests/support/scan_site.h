// A small web site on a loopback server for the site scanner's tests, built
// by the test from a table of pages, and the owner side of a crawl that
// records what the crawl told it.
//
// The site under /site/ (the Base) is a tree of pages with links down, up and
// across, files that are not text, a 404, a page over 250,000 bytes, a
// redirect out of the Base and one back to a page of it; /entry redirects
// from outside into the Base; /tree/ is a chain of levels for the level
// modes; /slow.html stalls its body until the test opens `release`, and
// /cut.html ends its body early; a test may make any path busy (429, 503)
// for its first answers. Every
// request is noted with its path and Referer, in the order of arrival.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/state.h"
#include "scanner/sitescan.h"
#include "support/net_support.h"
#include "tools/statusbar.h"
#include "url/linklist.h"

namespace tv::test {

// A page of anchors to `links`, in order, after `filler` bytes of text
// without links.
inline std::string anchorPage(const std::vector<std::string>& links, std::size_t filler = 0) {
    std::string page = "<html><body>" + std::string(filler, 'x');
    for (const std::string& l : links) page += "<a href=\"" + l + "\">" + l + "</a>\n";
    return page + "</body></html>";
}

class ScanSite {
  public:
    struct Page {
        int status = 200;
        std::string type = "text/html";
        std::string body;
        std::string redirect;  // a 302 to this path
    };

    // The site as the tests know it; `pages` may be changed before start().
    ScanSite() {
        auto page = [this](const std::string& path, std::vector<std::string> links) {
            pages[path] = Page{200, "text/html", anchorPage(links), {}};
        };
        page("/site/index.html",
             {"b.html", "file.zip", "a/page1.html", "pic.png", "missing.html", "big.html", "go-out",
              "http://other.example/x.html", "A/PAGE1.HTML#top", "back"});
        page("/site/a/page1.html", {"../index.html", "page2.html", "/site/b.html", "img.gif"});
        page("/site/a/page2.html", {"page1.html", "../b.html"});
        page("/site/b.html", {"a/page2.html", "file.zip", "mailto:me@other.example"});
        pages["/site/file.zip"] = Page{200, "application/zip", std::string(5000, 'z'), {}};
        pages["/site/pic.png"] = Page{200, "image/png", std::string(800, 'p'), {}};
        pages["/site/a/img.gif"] = Page{200, "image/gif", std::string(300, 'g'), {}};
        // A link before the read limit and one well after it.
        std::string big = anchorPage({"near.html"});
        big += std::string(300000, ' ') + anchorPage({"far.html"});
        pages["/site/big.html"] = Page{200, "text/html", big, {}};
        page("/site/near.html", {});
        page("/site/far.html", {});
        pages["/site/go-out"] = Page{302, "text/html", {}, "/outside/o.html"};
        page("/outside/o.html", {"/outside/deep.html", "/site/b.html"});
        pages["/site/back"] = Page{302, "text/html", {}, "/site/index.html"};
        pages["/entry"] = Page{302, "text/html", {}, "/site/index.html"};
        // Level l links level l + 1 and one file of its own.
        for (int l = 0; l < 4; ++l) {
            const std::string n = std::to_string(l);
            page("/tree/l" + n + ".html",
                 {"l" + std::to_string(l + 1) + ".html", "f" + n + ".zip"});
            pages["/tree/f" + n + ".zip"] = Page{200, "application/zip", "zip" + n, {}};
        }
        page("/tree/l4.html", {});
        page("/site/sp ace.html", {});
        page("/slow-start.html", {"slow.html", "after.html"});
        page("/after.html", {});
    }
    ~ScanSite() {
        release.open();
        http.stop();
    }
    ScanSite(const ScanSite&) = delete;
    ScanSite& operator=(const ScanSite&) = delete;

    void start() {
        http.srv.set_tcp_nodelay(true);           // no delayed-ACK stalls between header and body
        http.srv.set_keep_alive_max_count(1000);  // a connection lasts, as on real servers
        http.srv.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> l(m_);
                paths_.push_back(req.path);
                referers_.push_back(req.get_header_value("Referer"));
                ranges_.push_back(req.get_header_value("Range"));
                ports_.insert(req.remote_port);
            }
            if (req.path == "/slow.html") {
                res.set_chunked_content_provider("text/html",
                                                 [this](size_t off, httplib::DataSink& sink) {
                                                     if (off == 0) {
                                                         std::string head(4096, ' ');
                                                         sink.write(head.data(), head.size());
                                                         return true;
                                                     }
                                                     release.wait(std::chrono::seconds(10));
                                                     return false;
                                                 });
                return;
            }
            if (req.path == "/cut.html") {
                // Announces more than it sends, then hangs up.
                res.set_content_provider(100000, "text/html",
                                         [](size_t off, size_t, httplib::DataSink& sink) {
                                             if (off > 0) return false;
                                             std::string piece(1000, 'c');
                                             sink.write(piece.data(), piece.size());
                                             return true;
                                         });
                return;
            }
            {
                std::lock_guard<std::mutex> l(m_);
                auto b = busy_.find(req.path);
                if (b != busy_.end() && b->second.times > 0) {
                    --b->second.times;
                    res.status = b->second.status;
                    res.set_header("Retry-After", b->second.retryAfter);
                    res.set_content("<html>busy</html>", "text/html");
                    return;
                }
            }
            auto it = pages.find(req.path);
            if (it == pages.end()) {
                res.status = 404;
                res.set_content("<html>not here</html>", "text/html");
                return;
            }
            const Page& p = it->second;
            if (p.status == 200 && p.body.empty() && req.has_header("Range")) {
                // An empty file has no first byte to give, as nginx says.
                res.status = 416;
                res.set_content("<html>416</html>", "text/html");
                return;
            }
            // A 200 left unset becomes the server's own 206 to a Range.
            if (p.status != 200) res.status = p.status;
            if (!p.redirect.empty()) res.set_header("Location", p.redirect);
            res.set_content(p.body, p.type.c_str());
        });
        http.start();
    }

    std::string url(const std::string& path) const { return http.url(path); }
    std::string base() const { return url("/site/"); }

    // The paths requested so far, in order.
    std::vector<std::string> paths() {
        std::lock_guard<std::mutex> l(m_);
        return paths_;
    }
    std::vector<std::string> referers() {
        std::lock_guard<std::mutex> l(m_);
        return referers_;
    }
    // The Range header of each request, empty when it had none.
    std::vector<std::string> ranges() {
        std::lock_guard<std::mutex> l(m_);
        return ranges_;
    }
    // The connections the requests came on (their client ports).
    std::size_t connections() {
        std::lock_guard<std::mutex> l(m_);
        return ports_.size();
    }
    void forget() {
        std::lock_guard<std::mutex> l(m_);
        paths_.clear();
        referers_.clear();
        ranges_.clear();
        ports_.clear();
    }

    std::map<std::string, Page> pages;
    // A path that answers busy, with its Retry-After, so many times before
    // its page.
    struct Busy {
        int status = 503;
        std::string retryAfter;
        int times = 1;
    };
    void setBusy(const std::string& path, Busy b) {
        std::lock_guard<std::mutex> l(m_);
        busy_[path] = std::move(b);
    }
    nettest::HttpServer http;
    nettest::Gate release;

  private:
    std::mutex m_;
    std::vector<std::string> paths_, referers_, ranges_;
    std::set<int> ports_;
    std::map<std::string, Busy> busy_;
};

// The main window's side of a crawl: its list, boxes, log, State and status
// bar, with every call noted.
class RecordingScanEnv : public ScanEnv {
  public:
    LinkList list;
    std::string baseText, page;
    std::vector<std::string> log;
    std::vector<int> states;
    int mainState = kStateIdle;      // what State() answers; setState writes it
    std::vector<std::string> added;  // every addUnique call, in order
    int resetLists = 0;
    int preferences = 0;
    StatusBarModel mainBar;

    // Back to nothing noted, with an empty list.
    void reset() {
        list.clear();
        log.clear();
        states.clear();
        mainState = kStateIdle;
        added.clear();
        resetLists = 0;
    }

    void setState(int s) override {
        states.push_back(s);
        mainState = s;
    }
    int State() const override { return mainState; }
    std::size_t entryCount() const override { return list.size(); }
    std::string entry(std::size_t i) const override { return list.row(i); }
    void addUnique(const std::string& address) override {
        added.push_back(address);
        List_AddUnique(address, list);
    }
    void setEntries(std::vector<std::string> rows) override { list.assign(std::move(rows)); }
    std::string base() const override { return baseText; }
    std::string pageAddress() const override { return page; }
    ListOrigin origin = ListOrigin::Local;
    ListOrigin listOrigin() const override { return origin; }
    void SetResetList() override { ++resetLists; }
    void addMessage(const std::string& text, bool show) override {
        log.push_back(show ? text : "(not shown) " + text);
    }
    ProgressSink& mainStatusBar() override { return mainBar; }
    void openPreferences() override { ++preferences; }
};

}  // namespace tv::test
