// Whether a process is writing a download beside its target: it holds a file
// in the folder open that has no name yet or a hidden one, with some bytes in
// it. The tests wait for this before they stop a read half-way.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tv::test {

inline bool writingBeside(const std::string& folder, pid_t pid = 0) {
    std::string root = std::filesystem::absolute(folder).lexically_normal().string();
    if (root.empty() || root.back() != '/') root += '/';
    const std::string fds = "/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/fd";
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(fds, ec);
         !ec && it != std::filesystem::end(it); it.increment(ec)) {
        char buf[4096];
        const ssize_t n = ::readlink(it->path().c_str(), buf, sizeof buf - 1);
        if (n <= 0) continue;
        const std::string target(buf, static_cast<std::size_t>(n));
        if (target.rfind(root, 0) != 0 || target.find('/', root.size()) != std::string::npos)
            continue;
        const bool unnamed = target.find(" (deleted)") != std::string::npos;
        if (!unnamed && target[root.size()] != '.') continue;
        struct stat st {};
        if (::stat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            return true;
    }
    return false;
}

}  // namespace tv::test
