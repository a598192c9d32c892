#pragma once
// The one reader of GEDCOM rows: a row read as "level [@xref@] tag [value]",
// with where each part stands, so that every layer takes a row by its parts
// and never by text found somewhere in it. It reads as leniently as the
// exports come: any number of digits and of blanks between the parts; a
// caller that holds a row to the standard's grammar (one or two digits, one
// blank) checks the positions.
//
// Rules defined by the exporter's fixed positions (the tag as it stands from
// the third character) read them with PositionalTag.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "TagKey.h"

namespace kvistra::gedcom {

struct RowRead {
    std::uint64_t key = 0;          // TagKey of the tag (kReadKey)
    std::int32_t level = -1;        // the level as a number (held below a million); -1: no GEDCOM line
    std::uint32_t levelLength = 0;  // the digits at the row's start, also when they are no level
    // The cross-reference: an "@" after the blanks behind the digits, up to
    // the next blank (its length 0: none).
    std::uint32_t xrefAt = 0, xrefLength = 0;
    // The tag: after the blanks behind the digits or the cross-reference, up
    // to the next blank. Read also in a row that is no GEDCOM line.
    std::uint32_t tagAt = 0, tagLength = 0;
    // The value: what follows the tag, without the characters of code 32 and
    // below at its ends (kReadValue).
    std::uint32_t valueAt = 0, valueLength = 0;

    // Digits, then a blank or the end.
    constexpr bool Shaped() const { return level >= 0; }
    constexpr std::size_t TagEnd() const { return std::size_t{tagAt} + tagLength; }
};

// What ReadRow works out beyond the positions of level, cross-reference and
// tag: the tag's key and the trimmed value. A caller that needs neither
// (strict mode reads a record's rows again and again) asks for kReadParts.
enum ReadExtras : unsigned { kReadParts = 0, kReadKey = 1, kReadValue = 2, kReadAll = 3 };

// Reads a row (of fewer than 2^32 characters).
template <unsigned kExtras = kReadAll>
[[gnu::always_inline]] constexpr RowRead ReadRow(std::u16string_view row) {
    RowRead r;
    const char16_t* const s = row.data();
    const std::size_t n = row.size();
    std::size_t i = 0;
    if (n >= 3 && s[1] == u' ' && s[0] >= u'0' && s[0] <= u'9') {
        // Most rows: one digit, one blank.
        r.level = s[0] - u'0';
        r.levelLength = 1;
        i = 2;
    } else {
        std::int32_t level = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            if (level < 100000) level = level * 10 + (s[i] - u'0');
            ++i;
        }
        r.levelLength = static_cast<std::uint32_t>(i);
        if (i > 0 && (i == n || s[i] == u' ')) r.level = level;
    }
    while (i < n && s[i] == u' ') ++i;
    if (i < n && s[i] == u'@') {
        r.xrefAt = static_cast<std::uint32_t>(i);
        while (i < n && s[i] != u' ') ++i;
        r.xrefLength = static_cast<std::uint32_t>(i - r.xrefAt);
        while (i < n && s[i] == u' ') ++i;
    }
    const std::size_t t = i;
    if constexpr ((kExtras & kReadKey) != 0) {
        // The tag, packed as it is read (TagKey).
        std::uint64_t key = 0;
        char16_t all = 0;
        while (i < n && s[i] != u' ') {
            all |= s[i];
            key = key << 7 | s[i];
            ++i;
        }
        r.key = i - t - 1 < 8 && all < 0x80 ? key | std::uint64_t{i - t} << 56 : 0;
    } else {
        while (i < n && s[i] != u' ') ++i;
    }
    r.tagAt = static_cast<std::uint32_t>(t);
    r.tagLength = static_cast<std::uint32_t>(i - t);
    if constexpr ((kExtras & kReadValue) != 0) {
        std::size_t e = n;
        while (i < e && s[i] <= 32) ++i;
        while (e > i && s[e - 1] <= 32) --e;
        r.valueAt = static_cast<std::uint32_t>(i);
        r.valueLength = static_cast<std::uint32_t>(e - i);
    }
    return r;
}

// The parts as views into the row that was read (its positions lie within it).
constexpr std::u16string_view PartOf(std::u16string_view row, std::size_t at, std::size_t length) {
    return std::u16string_view(row.data() + at, length);
}
constexpr std::u16string_view LevelOf(std::u16string_view row, const RowRead& r) {
    return PartOf(row, 0, r.levelLength);
}
constexpr std::u16string_view XrefOf(std::u16string_view row, const RowRead& r) {
    return PartOf(row, r.xrefAt, r.xrefLength);
}
constexpr std::u16string_view TagOf(std::u16string_view row, const RowRead& r) {
    return PartOf(row, r.tagAt, r.tagLength);
}
constexpr std::u16string_view ValueOf(std::u16string_view row, const RowRead& r) {
    return PartOf(row, r.valueAt, r.valueLength);
}
// The value as the standard's grammar has it: everything after the one blank
// behind the tag, blanks kept (the text of a CONC row may begin with one).
constexpr std::u16string_view LineValueOf(std::u16string_view row, const RowRead& r) {
    return r.TagEnd() < row.size() ? PartOf(row, r.TagEnd() + 1, row.size() - r.TagEnd() - 1) : std::u16string_view();
}

// The tag as the exporter's fixed positions give it: from the third
// character up to the next blank, trimmed. For a row with a one-digit level
// and one blank this is the tag.
[[gnu::always_inline]] constexpr std::u16string_view PositionalTag(std::u16string_view row, const RowRead& r) {
    const std::size_t n = row.size();
    if (r.tagAt == 2 && n > 1 && row[1] == u' ') return TagOf(row, r);
    if (n < 3) return {};
    const std::size_t b = row.find(u' ', 2);
    std::u16string_view p = PartOf(row, 2, b == std::u16string_view::npos ? n - 2 : b - 2);
    while (!p.empty() && p.front() <= 32) p.remove_prefix(1);
    while (!p.empty() && p.back() <= 32) p.remove_suffix(1);
    return p;
}

}  // namespace kvistra::gedcom
