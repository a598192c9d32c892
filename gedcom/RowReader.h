#pragma once
// The one reader of GEDCOM rows: a row read as "level [@xref@] tag [value]",
// with where each part stands, so that every layer takes a row by its parts
// and never by text found somewhere in it. It reads as leniently as the
// exports come: any number of digits and of blanks between the parts; a
// caller that holds a row to the standard's grammar (one or two digits, one
// blank) checks the positions. A checker that names each fault of that
// grammar reads with kReadLine (below).
//
// Rules defined by the exporter's fixed positions (the tag as it stands from
// the third character) read them with PositionalTag.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "TagKey.h"

namespace kvistra::gedcom {

struct RowRead {
    std::uint64_t key = 0;    // TagKey of the tag (kReadKey)
    std::int32_t level = -1;  // the level as a number (held below a million); -1: no GEDCOM line
    // The digits at the row's start (kReadLine: after its blanks), also when
    // they are no level.
    std::uint32_t levelAt = 0, levelLength = 0;
    // The cross-reference: an "@" after the blanks behind the digits, up to
    // the next blank (kReadLine: to the closing "@", or the row's end when
    // there is none); its length 0: none.
    std::uint32_t xrefAt = 0, xrefLength = 0;
    // The tag: after the blanks behind the digits or the cross-reference, up
    // to the next blank. Read also in a row that is no GEDCOM line.
    std::uint32_t tagAt = 0, tagLength = 0;
    // The value: what follows the tag, without the characters of code 32 and
    // below at its ends (kReadValue).
    std::uint32_t valueAt = 0, valueLength = 0;
    // kReadLine: every character of the tag is a tag character (IsTagChar).
    bool tagChars = true;

    // Digits, then a blank or the end.
    constexpr bool Shaped() const { return level >= 0; }
    constexpr std::size_t TagEnd() const { return std::size_t{tagAt} + tagLength; }
};

// What ReadRow works out beyond the positions of level, cross-reference and
// tag: the tag's key and the trimmed value. A caller that needs neither
// (strict mode reads a record's rows again and again) asks for kReadParts.
//
// kReadLine reads as a checker of the standard's grammar does, so that it
// can name every fault by the positions: a tab is a blank too before the
// level and between the parts before the tag (levelAt: where the digits
// begin), and a cross-reference runs from its "@" to the closing "@",
// blanks and all. The tag still ends at the first blank of code 32.
enum ReadExtras : unsigned { kReadParts = 0, kReadKey = 1, kReadValue = 2, kReadAll = 3, kReadLine = 4 };

// The characters the standard's grammar allows in a tag: A-Z, a-z, 0-9, _.
constexpr bool IsTagChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

namespace detail {
// IsTagChar by the character's code, for the reading of every row.
inline constexpr auto kTagChars = [] {
    struct {
        bool of[128];
    } chars{};
    for (char16_t c = 0; c < 128; ++c) chars.of[c] = IsTagChar(c);
    return chars;
}();

// The reading of ReadRow over units of either width.
template <unsigned kExtras, class Unit>
[[gnu::always_inline]] constexpr RowRead ReadUnits(const Unit* const s, const std::size_t n) {
    constexpr bool kLine = (kExtras & kReadLine) != 0;
    constexpr auto blank = [](char16_t c) { return c == u' ' || (kLine && c == u'\t'); };
    RowRead r;
    std::size_t i = 0;
    if constexpr (kLine) {
        while (i < n && blank(s[i])) ++i;
        r.levelAt = static_cast<std::uint32_t>(i);
    }
    if (n >= i + 3 && s[i + 1] == u' ' && s[i] >= u'0' && s[i] <= u'9') {
        // Most rows: one digit, one blank.
        r.level = s[i] - u'0';
        r.levelLength = 1;
        i += 2;
    } else {
        std::int32_t level = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            if (level < 100000) level = level * 10 + (s[i] - u'0');
            ++i;
        }
        r.levelLength = static_cast<std::uint32_t>(i - r.levelAt);
        if (r.levelLength > 0 && (i == n || s[i] == u' ')) r.level = level;
    }
    while (i < n && blank(s[i])) ++i;
    if (i < n && s[i] == u'@') {
        r.xrefAt = static_cast<std::uint32_t>(i);
        if constexpr (kLine) {
            while (++i < n && s[i] != u'@') {
            }
            if (i < n) ++i;
        } else {
            while (i < n && s[i] != u' ') ++i;
        }
        r.xrefLength = static_cast<std::uint32_t>(i - r.xrefAt);
        while (i < n && blank(s[i])) ++i;
    }
    const std::size_t t = i;
    if constexpr ((kExtras & kReadKey) != 0) {
        // The tag, packed as it is read (TagKey).
        std::uint64_t key = 0;
        char16_t all = 0;
        bool tagChars = true;
        while (i < n && s[i] != u' ') {
            all |= s[i];
            key = key << 7 | s[i];
            if constexpr (kLine) tagChars &= kTagChars.of[s[i] & 0x7F];
            ++i;
        }
        // A character beyond ASCII is none (it shows in all).
        if constexpr (kLine) r.tagChars = tagChars && all < 0x80;
        r.key = i - t - 1 < 8 && all < 0x80 ? key | std::uint64_t{i - t} << 56 : 0;
    } else {
        while (i < n && s[i] != u' ') {
            if constexpr (kLine) r.tagChars = r.tagChars && IsTagChar(s[i]);
            ++i;
        }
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
}  // namespace detail

// Reads a row (of fewer than 2^32 characters).
template <unsigned kExtras = kReadAll>
[[gnu::always_inline]] constexpr RowRead ReadRow(std::u16string_view row) {
    return detail::ReadUnits<kExtras>(row.data(), row.size());
}

// The same reading of a row's bytes, each byte one character: in UTF-8 and
// the single-byte encodings a byte below 0x80 is that ASCII character and
// never part of another, so a row's level, cross-reference and an ASCII tag
// read from its bytes as from its text (a file scanned without decoding it).
template <unsigned kExtras = kReadAll>
[[gnu::always_inline]] inline RowRead ReadRow(std::string_view bytes) {
    return detail::ReadUnits<kExtras>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The parts as views into the row that was read (its positions lie within it).
constexpr std::u16string_view PartOf(std::u16string_view row, std::size_t at, std::size_t length) {
    return std::u16string_view(row.data() + at, length);
}
constexpr std::u16string_view LevelOf(std::u16string_view row, const RowRead& r) {
    return PartOf(row, r.levelAt, r.levelLength);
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
