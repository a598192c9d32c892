#pragma once
// One file through the window's chain: read (in the guessed or the given
// encoding), version from the header, one correction pass, save next to the
// source.

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>

#include "Options.h"
#include "Report.h"

namespace kvistra::cli {

// The outputs one run has written (or, in a dry run, would write): no two
// files of a run write the same output.
class Batch {
public:
    // The source that claimed output before, or "" when none did.
    std::string Claimant(const std::string& output) const;
    void Claim(const std::string& output, const std::string& source);

private:
    static std::string Key(const std::string& path);
    std::map<std::string, std::string> claimed_;  // the output's full path -> its source
};

struct Streams {
    std::FILE* info;               // the summary line and the media list
    std::FILE* messages;           // errors and warnings
    bool progress;                 // draw a progress bar on standard error
    Batch* batch = nullptr;        // the run's outputs so far; null: not looked at
    JsonReport* report = nullptr;  // --report; null: none
    bool namedReport = false;      // --check report lines name their file (several files)
};

// How one file went.
enum class FileResult {
    Done,
    Failed,      // not read, not written, or not corrected (the message says why)
    ErrorsLeft,  // done, and --check=fel found errors in the corrected file
};

// How a file is read; the results are the same every way.
struct Tuning {
    // A plain file is read as the pass goes.
    bool stream = true;
    std::size_t blockBytes = std::size_t{1} << 14;  // kBlockBytes
    // Reading and decoding run on a thread of their own, a few blocks ahead
    // of the pass.
    bool threads = true;
};

// Failed when the file could not be read or an output could not be written;
// the message names the file and the system's reason. "-" is standard input.
FileResult CorrectFile(const std::string& path, const Options& options, const std::u16string& exeName,
                       const Streams& streams, const Tuning& tuning = {});

}  // namespace kvistra::cli
