#pragma once
// --check: the built-in GEDCOM checker over the source as it was read and over
// the corrected file as it was written, reported as one line per problem and
// a closing line that compares the counts.

#include <cstddef>
#include <cstdio>
#include <string>

#include "GedcomCheck.h"
#include "LineList.h"

namespace kvistra::cli {

// Writes one "Rad N: fel: ..." line per problem to out and returns the counts.
CheckSummary CheckLines(const LineSource& lines, const CheckOptions& options, std::FILE* out);

// Checks the bytes of a written file, decoded in the encoding they were
// written in; the mark is read from the bytes. The bytes are released before
// the check runs.
CheckSummary CheckWritten(std::string bytes, int encoding, std::FILE* out);

// Whether the file begins with the byte-order mark of the encoding; false for
// an encoding without one or a file that cannot be read.
bool StartsWithMark(const std::string& path, int encoding);

// Lines that must wait until other output is written: the problems of a large
// source run to millions of lines, so they go to an unnamed temporary file
// (to memory only when no temporary file can be made).
class Spool {
public:
    Spool();
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    std::FILE* File() const { return file_; }
    // Copies everything written so far to out.
    void CopyTo(std::FILE* out);

private:
    std::FILE* file_ = nullptr;
    char* memory_ = nullptr;  // the buffer of the in-memory fallback
    std::size_t memorySize_ = 0;
};

// "Källfil:" with the spooled problems of the source, "Rättad fil:" with the
// problems of the written bytes and the closing line
// "N fel, M varningar -> N' fel, M' varningar".
void ReportCheck(std::FILE* out, Spool& sourceProblems, const CheckSummary& source, std::string written,
                 int saveEncoding);

}  // namespace kvistra::cli
