// A loopback HTTP server for Get tests: serves fixed pages from a table of
// path, content type and body on 127.0.0.1 at a free port, on its own thread,
// for the lifetime of the object.
#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "support/loopback.h"

namespace tv::test {

class PageServer {
  public:
    struct Page {
        std::string type;
        std::string body;
        int status = 200;
    };

    PageServer() {
        server_.set_keep_alive_max_count(100);
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            auto it = pages_.find(req.path);
            if (it == pages_.end()) {
                res.status = 404;
                res.set_content("<html>not here</html>", "text/html");
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_);
                lastAgent_ = req.get_header_value("User-Agent");
                lastAccept_ = req.get_header_value("accept");
                ++requests_;
            }
            res.status = it->second.status;
            res.set_content(it->second.body, it->second.type.c_str());
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // listen_after_bind sets the running flag from its own thread.
        for (int i = 0; i < 500 && !server_.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~PageServer() {
        server_.stop();
        thread_.join();
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Pages must be added before the first request that asks for them.
    void add(const std::string& path, const std::string& type, const std::string& body,
             int status = 200) {
        pages_[path] = {type, body, status};
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }
    std::string lastAgent() const {
        std::lock_guard<std::mutex> lock(m_);
        return lastAgent_;
    }
    std::string lastAccept() const {
        std::lock_guard<std::mutex> lock(m_);
        return lastAccept_;
    }
    int requests() const {
        std::lock_guard<std::mutex> lock(m_);
        return requests_;
    }

  private:
    httplib::Server server_;
    std::map<std::string, Page> pages_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex m_;
    std::string lastAgent_, lastAccept_;
    int requests_ = 0;
};

}  // namespace tv::test
