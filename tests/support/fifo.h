// A FIFO at a path, for the tests of readers that must never wait on one.
// Should the reader still sit in its open or read after ten seconds, the
// guard opens the write side and closes it again (every tenth of a second
// from then on), so the reader sees an empty file and returns: a reader that
// blocks makes its test fail, not hang.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tv::test {

class FifoGuard {
  public:
    explicit FifoGuard(std::string path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        watch_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_);
            using namespace std::chrono_literals;
            while (!cv_.wait_for(lock, released_ ? 100ms : 10s, [this] { return done_; })) {
                released_ = true;
                int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
        });
    }
    ~FifoGuard() {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        watch_.join();
        ::unlink(path_.c_str());
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool made() const { return made_; }
    // True when a reader had to be set free.
    bool released() {
        std::lock_guard<std::mutex> lock(m_);
        return released_;
    }

  private:
    std::string path_;
    bool made_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    bool released_ = false;
    std::thread watch_;
};

}  // namespace tv::test
