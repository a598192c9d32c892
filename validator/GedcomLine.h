#pragma once
// One GEDCOM line split by its grammar: level, delimiter, optional pointer id
// (@X1@), delimiter, tag, and an optional delimiter and value. The line is
// read by gedcom::ReadRow (its checker's reading, kReadLine); this names
// each fault of the grammar by the positions it gives.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GedcomCheck.h"

namespace kvistra::gedcom {

struct Line {
    int level = 0;
    std::u16string_view xref;  // "@I1@" or empty
    std::u16string_view tag;
    std::u16string_view value;  // everything after the blank that follows the tag
    std::uint64_t key = 0;      // the tag's TagKey, packed as it was read (0: no table holds it)
};

// A piece of a message: a view made without a word, so that the list of
// issues that every row is read with costs nothing until an issue is added.
struct IssuePiece {
    const char16_t* data;
    std::size_t size;
    operator std::u16string_view() const { return {data, size}; }
};

// A problem of the line syntax; the message is text + detail + tail (detail
// is a piece of the line, such as the tag).
struct LineIssue {
    ProblemKind kind;
    bool warning;
    IssuePiece text, detail, tail;
};

struct LineIssues {
    LineIssue items[4];
    int count = 0;
    void Add(ProblemKind kind, bool warning, std::u16string_view text, std::u16string_view detail = {},
             std::u16string_view tail = {}) {
        if (count < 4)
            items[count++] = {
                kind, warning, {text.data(), text.size()}, {detail.data(), detail.size()}, {tail.data(), tail.size()}};
    }
};

// Splits a line. False when the line cannot be read as level + tag (an empty
// line, no level, no tag): the row then takes no part in the structure.
// Issues, when given, receive every syntax problem found, also on success.
bool ReadLine(std::u16string_view text, Line& line, LineIssues* issues);

}  // namespace kvistra::gedcom
