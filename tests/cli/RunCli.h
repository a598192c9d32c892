#pragma once
// Starts the built kvistra-cli (KVISTRA_CLI) as a program of its own, with
// the C locale (so that the system's reasons without a Swedish text are the ones strerror gives
// here), its standard output and error captured in files.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../textfile/TempDir.h"

namespace kvistra::testing {

constexpr uid_t kNobody = 65534;

struct Result {
    int status = -1;  // the exit status; minus the signal when killed
    std::string out, err;
};

struct RunOptions {
    // Root reads and writes everything: as root the program is started as
    // the user nobody (setpriv).
    bool asNobody = false;
    std::map<std::string, std::string> env;
    std::string preload;  // a library put in front with LD_PRELOAD
    std::string cwd;      // the folder the program starts in; empty: the test's own
};

inline RunOptions AsNobody() {
    RunOptions o;
    o.asNobody = true;
    return o;
}

// In a forked child: becomes the program argv names (argv[0] its path);
// exit status 127 when it cannot be started.
[[noreturn]] inline void Exec(std::vector<std::string>& argv) {
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    ::execv(cargv[0], cargv.data());
    ::_exit(127);
}

// Waits for a started run and collects its status and captured output.
inline Result Collect(pid_t pid, const std::string& outPath, const std::string& errPath) {
    Result r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
    r.out = ReadAll(outPath);
    r.err = ReadAll(errPath);
    return r;
}

inline Result RunCli(const std::vector<std::string>& args, const RunOptions& o = {}) {
    TempDir capture;
    const std::string outPath = capture.File("out"), errPath = capture.File("err");
    std::vector<std::string> argv;
    if (o.asNobody && ::geteuid() == 0)
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    argv.push_back(KVISTRA_CLI);
    argv.insert(argv.end(), args.begin(), args.end());

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        if (!o.cwd.empty() && ::chdir(o.cwd.c_str()) != 0) ::_exit(126);
        ::setenv("LC_ALL", "C", 1);
        for (const auto& [k, v] : o.env) ::setenv(k.c_str(), v.c_str(), 1);
        if (!o.preload.empty()) {
            ::setenv("LD_PRELOAD", o.preload.c_str(), 1);
            // A sanitizer build wants its runtime first; the preload only
            // replaces a few calls.
            const char* asan = ::getenv("ASAN_OPTIONS");
            const std::string opts = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                     "verify_asan_link_order=0";
            ::setenv("ASAN_OPTIONS", opts.c_str(), 1);
        }
        // A hang ends as a failure, not as a stuck test run: the alarm
        // outlives exec and its signal kills the program.
        ::alarm(120);
        Exec(argv);
    }
    return Collect(pid, outPath, errPath);
}

}  // namespace kvistra::testing
