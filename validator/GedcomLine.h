#pragma once
// One GEDCOM line split by its grammar: level, delimiter, optional pointer id
// (@X1@), delimiter, tag, and an optional delimiter and value. The line is
// read by gedcom::ReadRow (its checker's reading, kReadLine); this names
// each fault of the grammar by the positions it gives.

#include <string_view>

#include "GedcomCheck.h"

namespace kvistra::gedcom {

struct Line {
    int level = 0;
    std::u16string_view xref;  // "@I1@" or empty
    std::u16string_view tag;
    std::u16string_view value;  // everything after the blank that follows the tag
};

// A problem of the line syntax; the message is text + detail + tail (detail
// is a piece of the line, such as the tag).
struct LineIssue {
    ProblemKind kind;
    bool warning;
    std::u16string_view text, detail, tail;
};

struct LineIssues {
    LineIssue items[4];
    int count = 0;
    void Add(ProblemKind kind, bool warning, std::u16string_view text, std::u16string_view detail = {},
             std::u16string_view tail = {}) {
        if (count < 4) items[count++] = {kind, warning, text, detail, tail};
    }
};

// Splits a line. False when the line cannot be read as level + tag (an empty
// line, no level, no tag): the row then takes no part in the structure.
// Issues, when given, receive every syntax problem found, also on success.
bool ReadLine(std::u16string_view text, Line& line, LineIssues* issues);

}  // namespace kvistra::gedcom
