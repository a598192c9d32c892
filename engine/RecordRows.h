#pragma once
// The rows of one record as the record-by-record stages (strict mode's
// StrictFile, the 7.0 writer) read and rebuild them: a row read to the
// standard's grammar, a row made from its parts, a row moved a level, and
// where a row's subtree and its children are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RowReader.h"

namespace kvistra::records {

using View = std::u16string_view;

// A row read as level, optional cross-reference, tag and value (everything
// after the one blank behind the tag, leading blanks of a CONC text kept),
// held to the standard's grammar: one or two digits, and one blank after the
// level and after the cross-reference. level -1: a row that is none.
struct Parsed {
    int level = -1;
    View xref, tag, value;
    std::uint64_t key = 0;  // the tag's TagKey, when asked for (gedcom::kReadKey)
};

template <unsigned kExtras = gedcom::kReadParts>
[[gnu::always_inline]] inline Parsed Parse(View row) {
    const gedcom::RowRead r = gedcom::ReadRow<kExtras>(row);
    const std::size_t afterLevel = std::size_t{r.levelLength} + 1;
    const std::size_t tagAt = r.xrefLength == 0 ? afterLevel : std::size_t{r.xrefAt} + r.xrefLength + 1;
    if (!r.Shaped() || r.levelLength > 2 || r.tagLength == 0 || r.tagAt != tagAt ||
        (r.xrefLength != 0 && r.xrefAt != afterLevel))
        return {};
    return {r.level, gedcom::XrefOf(row, r), gedcom::TagOf(row, r), gedcom::LineValueOf(row, r), r.key};
}

// The level as text, at the end of r.
inline void AppendLevel(std::u16string& r, int level) {
    if (level >= 0 && level < 10) {
        r.push_back(static_cast<char16_t>(u'0' + level));
        return;
    }
    const std::string l = std::to_string(level);
    r.append(l.begin(), l.end());
}

inline std::u16string MakeRow(int level, View tag, View value = {}) {
    std::u16string r;
    r.reserve(3 + tag.size() + 1 + value.size());
    AppendLevel(r, level);
    r.push_back(u' ');
    r.append(tag);
    if (!value.empty()) r.append(u" ").append(value);
    return r;
}

// The row one level deeper (or shallower).
inline std::u16string Relevel(View row, int by) {
    const Parsed p = Parse(row);
    if (p.level < 0) return std::u16string(row);
    const std::size_t digits = p.level >= 10 ? 2 : 1;
    std::u16string r;
    r.reserve(row.size() + 1);
    AppendLevel(r, p.level + by);
    r.append(row.substr(digits));
    return r;
}

// Copies a text into a string whose room is used again (plainer than assign,
// which allows for a text inside the string itself).
inline void CopyInto(std::u16string& to, View from) {
    to.clear();
    to.append(from);
}

// The end of the subtree of rows[i]: the next row of its level or higher.
inline std::size_t SubtreeEnd(const std::vector<std::u16string>& rows, std::size_t i) {
    const int level = Parse(rows[i]).level;
    std::size_t e = i + 1;
    while (e < rows.size()) {
        const int l = Parse(rows[e]).level;
        if (l >= 0 && l <= level) break;
        ++e;
    }
    return e;
}

// A direct child row of rows[i] with the tag, or npos.
inline std::size_t Child(const std::vector<std::u16string>& rows, std::size_t i, View tag) {
    const int level = Parse(rows[i]).level;
    const std::size_t end = SubtreeEnd(rows, i);
    for (std::size_t k = i + 1; k < end; ++k) {
        const Parsed c = Parse(rows[k]);
        if (c.level == level + 1 && c.tag == tag) return k;
    }
    return std::u16string::npos;
}

// The source citation rows[at] (and the rows below it, to end) below
// rows[i], a row that takes none (SEX), as a citation beside that row: a
// level up, with a NOTE at its end that says what it is a source of
// ("Gäller SEX F").
inline std::vector<std::u16string> CitationBeside(const std::vector<std::u16string>& rows, std::size_t i,
                                                  std::size_t at, std::size_t end) {
    const Parsed p = Parse(rows[i]);
    std::vector<std::u16string> citation;
    for (std::size_t k = at; k < end; ++k) citation.push_back(Relevel(rows[k], -1));
    std::u16string of = u"G\u00e4ller " + std::u16string(p.tag);
    if (!p.value.empty()) of.append(u" ").append(p.value);
    citation.push_back(MakeRow(p.level + 1, u"NOTE", of));
    return citation;
}

// The level as text.
inline std::u16string LevelText(int level) {
    std::u16string r;
    AppendLevel(r, level);
    return r;
}

}  // namespace kvistra::records
