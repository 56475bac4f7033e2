// Runs the tarvik-grab executable the way a script does.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tv::test {

struct GrabRun {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string out;  // what it wrote to standard output
};

// `args` is a shell-quoted argument string and may end with redirections.
inline GrabRun runGrab(const std::string& args) {
    std::string cmd = std::string(TARVIK_GRAB_EXE) + " " + args;
    GrabRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace tv::test
