// Starting other programs the POSIX way, always with an argument vector and
// never through a shell, so nothing of an address or a file name is ever
// parsed as a command. The hosts use these; the core itself goes through
// Host::startProgram and Host::runProgram.
#pragma once

#include <string>
#include <vector>

namespace tv {

class Host;

// The path of an executable found on PATH (or `name` itself when it holds a
// "/" and is executable); empty when there is none.
std::string FindProgramOnPath(const std::string& name);

// Starts `program` (looked up on PATH) with `args`, detached: in a session of
// its own, not a child of this process (nothing to reap), standard output and
// error on /dev/null, standard input reading `stdinText` (or /dev/null when
// it is empty), no other descriptor of ours inherited. Returns the new
// process's id, 0 when it could not be started (not found, not executable).
int StartDetachedProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdinText);

// Runs `program` with `args` (stdin, stdout and stderr on /dev/null) and waits
// at most maxMs for it, yielding through `host` (may be null) while it runs.
// Returns its exit status; -1 when it could not be started, was killed by a
// signal, or ran out of time (then it is killed and reaped).
int RunProgramWait(const std::string& program, const std::vector<std::string>& args, int maxMs,
                   Host* host);

}  // namespace tv
