// kvistra-cli: corrects Holger GEDCOM files from the command line, one after
// the other, exactly as the window's chain does.

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "Console.h"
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


// A file named as one of the outputs (its own or another run's) is not
// corrected again unless asked for: the notice that says so, or "".
std::string OwnOutputNotice(const std::string& file, const kvistra::cli::Options& options) {
    if (options.includeCorrected || file == kvistra::cli::kStdinName) return {};
    const std::u16string_view ending = kvistra::OutputEnding(file);
    if (ending.empty()) return {};
    return file + ": hoppas över, namnet slutar som en rättad fils (" + kvistra::ToUtf8(ending) +
           "); --include-corrected rättar den ändå";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kvistra::cli;
    // The system's reasons in messages follow the user's language.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    // A closed pipe on standard output is a write error, not a silent death.
    InstallStopHandlers(terminal);

    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = ParseArguments(args);
    if (!parsed.ok) {
        Complain(parsed.error + "\nSe kvistra-cli --help.");
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help || options.version) {
        Print(stdout, options.help ? HelpText() : std::string("kvistra-cli ") + KVISTRA_VERSION + "\n");
        Flush(stdout);
        return 0;
    }

    // The summary goes to standard error when standard output takes a file.
    const bool toStdout = options.toStdout || options.files.front() == kStdinName || options.report == kStdinName;
    std::unique_ptr<JsonReport> report;
    if (!options.report.empty()) {
        report = std::make_unique<JsonReport>(options.report, KVISTRA_VERSION);
        std::string error;
        if (!report->Open(error)) {
            Complain(error);
            return 1;
        }
    }
    const auto corrected = std::count_if(options.files.begin(), options.files.end(), [&](const std::string& file) {
        return OwnOutputNotice(file, options).empty();
    });
    Batch batch;
    Streams streams{toStdout ? stderr : stdout, stderr, terminal, &batch, report.get(), options.check && corrected > 1};
    const std::u16string exeName = ExeName(argv[0]);
    int status = 0;
    const int total = static_cast<int>(options.files.size());
    for (int done = 0; done < total; ++done) {
        const std::string& file = options.files[static_cast<std::size_t>(done)];
        if (const std::string notice = OwnOutputNotice(file, options); !notice.empty()) {
            if (!options.quiet) Complain(notice);
            if (report) report->Skipped(file, notice);
            continue;
        }
        SetRunState(options.dryRun ? std::string() : file, done, total);
        if (report) report->BeginFile(file);
        const FileResult result = CorrectFile(file, options, exeName, streams);
        if (report) report->EndFile(result == FileResult::Failed);
        switch (result) {
            case FileResult::Done: break;
            case FileResult::Failed: status = 1; break;
            case FileResult::ErrorsLeft:
                if (status == 0) status = 3;
                break;
        }
    }
    SetRunState({}, total, total);
    if (report) {
        std::string error;
        if (!report->Close(error)) {
            Complain(error);
            status = 1;
        }
    }
    Flush(stdout);
    Flush(stderr);
    return status;
}
