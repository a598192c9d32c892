#pragma once
// The built-in GEDCOM 5.5 / 5.5.1 checker (and through Gedcom7Check the 7.0
// one, for a file whose GEDC.VERS names 7.0): reads a lineage-linked file line by
// line and reports every problem with its row, a severity and a Swedish text.
// It checks the line syntax, the tags and where the grammar allows them, the
// rows a file must have, the values of the rows it knows (dates, pointers, the
// character set, the version) and that every pointer names an existing record.
//
// One pass over the lines plus one over the pointers: linear in the file size.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LineList.h"

namespace kvistra {

enum class Severity : std::uint8_t { Error, Warning };

// What kind of problem a row has; the window and the command line only show
// the text, the kind serves grouping and tests.
enum class ProblemKind : std::uint8_t {
    EmptyFile,        // no row at all
    EmptyLine,        // an empty row (warning)
    LeadingBlank,     // blank or tab before the level (warning)
    BadLevel,         // no level number, a leading zero, over 99
    LevelJump,        // a level more than one deeper than the row before
    BadDelimiter,     // not exactly one blank between level, pointer id and tag
    BadXref,          // a malformed pointer id ("@I1" or longer than 20 characters)
    XrefNotAllowed,   // a pointer id where none belongs (HEAD, rows below level 0)
    XrefMissing,      // a record without its pointer id
    DuplicateXref,    // the same pointer id on two records
    BadTag,           // no tag, a character outside A-Z a-z 0-9 _, or over 31 characters
    LineTooLong,      // more than 255 characters
    UnknownTag,       // a tag the standard does not define
    UserTag,          // an underscore tag (warning)
    TagNotInVersion,  // a tag of 5.5.1 in a 5.5 file
    Misplaced,        // a standard tag where the grammar does not allow it
    Repeated,         // a row that may come once, twice under the same row
    MissingRow,       // a required row missing (HEAD.SUBM, GEDC, CHAR, OBJE.FILE ...)
    ValueNotAllowed,  // a value on a row that takes none ("1 BURI Y" in 5.5.1)
    ValueMissing,     // no value on a row that needs one ("2 TYPE")
    BadValue,         // a value outside the allowed set ("1 BIRT Ja")
    BadDate,          // a DATE value outside the date grammar
    NotAPointer,      // a row that must point to a record holds something else
    DanglingPointer,  // a pointer to a record that does not exist
    WrongTarget,      // a pointer to a record of the wrong kind
    BadCharValue,     // a CHAR value other than ANSEL, UTF-8, UNICODE, ASCII
    CharMismatch,     // CHAR disagrees with the file's actual encoding or mark
    NoByteOrderMark,  // UTF-16 without a byte-order mark (warning)
    BadVersion,       // GEDC.VERS other than 5.5, 5.5.1 or 7.0
    BadGedcForm,      // GEDC.FORM other than LINEAGE-LINKED
    MediaFormat,      // a media format the version does not list (warning)
    OldMediaShape,    // NOTE under a 5.5.1 OBJE link, the 5.5 shape (warning)
    MissingHead,      // the file does not start with 0 HEAD
    MissingTrailer,   // the file does not end with 0 TRLR
    AfterTrailer,     // rows after 0 TRLR
    ValueLength,      // a value shorter or longer than the standard allows (a FILE path: warning)
};
constexpr int kProblemKindCount = static_cast<int>(ProblemKind::ValueLength) + 1;

struct Problem {
    int row = 0;  // 1-based row of the checked lines; 0 for the file as a whole
    Severity severity = Severity::Error;
    ProblemKind kind = ProblemKind::BadLevel;
    std::u16string text;  // Swedish, without row and severity
};

// A problem as a sink is given it: the text lives as long as the call.
struct ProblemView {
    int row = 0;
    Severity severity = Severity::Error;
    ProblemKind kind = ProblemKind::BadLevel;
    std::u16string_view text;
};

// How the checked lines were stored: the encoding index of the read and save
// choice lists (0 "okänd", 1 "ASCII", 2 "UTF-7", 3 "UTF-8", 4 "UNICODE",
// 5 "ANSI", 6 "Big-endian", 7 "ANSEL") and whether the file began with that encoding's
// byte-order mark. With encoding -1 the CHAR row is only checked for its value.
struct CheckOptions {
    int encoding = -1;
    bool byteOrderMark = false;
};

struct CheckSummary {
    int errors = 0;
    int warnings = 0;
};

// Checks the lines (row numbers are the line indexes plus one) and returns the
// problems ordered by row. The GEDCOM version comes from the header's GEDC.VERS
// row; without one the file is checked as 5.5.1.
std::vector<Problem> CheckGedcom(const LineSource& lines, const CheckOptions& options = {});

// The checker fed one row at a time, for a file that is never whole in
// memory: the rows are checked as they come (the header's rows once its
// GEDC.VERS row has told the version). Only the pointer ids are kept, once
// each. With a sink, the problems go to it as they are found, in row order;
// Finish returns those found at the end (about pointers, the character set,
// the file as a whole, and the last record's), ordered by row, each belonging
// after the sink's problems of its row. Without a sink Finish returns them all.
class CheckIds;

// The pointer ids of two checks that run side by side, on one thread each
// (a file as it is read and its corrected file as it is written), kept once
// for both: give it to both checkers, one as column 0, the other as 1.
std::shared_ptr<CheckIds> SharedCheckIds();

class GedcomChecker {
public:
    using ProblemSink = std::function<void(const ProblemView&)>;
    // ids, column: a table shared with another checker (SharedCheckIds); a
    // checker starts its column afresh.
    explicit GedcomChecker(const CheckOptions& options = {}, ProblemSink sink = {}, std::shared_ptr<CheckIds> ids = {},
                           int column = 0);
    ~GedcomChecker();
    GedcomChecker(const GedcomChecker&) = delete;
    GedcomChecker& operator=(const GedcomChecker&) = delete;

    void AddLine(std::u16string_view line);
    // The file began with its encoding's byte-order mark (known once its
    // first bytes are read).
    void SetByteOrderMark(bool mark);
    std::vector<Problem> Finish();
    // The counts of every problem found so far (all of them after Finish).
    CheckSummary Summary() const;

    class Checker;

private:
    std::unique_ptr<Checker> checker_;
};

CheckSummary Summarize(const std::vector<Problem>& problems);

// "Rad 12: fel: ..." / "Rad 3: varning: ..."; a problem of the whole file
// (row 0) reads "Filen: fel: ...".
std::u16string FormatProblem(const Problem& problem);
// The line's start alone, "Rad 12: fel: ".
std::u16string ProblemHead(const Problem& problem);
// The same start (it is ASCII) after what out holds, for lines written as
// UTF-8 by the million.
void AppendProblemHead(std::string& out, int row, Severity severity);

// "3 fel, 1 varning" / "0 fel, 2 varningar".
std::u16string FormatSummary(const CheckSummary& summary);

// "3 fel, 5 varningar -> 0 fel, 2 varningar": the closing line of a check of
// a source file and its corrected file.
std::u16string FormatComparison(const CheckSummary& before, const CheckSummary& after);

// A short ASCII name of the kind ("DanglingPointer"), for reports and logs.
std::string_view KindName(ProblemKind kind);

}  // namespace kvistra
