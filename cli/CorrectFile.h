#pragma once
// One file through the window's chain: read (in the guessed or the given
// encoding), version from the header, one correction pass, save next to the
// source.

#include <cstddef>
#include <cstdio>
#include <string>

#include "Options.h"

namespace kvistra::cli {

struct Streams {
    std::FILE* info;      // the summary line and the media list
    std::FILE* messages;  // errors and warnings
    bool progress;        // draw a progress bar on standard error
};

// How a file is read; the results are the same every way.
struct Tuning {
    // A plain file is read as the pass goes (--check reads it whole, as it
    // looks at the source as a whole).
    bool stream = true;
    std::size_t blockBytes = std::size_t{1} << 14;  // kBlockBytes
    // Reading and decoding run on a thread of their own, a few blocks ahead
    // of the pass.
    bool threads = true;
};

// Returns false when the file could not be read or an output could not be
// written; the message names the file and the system's reason.
bool CorrectFile(const std::string& path, const Options& options, const std::u16string& exeName,
                 const Streams& streams, const Tuning& tuning = {});

}  // namespace kvistra::cli
