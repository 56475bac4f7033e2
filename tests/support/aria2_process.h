// An aria2c that a test (or a measurement) starts itself: RPC on a free
// loopback port with a secret, no configuration file of the user's, stopped
// by its pid when the object goes (and by aria2 itself should this process
// die first). Ready when its RPC answers.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/program.h"
#include "reroute/aria2rpc.h"
#include "reroute/jsonrpc.h"
#include "support/loopback.h"

namespace tv::test {

class Aria2Process {
  public:
    // `dir` is aria2's own default folder; `extra` more aria2c options.
    Aria2Process(std::string secret, const std::string& dir,
                 const std::vector<std::string>& extra = {})
        : secret_(std::move(secret)), port_(closedPort()) {
        const std::string exe = FindProgramOnPath("aria2c");
        if (exe.empty()) return;
        std::vector<std::string> args = {
            "aria2c",
            "--enable-rpc=true",
            "--rpc-listen-all=false",
            "--rpc-listen-port=" + std::to_string(port_),
            "--rpc-secret=" + secret_,
            "--rpc-max-request-size=16M",
            "--no-conf=true",
            "--daemon=false",
            "--quiet=true",
            "--dir=" + dir,
            "--stop-with-process=" + std::to_string(::getpid()),
            "--disable-ipv6=true",
            "--file-allocation=none",
            "--auto-save-interval=0",
            "--max-tries=2",
            "--retry-wait=1",
            "--connect-timeout=5",
            "--timeout=10",
        };
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        // Ready when its RPC answers, within a bound.
        CurlRpcTransport t;
        Aria2Rpc rpc(t, endpoint(), secret_);
        for (int i = 0; i < 400 && pid_ > 0; ++i) {
            if (rpc.call("aria2.getVersion", nlohmann::json::array(), 500).ok()) {
                ready_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~Aria2Process() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    Aria2Process(const Aria2Process&) = delete;
    Aria2Process& operator=(const Aria2Process&) = delete;

    bool ready() const { return ready_; }
    std::string endpoint() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/jsonrpc";
    }
    const std::string& secret() const { return secret_; }

    // One call with the right secret.
    Aria2Answer call(const std::string& method, nlohmann::json rest = nlohmann::json::array()) {
        Aria2Rpc rpc(transport_, endpoint(), secret_);
        return rpc.call(method, std::move(rest), 5000);
    }
    // aria2.getGlobalStat's field as a number (-1 when it cannot be read).
    long stat(const char* field) {
        Aria2Answer a = call("aria2.getGlobalStat");
        if (!a.ok() || !a.result.contains(field)) return -1;
        return std::stol(a.result[field].get<std::string>());
    }

  private:
    std::string secret_;
    int port_;
    pid_t pid_ = -1;
    bool ready_ = false;
    CurlRpcTransport transport_;
};

}  // namespace tv::test
