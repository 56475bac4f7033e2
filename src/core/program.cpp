// Detached and waited-for program starts with fork and exec. Between fork and
// exec only async-signal-safe calls are made: the arguments, the path and the
// descriptors are all prepared before the fork, because the caller may have
// other threads (a test's servers) holding locks.
#include "core/program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/host.h"

namespace tv {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// argv for execv: the program name first, then the arguments; the strings
// stay owned by the caller's vectors.
std::vector<char*> makeArgv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// In the child: every descriptor from 3 on is closed except `keep` (-1: none).
void closeOtherDescriptors(int keep) {
    auto closeRange = [](unsigned first, unsigned last) {
        if (first > last) return;
        if (::close_range(first, last, 0) == 0) return;
        long max = ::sysconf(_SC_OPEN_MAX);
        if (max < 0 || max > 65536) max = 65536;
        for (long fd = first; fd <= static_cast<long>(last) && fd < max; ++fd)
            ::close(static_cast<int>(fd));
    };
    if (keep < 3) {
        closeRange(3, ~0u);
    } else {
        closeRange(3, static_cast<unsigned>(keep) - 1);
        closeRange(static_cast<unsigned>(keep) + 1, ~0u);
    }
}

// In the child: default signal handling and an empty mask, so the program
// does not inherit an ignored SIGPIPE or blocked signals from us.
void resetSignals() {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGCHLD, SIG_DFL);
}

bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// An unlinked temporary file holding `text`, positioned at its start: the
// program reads it at its own pace and we never block on a pipe. -1 on error.
int textAsFile(const std::string& text) {
    std::FILE* f = std::tmpfile();
    if (!f) return -1;
    int fd = ::dup(::fileno(f));
    std::fclose(f);
    if (fd < 0) return -1;
    if (!writeAll(fd, text.data(), text.size()) || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string FindProgramOnPath(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

int StartDetachedProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdinText) {
    const std::string path = FindProgramOnPath(program);
    if (path.empty()) return 0;
    std::vector<char*> argv = makeArgv(program, args);

    int in = stdinText.empty() ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : textAsFile(stdinText);
    int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The grandchild reports its pid, then either closes the pipe by exec
    // (close-on-exec) or writes its errno.
    int report[2];
    if (in < 0 || devnull < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        if (in >= 0) ::close(in);
        if (devnull >= 0) ::close(devnull);
        return 0;
    }

    pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        // The grandchild: not our child, so nothing to reap; its parent is init.
        pid_t self = ::getpid();
        writeAll(report[1], reinterpret_cast<const char*>(&self), sizeof self);
        ::dup2(in, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        closeOtherDescriptors(report[1]);
        resetSignals();
        ::execv(path.c_str(), argv.data());
        int err = errno;
        writeAll(report[1], reinterpret_cast<const char*>(&err), sizeof err);
        ::_exit(127);
    }
    ::close(report[1]);
    ::close(in);
    ::close(devnull);
    if (child < 0) {
        ::close(report[0]);
        return 0;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    // pid, then (only when exec failed) errno.
    char buf[sizeof(pid_t) + sizeof(int)];
    std::size_t got = 0;
    while (got < sizeof buf) {
        ssize_t r = ::read(report[0], buf + got, sizeof buf - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(report[0]);
    if (got != sizeof(pid_t)) return 0;  // no grandchild, or exec failed
    pid_t pid = 0;
    std::memcpy(&pid, buf, sizeof pid);
    return static_cast<int>(pid);
}

int RunProgramWait(const std::string& program, const std::vector<std::string>& args, int maxMs,
                   Host* host) {
    const std::string path = FindProgramOnPath(program);
    if (path.empty()) return -1;
    std::vector<char*> argv = makeArgv(program, args);
    int nullIn = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int nullOut = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nullIn < 0 || nullOut < 0) {
        if (nullIn >= 0) ::close(nullIn);
        if (nullOut >= 0) ::close(nullOut);
        return -1;
    }
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(nullIn, 0);
        ::dup2(nullOut, 1);
        ::dup2(nullOut, 2);
        closeOtherDescriptors(-1);
        resetSignals();
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(nullIn);
    ::close(nullOut);
    if (child < 0) return -1;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(maxMs > 0 ? maxMs : 0);
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(child, &status, WNOHANG);
        if (r == child) break;
        if (r < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        if (host) host->yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tv
