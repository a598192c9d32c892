#pragma once
// One file through the window's chain: read (in the guessed or the given
// encoding), version from the header, one correction pass, save next to the
// source.

#include <cstdio>
#include <string>

#include "Options.h"

namespace kvistra::cli {

struct Streams {
    std::FILE* info;      // the summary line and the media list
    std::FILE* messages;  // errors and warnings
    bool progress;        // draw a progress bar on standard error
};

// Returns false when the file could not be read or an output could not be
// written; the message names the file and the system's reason.
bool CorrectFile(const std::string& path, const Options& options, const std::u16string& exeName,
                 const Streams& streams);

}  // namespace kvistra::cli
