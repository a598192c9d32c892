// kvistra-cli: corrects Holger GEDCOM files from the command line, one after
// the other, exactly as the window's chain does.

#include <unistd.h>

#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "CorrectFile.h"
#include "Options.h"
#include "TextFile.h"

namespace {

// The running program's own file name, written into the header's source row.
std::u16string ExeName(const char* argv0) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string(argv0 ? argv0 : "");
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    return kvistra::FromUtf8(path.empty() ? "kvistra-cli" : path);
}

}  // namespace

int main(int argc, char** argv) {
    // The system's reasons in messages follow the user's language.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    // A closed pipe on standard output is a write error, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> args(argv + 1, argv + argc);
    const kvistra::cli::ParseResult parsed = kvistra::cli::ParseArguments(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "kvistra-cli: %s\nSe kvistra-cli --help.\n", parsed.error.c_str());
        return 2;
    }
    const kvistra::cli::Options& options = parsed.options;
    if (options.help) {
        std::fputs(kvistra::cli::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kvistra-cli %s\n", KVISTRA_VERSION);
        return 0;
    }

    const kvistra::cli::Streams streams{options.toStdout ? stderr : stdout, stderr, ::isatty(STDERR_FILENO) == 1};
    const std::u16string exeName = ExeName(argv[0]);
    int status = 0;
    for (const std::string& file : options.files)
        if (!kvistra::cli::CorrectFile(file, options, exeName, streams)) status = 1;
    if (std::fflush(stdout) != 0) status = 1;
    return status;
}
