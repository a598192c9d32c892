#pragma once
// Standard output and standard error of kvistra-cli, every write checked, and
// the stop signals. A write that fails ends the run at once: the temporary
// files are removed; a closed pipe (the reader went away, as with head) ends
// quietly with status 141 as other tools do, any other failure with
// "kvistra-cli: kan inte skriva till standard ut: <reason>" and status 1.
// SIGINT and SIGTERM remove the temporary files too, say how far the run
// came and end with 130 and 143.

#include <cstdio>
#include <string>
#include <string_view>

namespace kvistra::cli {

inline constexpr int kExitBrokenPipe = 141;

// Writes text to standard output or error, checked.
void Print(std::FILE* f, std::string_view text);
// Writes text and a line end.
void PrintLine(std::FILE* f, std::string_view text);
// Writes what waits in the stream's buffer, checked.
void Flush(std::FILE* f);
// Ends the run for a write to f that failed with err.
[[noreturn]] void WriteFailed(std::FILE* f, int err);

// An error or a notice on standard error: "kvistra-cli: <text>".
void Complain(std::string_view text);

// Installs the handlers of SIGINT, SIGTERM (and ignores SIGPIPE, whose writes
// then fail with EPIPE). progressShown: standard error shows a progress bar,
// which the closing line clears first.
void InstallStopHandlers(bool progressShown);

// How far the run has come, for the line a stop signal writes: the file now
// being done (empty: none) and the files done before it.
void SetRunState(const std::string& file, int done, int total);

}  // namespace kvistra::cli
