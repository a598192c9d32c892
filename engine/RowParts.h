#pragma once
// A row's parts as the correction pass first works them out: level, tag,
// value and a summary of its characters. They depend on the row's text alone,
// so a line source may work them out beforehand, on a thread of its own, and
// hand them to the pass with the row (LineSource::Parts).

#include <cstdint>
#include <string_view>

namespace kvistra {

struct RowParts {
    std::uint64_t mask = 0;   // one bit for each character of the row, by its low six bits
    std::uint64_t key = 0;    // the tag packed into a number
    std::int32_t depth = -1;  // the level as a number, -1 for a row that is no GEDCOM line
    // Positions from the row's start, and lengths.
    std::uint32_t levelLength = 0, tagAt = 0, tagLength = 0, valueAt = 0, valueLength = 0, postTagAt = 0,
                  postTagLength = 0;
    char16_t level = 0;      // '0'..'9' for a one-digit level, else 0
    bool shaped = false;     // digits, then a blank or the end
    bool xrefEarly = false;  // an "@" at position 6 or earlier
    bool valid = false;      // false for a row too long for these positions
};

// The parts of one row, exactly as the pass works them out itself.
RowParts PartsOfRow(std::u16string_view row);

}  // namespace kvistra
