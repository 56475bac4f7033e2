// What the download tests' loopback servers share: every request's Referer
// noted, a 404 at /missing, and /slow, which sends a first piece and then
// waits for the test to open `release`. Each test adds its own routes to
// http.srv and then calls http.start().
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <vector>

#include "support/net_support.h"

namespace tv::test {

class RefererServer {
  public:
    RefererServer() {
        auto& s = http.srv;
        s.set_tcp_nodelay(true);  // no delayed-ACK stalls between header and body writes
        s.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        s.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_chunked_content_provider("application/zip",
                                             [this](size_t off, httplib::DataSink& sink) {
                                                 if (off == 0) {
                                                     std::string piece(4096, 'x');
                                                     sink.write(piece.data(), piece.size());
                                                     return true;
                                                 }
                                                 release.wait(std::chrono::seconds(10));
                                                 return false;
                                             });
        });
    }
    ~RefererServer() { stopServing(); }
    RefererServer(const RefererServer&) = delete;
    RefererServer& operator=(const RefererServer&) = delete;

    // Ends the server; a test server with members of its own calls it first.
    void stopServing() {
        release.open();
        http.stop();
    }

    std::string url(const std::string& path) const { return http.url(path); }
    std::vector<std::string> referers() {
        std::lock_guard<std::mutex> l(m_);
        return referers_;
    }
    int hits() {
        std::lock_guard<std::mutex> l(m_);
        return static_cast<int>(referers_.size());
    }

    nettest::HttpServer http;
    nettest::Gate release;

  protected:
    void note(const httplib::Request& req) {
        std::lock_guard<std::mutex> l(m_);
        referers_.push_back(req.has_header("Referer") ? req.get_header_value("Referer") : "-");
    }

  private:
    std::mutex m_;
    std::vector<std::string> referers_;
};

}  // namespace tv::test
