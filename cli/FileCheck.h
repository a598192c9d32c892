#pragma once
// --check: the built-in GEDCOM checker over the source as it was read and over
// the corrected file as it was written, reported as one line per problem and
// a closing line that compares the counts.

#include <cstdio>
#include <string>

#include "GedcomCheck.h"
#include "LineList.h"

namespace kvistra::cli {

// The outcome of one check, already formatted so that the problems of a
// large file cost a line of text each while the other file is worked on.
struct CheckedFile {
    CheckSummary summary;
    std::string lines;  // "Rad N: fel: ..." per problem, UTF-8, each with its line break
};

CheckedFile CheckLines(const LineSource& lines, const CheckOptions& options);

// Checks the bytes of a written file, decoded in the encoding they were
// written in; the mark is read from the bytes. The bytes are released before
// the check runs.
CheckedFile CheckWritten(std::string bytes, int encoding);

// Whether the file begins with the byte-order mark of the encoding; false for
// an encoding without one or a file that cannot be read.
bool StartsWithMark(const std::string& path, int encoding);

// "Källfil:" with its problems, "Rättad fil:" with its problems and the
// closing line "N fel, M varningar -> N' fel, M' varningar".
void PrintCheck(std::FILE* out, const CheckedFile& source, const CheckedFile& corrected);

}  // namespace kvistra::cli
