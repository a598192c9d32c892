#include "Gedcom_Convert.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include <unicode/uchar.h>

#include "Gedcom7Facts.h"
#include "Gedcom7Schema.h"
#include "Gedcom7Writer.h"
#include "GedcomDate.h"
#include "StrictStructure.h"
#include "RowReader.h"
#include "TagKey.h"
#include "Text.h"

namespace kvistra {

using gedcom::TagKey;
using text::Contains;
using text::Mid;
using text::StartsWith;
using text::Trim;
using View = std::u16string_view;
using namespace std::string_view_literals;

// One row split into its parts. Views point into the row that was split.
struct TGedCom_Converts::Row {
    char16_t level = 0;   // '0'..'9' for a one-digit level followed by a blank (or the end); 0 otherwise
    bool shaped = false;  // digits, then a blank or the end: a GEDCOM line
    int depth = -1;       // the level as a number when shaped, else -1
    View levelText;       // the digits of the level
    View tag;             // the row's own tag (after a cross-reference, if any)
    View value;           // what follows the tag, trimmed
    View context;         // the first four characters of the tag
    View postTag;         // from position 3 up to the next blank, trimmed
    std::size_t tagAt = 0;
    bool xrefEarly = false;  // an "@" at position 6 or earlier
    std::uint64_t key = 0;   // the tag packed into a number, for quick comparisons
};

namespace {

using Row = TGedCom_Converts::Row;

// One of 64 bits for a packed tag (TagKey).
constexpr unsigned KeyBit(std::uint64_t key) { return static_cast<unsigned>((key * 0x9E3779B97F4A7C15ULL) >> 58); }

// The tags the stages look for, packed.
constexpr std::uint64_t kNameTag = TagKey(u"NAME"), kFileTag = TagKey(u"FILE"), kFormTag = TagKey(u"FORM"),
                        kDateTag = TagKey(u"DATE"), kGedcTag = TagKey(u"GEDC"), kCharTag = TagKey(u"CHAR"),
                        kObjeTag = TagKey(u"OBJE"), kHeadTag = TagKey(u"HEAD"), kSubmTag = TagKey(u"SUBM"),
                        kVersTag = TagKey(u"VERS"), kConcTag = TagKey(u"CONC"), kContTag = TagKey(u"CONT"),
                        kSourTag = TagKey(u"SOUR"), kMediTag = TagKey(u"MEDI"), kTypeTag = TagKey(u"TYPE"),
                        kChrTag = TagKey(u"CHR"), kBirtTag = TagKey(u"BIRT"), kEvenTag = TagKey(u"EVEN"),
                        kIndiTag = TagKey(u"INDI");


bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

constexpr std::uint64_t kAtBit = std::uint64_t{1} << (u'@' & 63);

// Copies n characters, at least one Word's worth and at most two, as the
// first and the last Word (overlapping in the middle).
template <class Word>
inline void CopyEnds(char16_t* d, const char16_t* s, std::size_t n) {
    constexpr std::size_t k = sizeof(Word) / sizeof(char16_t);
    Word head, tail;
    std::memcpy(&head, s, sizeof(Word));
    std::memcpy(&tail, s + n - k, sizeof(Word));
    std::memcpy(d, &head, sizeof(Word));
    std::memcpy(d + n - k, &tail, sizeof(Word));
}

// Copies n characters between texts that do not overlap. Rows are short: a
// few whole words, the last one overlapping, beat a call of memcpy.
inline void CopyUnits(char16_t* d, const char16_t* s, std::size_t n) {
    if (n >= 8) {
        char tail[16];
        std::memcpy(tail, s + n - 8, 16);
        for (std::size_t i = 0; i + 8 <= n; i += 8) std::memcpy(d + i, s + i, 16);
        std::memcpy(d + n - 8, tail, 16);
    } else if (n >= 4) {
        CopyEnds<std::uint64_t>(d, s, n);
    } else if (n >= 2) {
        CopyEnds<std::uint32_t>(d, s, n);
    } else if (n == 1) {
        *d = *s;
    }
}

// The row's parts (ReadRow) as positions, with the parts that the
// exporter's positions define. mask: the row's character mask (CharMask),
// which tells whether it has an "@" at all.
[[gnu::always_inline]] inline RowParts ReadParts(View in, std::uint64_t mask) {
    const gedcom::RowRead g = gedcom::ReadRow(in);
    RowParts parts;
    parts.mask = mask;
    parts.key = g.key;
    parts.depth = g.level;
    parts.levelLength = g.levelLength;
    parts.tagAt = g.tagAt;
    parts.tagLength = g.tagLength;
    parts.valueAt = g.valueAt;
    parts.valueLength = g.valueLength;
    const View post = gedcom::PositionalTag(in, g);
    if (!post.empty()) parts.postTagAt = static_cast<std::uint32_t>(post.data() - in.data());
    parts.postTagLength = static_cast<std::uint32_t>(post.size());
    parts.shaped = g.Shaped();
    if (parts.shaped && g.levelLength == 1) parts.level = in[0];
    if (mask & kAtBit)
        for (std::size_t k = 0; k < in.size() && k < 6; ++k)
            if (in[k] == u'@') parts.xrefEarly = true;
    parts.valid = true;
    return parts;
}

// The parts as views into the same text.
[[gnu::always_inline]] inline Row Expand(View in, const RowParts& parts) {
    Row r;
    r.level = parts.level;
    r.shaped = parts.shaped;
    r.depth = parts.depth;
    r.levelText = View(in.data(), parts.levelLength);
    r.tag = View(in.data() + parts.tagAt, parts.tagLength);
    r.value = View(in.data() + parts.valueAt, parts.valueLength);
    r.context = r.tag.substr(0, 4);
    r.postTag = View(in.data() + parts.postTagAt, parts.postTagLength);
    r.tagAt = parts.tagAt;
    r.xrefEarly = parts.xrefEarly;
    r.key = parts.key;
    return r;
}

// The row read into its parts (ReadParts).
[[gnu::always_inline]] inline Row SplitRow(View in, std::uint64_t mask) { return Expand(in, ReadParts(in, mask)); }

// Sets a short text such as a context tag without the general string
// machinery: copied in place when it fits in the current length.
inline void SetText(std::u16string& s, View v) {
    if (v.size() > s.size()) {
        s.assign(v);
        return;
    }
    CopyUnits(s.data(), v.data(), v.size());
    s.resize(v.size());
}

}  // namespace

// A tag's first four characters: a tag of four packs to its key, a shorter
// one to 0, which is no tag's key.
inline void TGedCom_Converts::ContextTag::Set(View tag) {
    size_ = tag.size() < 4 ? tag.size() : 4;
    for (std::size_t i = 0; i < size_; ++i) text_[i] = tag[i];
    key_ = size_ == 4 ? TagKey(tag.substr(0, 4)) : 0;
}

namespace {

// The row in its normal shape: level, blank, tag, blank, value. Level-0 rows,
// rows that are no GEDCOM line, and rows with a cross-reference right after
// the level stay as they are; a level keeps all its digits.
[[gnu::noinline]] void Rebuild(View row, const Row& r, std::u16string& out) {
    if (!r.shaped || r.levelText == u"0"sv || r.xrefEarly) {
        SetText(out, row);
        return;
    }
    const std::size_t l = r.levelText.size(), t = r.tag.size(), v = r.value.size();
    // Most rows already have the normal shape: copy them whole.
    if (r.tagAt == l + 1 &&
        (v == 0 ? row.size() == l + 1 + t + 1 && row.back() == u' '
                : r.value.data() == row.data() + l + t + 2 && r.value.data() + v == row.data() + row.size())) {
        SetText(out, row);
        return;
    }
    out.resize(l + t + v + 2);
    // Rows are short: a plain loop beats three calls of memcpy.
    char16_t* d = out.data();
    for (char16_t c : r.levelText) *d++ = c;
    *d++ = u' ';
    for (char16_t c : r.tag) *d++ = c;
    *d++ = u' ';
    for (char16_t c : r.value) *d++ = c;
}

// The first word of a rule's text from position at: "1 MARR" from 2 is "MARR".
constexpr View WordAt(View text, std::size_t at) {
    const std::size_t end = text.find(u' ', at);
    return text.substr(at, end == View::npos ? View::npos : end - at);
}


struct Pattern {
    View text;
    std::uint64_t mask;
    constexpr Pattern(const char16_t* t) : text(t), mask(CharMask(t)) {}
};

inline bool Has(const RowText& row, const Pattern& p) {
    return (row.Mask() & p.mask) == p.mask && Contains(row, p.text);
}

// The row is exactly the pattern, such as the bare event "1 MARR": an event
// that carries text ("1 BURI Willis Cemetery") is no row for a fill-in.
bool IsWholeRow(View row, View pattern) { return Trim(row) == pattern; }

// What the pass needs to know of the row after the current one: its level
// (-1 for a row that is no GEDCOM line) and its tag.
struct Peek {
    int depth = -1;
    View tag;
};

Peek PeekRow(View in) {
    const gedcom::RowRead g = gedcom::ReadRow(in);
    if (!g.Shaped()) return {};
    return {g.level, gedcom::TagOf(in, g)};
}

// A letter of a name, for the "+" between two names.
bool IsNameLetter(char16_t c) { return u_isalpha(c) || (c >= 0xD800 && c <= 0xDFFF); }

// Removes every mark from a name row, in place (see RemoveMark).
void WithoutMark(std::u16string& row, char16_t mark) {
    const std::size_t n = row.size();
    std::size_t w = 0;
    bool inSurname = false;  // an odd number of slashes so far
    bool skipBlank = false;  // a blank next to a removed mark is one too many
    for (std::size_t r = 0; r < n; ++r) {
        const char16_t c = row[r];
        if (c == mark) {
            const char16_t next = r + 1 < n ? row[r + 1] : u'\0';
            const char16_t prev = w > 0 ? row[w - 1] : u'\0';
            if (mark == u'+' && IsNameLetter(prev) && IsNameLetter(next)) {
                row[w++] = u' ';
            } else if (prev == u' ' && inSurname && next == u'/') {
                --w;  // "/Berg ?/"
            } else if (next == u' ' && (prev == u' ' || (inSurname && prev == u'/'))) {
                skipBlank = true;  // "Anna ? /Berg/", "/? Berg/"
            }
            continue;
        }
        if (skipBlank) {
            skipBlank = false;
            if (c == u' ') continue;
        }
        if (c == u'/') inSurname = !inSurname;
        row[w++] = c;
    }
    row.resize(w);
}

// Progress maximum: lines / 100, halves to the even neighbour.
int ProgressMax(int lines) {
    int q = lines / 100;
    const int r = lines % 100;
    if (r > 50 || (r == 50 && (q & 1))) ++q;
    return q;
}

}  // namespace

TGedCom_Converts::TGedCom_Converts(std::u16string exeName, const std::string& locale)
    : exeName_(std::move(exeName)), dates_(DateTest::Shared(locale)) {}

TGedCom_Converts::~TGedCom_Converts() = default;

void TGedCom_Converts::SetFileVer(View v) {
    FFileVer.assign(v);
    ver_.header = VersionAtLeast(v, u"1.0"sv);
    ver_.record = VersionAtLeast(v, u"5.0"sv);
    ver_.is55 = v == u"5.5"sv;
    ver_.is551 = v == u"5.5.1"sv;
    ver_.from551 = VersionAtLeast(v, u"5.5.1"sv);
}

void TGedCom_Converts::AddPiece(View a, View b, View c, View d, View e) {
    FErrorCode.append(a).append(b).append(c).append(d).append(e);
}

void TGedCom_Converts::AddChange(Rule rule, View before, View after, std::initializer_list<View> text, bool thisRow) {
    const std::size_t from = FErrorCode.size();
    for (const View piece : text) FErrorCode.append(piece);
    ++FCorrectCount;
    Rebuilt(rule, thisRow ? FRowCount : 0, before, after, from);
}

void TGedCom_Converts::ReportChange(Rule rule, View before, View after) {
    Rebuilt(rule, 0, before, after, FErrorCode.size());
}

// One rule of one of three kinds on the row; true when the rule took it.
// piece: the rule's error text, when it is made beforehand.
bool TGedCom_Converts::ApplyRowRule(View pattern, View replacement, bool removal, int lengthLimit, View piece) {
    if (lengthLimit != 0) {
        if (!Contains(row_, pattern)) return false;
        // A row with rows below it is not empty: dropping it would put them
        // under the row before it.
        if (row_.size() <= static_cast<std::size_t>(lengthLimit) && !hasChildren_) {
            row_.Clear();
            if (!piece.empty()) FErrorCode.append(piece);
            else AddPiece(u" Tar bort  \""sv, pattern, u"\", "sv);
            ++FLastNameNumber, ++FCorrectCount;
        }
        return true;
    }
    if (removal) {
        if (!Contains(row_, pattern)) return false;
        row_.Clear();
        if (!piece.empty()) FErrorCode.append(piece);
        else AddPiece(u" \""sv, pattern, u"\" borttagen, "sv);
        dropTextAt_ = FErrorCode.size() - 2;  // where the rows that go with it are named
        ++FLastNameNumber, ++FCorrectCount;
        return true;
    }
    if (replacement != Trim(row_) && Contains(row_, pattern)) {
        text::ReplaceIgnoreCase(row_, pattern, replacement, rep_);
        row_.AssignPlusBlank(Trim(rep_));
        if (!piece.empty()) FErrorCode.append(piece);
        else AddPiece(u" "sv, pattern, u" -> "sv, replacement, u", "sv);
        ++FLastNameNumber, ++FCorrectCount;
        return true;
    }
    row_.TrimPlusBlank();
    return false;
}

// A replacement rule on the row's own tag (or on the whole row, level and tag
// without a value): only that part of the row changes, whatever its value
// says. Works on the row in place.
// piece: the rule's error text. tagAt: where the tag stands in the row, when
// known (it is checked).
bool TGedCom_Converts::ApplyTagRule(View pattern, View replacement, bool wholeRow, View piece, std::size_t tagAt) {
    std::size_t at = 0;
    if (wholeRow) {
        if (!IsWholeRow(row_, pattern)) return false;
    } else {
        const View row = row_;
        const std::size_t end = tagAt + pattern.size();
        if (tagAt > 0 && end <= row.size() && row[tagAt - 1] == u' ' && (end == row.size() || row[end] == u' ') &&
            row.substr(tagAt, pattern.size()) == pattern) {
            at = tagAt;
        } else {
            const Row cur = SplitRow(row_, row_.Mask());
            if (cur.tag != pattern) return false;
            at = cur.tagAt;
        }
    }
    if (replacement == Trim(row_)) {
        row_.TrimPlusBlank();
        return false;
    }
    if (!wholeRow && replacement.size() == pattern.size()) {
        // A tag renamed to one of its length: in place. The row's bits and
        // the new tag's stand for it (the old tag's may be among them).
        row_.RewriteWithin(row_.Mask() | CharMask(replacement), [&](std::u16string& row) {
            CopyUnits(row.data() + at, replacement.data(), replacement.size());
        });
        row_.TrimPlusBlank();
    } else {
        rep_.assign(View(row_).substr(0, at)).append(replacement).append(View(row_).substr(at + pattern.size()));
        row_.AssignPlusBlank(Trim(rep_));
    }
    FErrorCode.append(piece);
    ++FLastNameNumber, ++FCorrectCount;
    return true;
}

// A replacement rule on a row's tag and value ("FORM MA" -> "FORM TIFF"):
// it takes a row whose tag and value are the pattern's, and writes the
// replacement in their place.
bool TGedCom_Converts::ApplyValueRule(View pattern, View replacement, View piece) {
    const Row cur = SplitRow(row_, row_.Mask());
    const View tag = WordAt(pattern, 0);
    if (cur.tag != tag || cur.value != Trim(pattern.substr(tag.size()))) return false;
    rep_.assign(View(row_).substr(0, cur.tagAt)).append(replacement);
    row_.AssignPlusBlank(rep_);
    FErrorCode.append(piece);
    ++FLastNameNumber, ++FCorrectCount;
    return true;
}

// A replacement rule on a row's level and tag ("3 CONT" -> "2 NOTE"): the
// caller has seen that they are the pattern's; only the row's start changes,
// its value stays. piece: the rule's error text, or empty for the usual one.
bool TGedCom_Converts::ApplyRowStartRule(View pattern, View replacement, View piece) {
    if (!StartsWith(row_, pattern)) return false;
    rep_.assign(replacement).append(View(row_).substr(pattern.size()));
    row_.AssignPlusBlank(Trim(rep_));
    if (!piece.empty()) FErrorCode.append(piece);
    else AddPiece(u" "sv, pattern, u" -> "sv, replacement, u", "sv);
    ++FLastNameNumber, ++FCorrectCount;
    return true;
}

// --- Error list ------------------------------------------------------------

void TGedCom_Converts::WriteEntry(LineSink* errors) {
    if (errors == nullptr) return;
    if (errors->Discards()) {
        FLastNameSave = true;
        return;
    }
    if (!FLastNameSave) {
        errors->AppendLine(FLastName);
        FLastNameSave = true;
    }
    out_.assign(u"Rad: "sv);
    text::AppendInt(out_, FRowCount);
    out_.append(u"  Felkod: "sv).append(FErrorCode);
    errors->AppendLine(out_);
}

// === Rule place: name marks ===============================================
// A NAME row closes the entry of the person before and loses its "?" and
// "+" marks (NameStage, RemoveMark, WithoutMark).

void TGedCom_Converts::NameStage(LineSink* errors, View source, bool personName) {
    if (!FErrorCode.empty()) {
        WriteEntry(errors);
        FErrorCode.clear();
        reportedUpTo_ = 0;
        FLastName.clear();
        ++FCorrectCount;
    }
    // The remembered name is the value as written, "?" and "+" included.
    FLastName.assign(Mid(row_, 8, 30));
    FLastNameNumber = 1;
    FLastNameSave = false;
    // A new person starts here: what this NAME row's own rules write belongs
    // to the new person's entry. The second rule works on the outcome of the
    // first.
    const int count = FCorrectCount;
    RemoveMark(u'?', u" ? -> , "sv);
    RemoveMark(u'+', u" + -> , "sv);
    // Strict mode keeps a person's name as the source wrote it, marks and
    // all, in a NOTE under the NAME row (the pass writes it after the row).
    if (strict_ && personName && FCorrectCount != count) {
        nameNote_.clear();
        nameNote_.append(kSourceNameNote).append(source);
        FErrorCode.append(u" \"2 NOTE Namnet i k\u00e4llan\" tillagd, "sv);
        Added(Rule::StrictNameNote);
        ++FCorrectCount;
    }
}

// A mark such as "?" goes from the whole row, which is left trimmed plus one
// blank. A "+" between two letters joins two names and becomes one blank
// ("Löfgren+Dahlgren" is "Löfgren Dahlgren"). Where a mark goes, no two
// blanks are left side by side and no blank just inside the slashes of the
// surname ("? /Berg/" is "/Berg/", "/Berg ?/" is "/Berg/").
void TGedCom_Converts::RemoveMark(char16_t mark, View piece) {
    if ((row_.Mask() >> (mark & 63) & 1) == 0 || View(row_).find(mark) == View::npos) {
        row_.TrimPlusBlank();
        return;
    }
    row_.RewriteWithin(row_.Mask() | kBlankBit, [&](std::u16string& row) { WithoutMark(row, mark); });
    row_.TrimPlusBlank();
    Took(Rule::NameMarks);
    FErrorCode.append(piece);
    ++FLastNameNumber, ++FCorrectCount;
}

// === Rule place: header rules =============================================
// The rules about the file as a whole: the version row that governs every
// version rule (VersionRow), the CHAR row that names the save encoding
// (CharRow), and the header stage: the submitter link, the source mark, the
// form name (HeaderStage).

// The version row, "2 VERS" directly under the header's "1 GEDC" row,
// governs every rule from this row on.
void TGedCom_Converts::VersionRow(const Row& p) {
    if (underGedc_ && p.level == u'2' && p.key == kVersTag && p.tag == u"VERS"sv)
        // A 7.0 file written as 7.0 again is corrected as 5.5.1.
        SetFileVer(gedcom7_ && gedcom::v7::IsVersion7(p.value) ? u"5.5.1"sv : p.value);
}

// The header's "1 CHAR" row names the output encoding: the row, rebuilt, in
// place of the rebuild of the raw row; true when it took the row. The rows
// below it ("2 VERS") and the word CHAR in any text stay as written.
bool TGedCom_Converts::CharRow(View in, const Row& p) {
    if (!(inHead_ && p.level == u'1' && p.key == kCharTag)) return false;
    charSource_.assign(p.value);
    tmp_.assign(Mid(in, 1, 7)).push_back(u' ');
    tmp_.append(FfileSaveType);
    row_.Rewrite([&](std::u16string& row) { Rebuild(tmp_, SplitRow(tmp_, CharMask(tmp_)), row); });
    if (const Row now = SplitRow(row_, row_.Mask()); now.value != p.value || now.tag != p.tag) Took(Rule::HeaderChar);
    ++FCorrectCount;
    return true;
}

void TGedCom_Converts::HeaderStage(const Row& p) {
    static constexpr Pattern kSubm = u"@S1@ SUBM", kHolger = u"HOLGER", kLineage = u"Lineage-Linked";
    if (p.level == u'0' && p.key == kSubmTag && p.tag == u"SUBM"sv && !headerSubm_ && Has(row_, kSubm)) {
        // The exporter leaves out the header's link to its submitter record;
        // a header that has a link of its own keeps the record as it is.
        // Only the record's own row ("0 @S1@ SUBM") is taken: "@S1@ SUBM" in
        // the text of a name or a note is the user's text.
        FErrorCode.append(u"Add missing header, "sv);
        text::ReplaceIgnoreCase(row_, u"@S1@ SUBM"sv, u"@S0@ SUBM"sv, rep_);
        row_.Rewrite([&](std::u16string& row) { row.assign(u"1 SUBM @S0@\r\n"sv).append(Trim(rep_)); });
        FErrorCode.append(u" 1 SUBM @S1@->@S0@ SUBM, "sv);
        Took(Rule::HeaderSubmitter);
        Added(Rule::HeaderSubmitter);
        FCorrectCount += 2;
    } else if (!FSOURdone && inHead_ && p.level == u'1' && p.key == kSourTag && Has(row_, kHolger) &&
               !Gedcom7Source()) {
        // (Holger writes no 7.0: a 7.0 file got its mark when it was written.)
        // The header's own source row, "1 SOUR HOLGER": a note that names
        // Holger as its source is the user's text.
        row_.Rewrite([&](std::u16string& row) { row.assign(u"1 SOUR HOLGER_8.0_CORRECTION_"sv).append(exeName_); });
        AddPiece(u" HOLGER 8.0->HOLGER_8.0_CORRECTION_"sv, exeName_, u", "sv);
        Took(Rule::HeaderSource);
        FSOURdone = true;
        ++FCorrectCount;
    } else if (underGedc_ && p.level == u'2' && p.key == kFormTag && Has(row_, kLineage)) {
        // The form row "2 FORM" under the header's "1 GEDC" row, only.
        if (ApplyRowRule(u"Lineage-Linked"sv, u"LINEAGE-LINKED"sv, false, 0)) Took(Rule::HeaderForm);
    }
}

// === Rule place: record rule chain ========================================
// The chain of the record stage (kRuleChain): one table of rules, tried in
// order, each taking a row by its level, tag and value.

namespace {

// The rule chain of the record stage, tried in order; the first rule that
// takes the row ends the chain. A rule takes a row by its level, tag and
// value, never by text in the value.
enum class Match {
    Tag,       // the row's tag is the pattern; a replacement renames the tag alone
    WholeRow,  // the row is the pattern, level and tag with no value ("1 MARR")
    TagValue,  // the row's tag and value are the pattern's ("FORM MA"); a replacement writes both
};
enum class Kind { Length, Removal, Replacement };

struct ChainRule {
    Kind kind;
    Match match;
    View pattern;
    View replacement;
    Rule id;
    // The tag the rule is about.
    constexpr std::uint64_t Key() const {
        if (match == Match::WholeRow) return TagKey(WordAt(pattern, 2));
        return TagKey(WordAt(pattern, 0));
    }
};

// The row is in shape when the chain runs (one blank after the tag, the
// value trimmed), so no rule is written for extra blanks.
constexpr std::array<ChainRule, 21> kRuleChain = {{
    {Kind::Length, Match::Tag, u"TITL", {}, Rule::EmptyText},
    {Kind::Replacement, Match::Tag, u"COMM", u"EMAIL", Rule::CommToEmail},
    {Kind::Length, Match::Tag, u"CONT", {}, Rule::EmptyText},
    {Kind::Removal, Match::Tag, u"_HDC", {}, Rule::HolgerTag},
    {Kind::Removal, Match::Tag, u"_HDS", {}, Rule::HolgerTag},
    {Kind::Removal, Match::Tag, u"_HDM", {}, Rule::HolgerTag},
    {Kind::Removal, Match::Tag, u"_H8S", {}, Rule::HolgerTag},
    {Kind::Removal, Match::Tag, u"_H8P", {}, Rule::HolgerTag},
    {Kind::Removal, Match::Tag, u"_HDP", {}, Rule::HolgerTag},
    {Kind::Removal, Match::Tag, u"_H8V", {}, Rule::HolgerTag},
    {Kind::Removal, Match::Tag, u"_HDV", {}, Rule::HolgerTag},
    {Kind::Replacement, Match::TagValue, u"FORM MA", u"FORM TIFF", Rule::FormMa},
    {Kind::Replacement, Match::Tag, u"REMA", u"NOTE", Rule::TagToNote},
    {Kind::Replacement, Match::Tag, u"FORE", u"NICK", Rule::ForeToNick},
    {Kind::Replacement, Match::Tag, u"PARI", u"NOTE", Rule::TagToNote},
    {Kind::Replacement, Match::Tag, u"INFO", u"NOTE", Rule::TagToNote},
    {Kind::Replacement, Match::Tag, u"MISC", u"NOTE", Rule::TagToNote},
    {Kind::Replacement, Match::WholeRow, u"1 MARR", u"1 MARR Y", Rule::EventY},
    {Kind::Replacement, Match::WholeRow, u"1 ENGA", u"1 ENGA Y", Rule::EventY},
    {Kind::Replacement, Match::WholeRow, u"1 ADOP", u"1 ADOP Y", Rule::EventY},
    {Kind::Replacement, Match::WholeRow, u"1 BURI", u"1 BURI Y", Rule::EventY},
}};

// The chain's rules as bits: all of them; those that remove a row by its
// tag (Holger's own tags); and the one that removes an empty CONT row, which
// strict mode keeps (a blank line of the text).
constexpr std::uint32_t kAllRules = (std::uint32_t{1} << kRuleChain.size()) - 1;
constexpr std::uint32_t RulesWhere(bool (*take)(const ChainRule&)) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kRuleChain.size(); ++i)
        if (take(kRuleChain[i])) bits |= std::uint32_t{1} << i;
    return bits;
}
constexpr std::uint32_t kHolgerTagRules = RulesWhere([](const ChainRule& r) { return r.kind == Kind::Removal; });
// Holger's events that get "Y"; a 7.0 file states an event by its row (the
// 7.0 writer gives "Y" to an event with neither value nor rows below).
constexpr std::uint32_t kEventYRules = RulesWhere([](const ChainRule& r) { return r.id == Rule::EventY; });
constexpr std::uint32_t kEmptyContRule = RulesWhere(
    [](const ChainRule& r) { return r.kind == Kind::Length && r.pattern == u"CONT"sv; });

}  // namespace

// Strict mode keeps an empty CONT row (a blank line of the text).
void TGedCom_Converts::SetStrict(bool on) {
    strict_ = on;
    if (!on) gedcom7_ = false;
    ChooseChainRules();
}

void TGedCom_Converts::SetGedcom7(bool on) {
    if (on) SetStrict(true);
    gedcom7_ = on;
    ChooseChainRules();
}

void TGedCom_Converts::SetGedcom7Source(bool on) {
    source70_ = on;
    ChooseChainRules();
}

void TGedCom_Converts::ChooseChainRules() {
    gedcom7Source_ = gedcom7_ && source70_;
    chainRules_ = strict_ ? kAllRules & ~kEmptyContRule : kAllRules;
    if (gedcom7Source_) chainRules_ &= ~kEventYRules;
}

std::vector<std::u16string> TGedCom_Converts::KeptExtensionTags(const LineSource& rows) {
    std::vector<std::u16string> tags;
    for (int i = 0; i < rows.Count(); ++i) {
        View row = rows.Line(i);
        // The correction reads a row after its leading blanks; so does this.
        while (!row.empty() && (row[0] == u' ' || row[0] == u'\t')) row.remove_prefix(1);
        const gedcom::RowRead r = gedcom::ReadRow<gedcom::kReadParts>(row);
        if (!r.Shaped()) continue;
        std::u16string tag = KeptExtensionTag(gedcom::TagOf(row, r));
        if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
    }
    std::sort(tags.begin(), tags.end());
    return tags;
}

std::u16string TGedCom_Converts::KeptExtensionTag(View written) {
    // The tag as the 7.0 writer writes it ("WAND" as "_WAND").
    const std::u16string renamed = gedcom7::TagOf7(written);
    const View tag = renamed.empty() ? written : View(renamed);
    if (tag.size() < 2 || tag[0] != u'_' || !gedcom7::IsExtensionTag(tag)) return {};
    // A tag the correction removes or renames (REMA to NOTE) is not kept.
    const bool gone = std::any_of(kRuleChain.begin(), kRuleChain.end(), [&](const ChainRule& c) {
        return c.kind != Kind::Length && c.match == Match::Tag && c.pattern == written;
    });
    return gone ? std::u16string() : std::u16string(tag);
}

bool TGedCom_Converts::RuleChain(const Row& p, std::uint32_t rules) {
    static constexpr auto kKeys = [] {
        std::array<std::uint64_t, kRuleChain.size()> keys{};
        for (std::size_t i = 0; i < kRuleChain.size(); ++i) keys[i] = kRuleChain[i].Key();
        return keys;
    }();
    // The rules a row's tag can meet, by a six-bit hash of the tag, as bits
    // in chain order. Most rows have a tag that no rule is about.
    static constexpr auto kCandidates = [] {
        std::array<std::uint32_t, 64> candidates{};
        for (std::size_t b = 0; b < candidates.size(); ++b)
            for (std::size_t i = 0; i < kRuleChain.size(); ++i)
                if (KeyBit(kKeys[i]) == b) candidates[b] |= std::uint32_t{1} << i;
        return candidates;
    }();
    static_assert(kRuleChain.size() <= 32);
    // The error text of each rule: " Tar bort  \"TITL\", ", " \"_HDC\" borttagen, ",
    // " FORE -> NICK, ".
    static const auto kPieces = [] {
        std::array<std::u16string, kRuleChain.size()> pieces;
        for (std::size_t i = 0; i < kRuleChain.size(); ++i) {
            const ChainRule& r = kRuleChain[i];
            switch (r.kind) {
                case Kind::Length: pieces[i].append(u" Tar bort  \"").append(r.pattern).append(u"\", "); break;
                case Kind::Removal: pieces[i].append(u" \"").append(r.pattern).append(u"\" borttagen, "); break;
                case Kind::Replacement:
                    pieces[i].append(u" ").append(r.pattern).append(u" -> ").append(r.replacement).append(u", ");
                    break;
            }
        }
        return pieces;
    }();

    const int count = FCorrectCount;
    // The rule that took the row, named when it changed it.
    const auto took = [&](const ChainRule& rule) {
        if (FCorrectCount != count) Took(rule.id);
        return true;
    };
    for (std::uint32_t left = kCandidates[KeyBit(p.key)] & rules; left != 0; left &= left - 1) {
        const auto i = static_cast<std::size_t>(__builtin_ctz(left));
        const ChainRule& rule = kRuleChain[i];
        if (p.key != kKeys[i]) continue;
        switch (rule.match) {
            case Match::Tag:
                if (p.tag != rule.pattern) continue;
                if (rule.kind == Kind::Replacement) {
                    if (ApplyTagRule(rule.pattern, rule.replacement, false, kPieces[i], tagAt_)) return took(rule);
                    continue;
                }
                break;
            case Match::WholeRow:
                // the bare level and tag: the split tells the tag
                if (ApplyTagRule(rule.pattern, rule.replacement, true, kPieces[i])) return took(rule);
                continue;
            case Match::TagValue:
                if (ApplyValueRule(rule.pattern, rule.replacement, kPieces[i])) return took(rule);
                continue;
        }
        if (ApplyRowRule(rule.pattern, rule.replacement, rule.kind == Kind::Removal, rule.kind == Kind::Length ? 7 : 0,
                         kPieces[i]))
            return took(rule);
    }
    return false;
}

// === Rule place: fill-ins =================================================
// Events and TYPE rows without a value get one; date rows go to the date rule.
// Each fill-in takes a row by its level, tag and value.
void TGedCom_Converts::FillIns(const Row& p) {
    if (p.key == kChrTag) {
        if (p.level == u'1' && IsWholeRow(row_, u"1 CHR"sv) && !gedcom7Source_) {
            row_.Assign(u"1 CHR Y"sv);
            Took(Rule::EventY);
            FErrorCode.append(u",1 CHR -> 1 CHR Y ,"sv);
            ++FCorrectCount;
        } else {
            row_.TrimPlusBlank();
        }
    } else if (p.key == kBirtTag) {
        if (p.level == u'1' && IsWholeRow(row_, u"1 BIRT"sv) && !gedcom7Source_) {
            row_.Assign(u"1 BIRT Y"sv);
            Took(Rule::EventY);
            ++FCorrectCount;
        } else {
            row_.TrimPlusBlank();
        }
    } else if (p.key == kTypeTag && p.level == u'2') {
        if (IsWholeRow(row_, u"2 TYPE"sv)) {
            row_.Assign(u"2 TYPE Kort text 1"sv);
            Took(Rule::TypeText);
            FErrorCode.append(u" \"2 TYPE\"->\"2 TYPE Kort text 1\"  , "sv);
            ++FCorrectCount;
        } else if (FLastPost == u"EVEN"sv && !strict_) {
            row_.Assign(u"2 TYPE Kort text 2"sv);
            Took(Rule::EvenType);
            FErrorCode.append(u" \"2 TYPE\"->\"2 TYPE Kort text 2\"  F\u00f6reg\u00e5ende post EVEN , "sv);
            ++FCorrectCount;
        }
    } else if (p.key == kEvenTag && p.level == u'1') {
        // stays as it is, and is no date row
    } else if (p.key == kDateTag && gedcom7_ && (gedcom7Source_ || (p.value.empty() && nextDepth_ > p.depth))) {
        // A 7.0 file's dates are in 7.0's grammar, which 7.0 writes as it
        // is; a 7.0 date known by its phrase alone stays with its PHRASE.
        row_.Trim();
    } else if (p.key == kDateTag && strict_) {
        StrictDateRow();
    } else if (p.key == kDateTag) {
        work_.assign(Trim(row_)).push_back(u' ');
        ConvertDate(row_, work_);
        // The date rule keeps pieces of the row and puts one blank between them.
        row_.RewriteWithin(row_.Mask() | kBlankBit, [&](std::u16string& row) { row.swap(work_); });
    } else {
        row_.Trim();
    }
}

// === Rule place: dates =====================================================
// The default date rule (ConvertDate, kDatePlaceholders) and the strict one
// (StrictDateRow, whose rules are in StrictDate.cpp).

namespace {

// Where a cut of the date rule may begin (0-based): never inside a number
// (a digit after a digit: "31 FEB" is no "1 FEB"), and never on a sign joined
// to what stands before it (the dash of "1850-1860" is no minus).
bool CutMayStartAt(View row, std::size_t at) {
    const char16_t c = row[at], before = row[at - 1];
    if (IsDigit(c)) return !IsDigit(before);
    if (c == u'-' || c == u'+') return before <= 32;
    return true;
}

// The first year of a date row from position from (0-based): where its first
// number begins that is no day or month (three or more digits, or above 31);
// npos when it has none.
std::size_t FirstYear(View row, std::size_t from) {
    for (std::size_t i = from; i < row.size(); ++i) {
        if (!IsDigit(row[i])) continue;
        std::size_t end = i;
        while (end < row.size() && IsDigit(row[end])) ++end;
        if (end - i >= 3 || (end - i == 2 && (row[i] - u'0') * 10 + (row[i + 1] - u'0') > 31)) return i;
        i = end;
    }
    return View::npos;
}

// Date values that stand for "no date": a row whose whole value is one goes.
constexpr std::array<View, 4> kDatePlaceholders = {u"-", u"--", u"?", u"Döpt"};

bool IsDatePlaceholder(View value) {
    for (View w : kDatePlaceholders)
        if (value == w) return true;
    return false;
}

}  // namespace

void TGedCom_Converts::ConvertDate(View aDate, std::u16string& aResult) {
    if (aDate.size() >= 25) {
        aResult.assign(aDate);
        return;
    }
    const View value = Mid(aDate, 8);
    auto keep = [&] { aResult.assign(Mid(aDate, 1, 6)).push_back(u' '), aResult.append(value); };
    if (IsGedcomDateValue(value, DateLetters::AnyCase) ||
        ((Contains(value, u"OCT"sv) || Contains(value, u"MAY"sv)) && !Contains(value, u"."sv)) ||
        dates_->IsDate(value)) {
        keep();
    } else if (IsDatePlaceholder(Trim(Mid(aDate, 7)))) {
        // A placeholder that is the whole value: the row goes, named.
        aResult.clear();
        Took(Rule::DatePlaceholder);
        AddPiece(u" \""sv, Trim(aDate), u"\" borttagen, "sv);
        dropTextAt_ = FErrorCode.size() - 2;
    } else {
        // Cut characters off the front until what is left reads as a date or
        // a whole number. A tail that still holds a character no date or
        // number has ("?") cannot pass, and a cut never takes a year along:
        // when only a tail after the first year would pass ("1850-1860"),
        // the row stays as written and the error text says so.
        std::size_t from = 6;
        for (std::size_t k = aDate.size(); k > from; --k)
            if (!dates_->CanAppear(aDate[k - 1])) {
                from = k;
                break;
            }
        const std::size_t year = FirstYear(aDate, 7);
        const auto passes = [&](std::size_t at) {
            if (!CutMayStartAt(aDate, at)) return false;
            const View candidate = aDate.substr(at);
            return dates_->IsDate(candidate) || DateTest::IsWholeNumber(Trim(candidate));
        };
        std::size_t at = from;
        while (at < aDate.size() && at <= year && !passes(at)) ++at;
        if (at < aDate.size() && at <= year) {
            aResult.assign(Mid(aDate, 1, 6)).push_back(u' ');
            aResult.append(Trim(aDate.substr(at)));
            // A whole value that reads as a number alone ("x1850") stays.
            if (View(aResult) != aDate) {
                Took(Rule::DateCut);
                AddPiece(aDate, u"-> "sv, aResult, u", "sv);
            }
        } else if (year != View::npos) {
            for (at = std::max(from, year + 1); at < aDate.size(); ++at)
                if (passes(at)) {
                    Took(Rule::DateCut);
                    AddPiece(u" \""sv, Trim(aDate), u"\" inte kortad: ett \u00e5rtal skulle f\u00f6rsvinna, "sv);
                    break;
                }
        }
    }
    if (View(aResult) != aDate) ++FCorrectCount;
}

// The strict date rule on the rebuilt row: capitals, conversions, phrases;
// a text too long for a DATE row also goes whole to a NOTE row beside it.
// Strict mode only: kept out of the default rules' code.
[[gnu::noinline]] void TGedCom_Converts::StrictDateRow() {
    tmp_.assign(Trim(row_));  // the row before the rule (its room serves every row)
    const StrictDate d = kvistra::StrictDateRow(tmp_, *dates_, ver_.from551, work_, rep_);
    switch (d.action) {
        case StrictDate::Action::Keep: row_.Trim(); return;
        case StrictDate::Action::Drop: row_.Clear(); break;
        case StrictDate::Action::Rewrite:
            row_.Rewrite([&](std::u16string& row) { row.swap(work_); });
            if (d.note) Added(Rule::StrictDate);
            break;
    }
    Took(Rule::StrictDate);
    FErrorCode.append(rep_);
    ++FCorrectCount;
}

// === Rule place: media rules ===============================================
// The version-specific rules of media links and records: the format rows'
// names (FormFixups), the rows 5.5 does not carry (MediaRemovals55), and
// 5.5.1's link structure, whose FORM row follows its FILE row
// (MediaStage551, with Hold, ReleaseHeld, FlushHeld and MoveDown).

namespace {

// Media rows that a 5.5 file does not carry, and those 5.5.1 does not: each
// is a whole row, level, tag and value.
constexpr View kMediaRows55[] = {u"3 MEDI PHOTO", u"3 MEDI VIDEO", u"2 TYPE PHOTO", u"2 TYPE DOCUMENT",
                                 u"2 TYPE VIDEO"};
constexpr View kType551[] = {u"2 TYPE PHOTO", u"2 TYPE DOCUMENT"};
constexpr View kMediPhoto = u"3 MEDI PHOTO";
constexpr View kFormTiff = u"3 FORM TIFF";

// GEDCOM 5.5.1 gives these events no value: the " Y" of the chain goes again.
struct EventWithoutY {
    View pattern, replacement, piece;
    std::uint64_t key;  // the event's tag
};
constexpr std::array<EventWithoutY, 3> kEventsWithoutY = {{
    {u"1 BURI Y", u"1 BURI", u" 1 BURI Y -> 1 BURI, ", TagKey(u"BURI")},
    {u"1 ENGA Y", u"1 ENGA", u" 1 ENGA Y -> 1 ENGA, ", TagKey(u"ENGA")},
    {u"1 ADOP Y", u"1 ADOP", u" 1 ADOP Y -> 1 ADOP, ", TagKey(u"ADOP")},
}};

}  // namespace

// The format rows in the names that each version uses.
void TGedCom_Converts::FormFixups(const Row& p) {
    // The whole row before and after; the first that is the row is taken.
    struct FormName {
        bool v55;  // a 5.5 file; else 5.5.1
        View from, to;
    };
    static constexpr FormName kNames[] = {
        {true, u"2 FORM TIF", u"2 FORM TIFF"},
        {true, u"2 FORM JPG", u"2 FORM jpeg"},
        // 5.5 keeps the format beside the FILE row, under OBJE.
        {true, u"3 FORM jpg", u"2 FORM jpeg"},
        {true, u"3 FORM TIF", u"2 FORM TIFF"},
        {false, u"3 FORM TIFF", u"3 FORM TIF"},
        {false, u"3 FORM jpeg", u"3 FORM jpg"},
    };
    if (p.key != kFormTag) return;
    const bool v55 = ver_.is55 && (p.level == u'2' || p.level == u'3');
    if (!v55 && !(ver_.is551 && p.level == u'3')) return;
    ++FCorrectCount;
    for (const FormName& n : kNames)
        if (n.v55 == v55 && View(row_) == n.from) {
            row_.Assign(n.to);
            Took(Rule::MediaFormName);
            return;
        }
}

void TGedCom_Converts::MediaRemovals55(const Row& p) {
    if ((p.level == u'3' && p.key == kMediTag) || (p.level == u'2' && p.key == kTypeTag))
        for (View media : kMediaRows55)
            if (IsWholeRow(row_, media))
                return (void)(ApplyRowRule(media, {}, true, 0) && (Took(Rule::MediaRemoved), true));
    row_.Trim();
}

// A held row one level deeper, its move written to the error text and counted.
void TGedCom_Converts::MoveDown(View row, bool formRow, std::u16string& out) {
    // A row the submitter rule made into two rows moves as two rows, so that
    // no error text holds a line break.
    if (const std::size_t brk = row.find(u"\r\n"sv); brk != View::npos) {
        std::u16string first, rest;
        MoveDown(row.substr(0, brk), formRow, first);
        MoveDown(row.substr(brk + 2), false, rest);
        out.assign(first).append(u"\r\n"sv).append(rest);
        return;
    }
    // One level deeper, by the row's level: "2 FORM jpg" becomes "3 FORM jpg".
    const Row r = SplitRow(row, CharMask(row));
    out.clear();
    if (r.shaped) text::AppendInt(out, static_cast<long long>(r.depth) + 1);
    out.append(row.substr(r.levelText.size()));
    if (View(out) != row) {
        AddPiece(u" "sv, row, u"->"sv, out, u" , "sv);
        ++FCorrectCount;
    }
    // The held format row is named as 5.5.1 names it, in any letter case.
    if (formRow && out.size() == kFormTiff.size()) {
        std::u16string before = out;
        if (text::ReplaceIgnoreCase(before, kFormTiff, u"3 FORM TIF"sv, out)) {
            AddPiece(u" "sv, before, u"->"sv, out, u" , "sv);
            ++FCorrectCount;
        }
    }
}

// The FILE row of a link structure releases the held FORM row and the rows
// below it: they follow the FILE row, each one level deeper.
void TGedCom_Converts::ReleaseHeld() {
    FAddRow.clear();
    holding_ = false;
    if (FAddFormCMD.empty()) return;
    const std::u16string held = std::move(FAddFormCMD);
    FAddFormCMD.clear();
    std::size_t from = 0;
    bool first = true;
    std::u16string moved;
    while (from <= held.size()) {
        std::size_t at = held.find(u"\r\n"sv, from);
        if (at == std::u16string::npos) at = held.size();
        MoveDown(View(held).substr(from, at - from), first, moved);
        if (!FAddRow.empty()) FAddRow.append(u"\r\n"sv);
        FAddRow.append(moved);
        first = false;
        from = at + 2;
    }
}

// Held rows whose structure ends without a FILE row are written as they are.
void TGedCom_Converts::FlushHeld() {
    holding_ = false;
    if (FAddFormCMD.empty()) return;
    if (!flushed_.empty()) flushed_.append(u"\r\n"sv);
    flushed_.append(FAddFormCMD);
    FAddFormCMD.clear();
}

void TGedCom_Converts::Hold() {
    held_ = true;
    Took(Rule::MediaFormMove);
    const View t = Trim(row_);
    if (!t.empty()) {
        if (!FAddFormCMD.empty()) FAddFormCMD.append(u"\r\n"sv);
        FAddFormCMD.append(t);
    }
    row_.Clear();
}

void TGedCom_Converts::MediaStage551(const Row& p) {
    if (inLink_) {
        if (p.level == u'3' && p.key == kFormTag && IsWholeRow(row_, kFormTiff) &&
            ApplyRowRule(kFormTiff, u"3 FORM TIF"sv, false, 0))
            Took(Rule::MediaFormName);
        const bool deeper = p.depth > 2;
        if (p.level == u'2') relevelling_ = false;
        if (p.level == u'2' && p.key == kFormTag && !linkFileSeen_) {
            // The structure's own format row waits for its FILE row.
            Hold();
            holding_ = true;
        } else if (holding_ && deeper) {
            Hold();
        } else if (p.level == u'2' && p.key == kFormTag && prevLevel2File_) {
            // A format row after its FILE row goes under that FILE row.
            tmp_.assign(Trim(row_));
            row_.Rewrite([&](std::u16string& row) { MoveDown(tmp_, true, row); });
            if (View(row_) != View(tmp_)) Took(Rule::MediaFormMove);
            relevelling_ = true;
        } else if (relevelling_ && deeper) {
            tmp_.assign(Trim(row_));
            if (!tmp_.empty()) row_.Rewrite([&](std::u16string& row) { MoveDown(tmp_, false, row); });
            if (View(row_) != View(tmp_)) Took(Rule::MediaFormMove);
        } else {
            if (p.level == u'2') holding_ = false;
            if (p.level == u'2' && p.key == kFileTag && !linkFileSeen_) {
                linkFileSeen_ = true;
                ReleaseHeld();
            } else if (FCMD_2.Key() == kFileTag || FCMD_2.Key() == kFormTag) {
                // rows below the FILE row stay as they are
            } else if (p.level == u'3' && p.key == kContTag) {
                // a continuation of the title becomes a note of the link
                if (ApplyRowStartRule(u"3 CONT"sv, u"2 NOTE"sv)) Took(Rule::MediaContNote);
            } else if (p.level == u'2' && p.key == kTypeTag) {
                if (ApplyRowRule(u"2 TYPE"sv, {}, true, 0)) Took(Rule::MediaRemoved);
            }
        }
    } else if (p.level == u'3' && p.key == kMediTag && !gedcom7_ && IsWholeRow(row_, kMediPhoto)) {
        // (7.0 writes the type of medium of a record's file as MEDI under FORM.)
        if (ApplyRowRule(kMediPhoto, {}, true, 0)) Took(Rule::MediaRemoved);
    } else {
        if (p.level == u'2' && p.key == kTypeTag) {
            for (View type : kType551)
                if (IsWholeRow(row_, type) && ApplyRowRule(type, {}, true, 0)) Took(Rule::MediaRemoved);
        } else {
            bool took = false;
            if (p.level == u'1' && !gedcom7Source_)
                for (const auto& [pattern, replacement, piece, key] : kEventsWithoutY)
                    if (!took && p.key == key) took = ApplyTagRule(pattern, replacement, true, piece);
            if (took) Took(Rule::EventY551);
            if (!took) {
                row_.Trim();
            }
        }
    }
}

// --- Spaces at the splits of a long text ----------------------------------

// A long text is split into CONC rows at any character, often beside a space.
// A CONC or CONT row keeps the blanks at the start of its value (all after the
// one blank behind the tag), and a row that a CONC row follows keeps the
// blanks at its end; the rules saw the value trimmed. result: the row's
// trimmed result, which is returned as it is when a rule rewrote the value.
View TGedCom_Converts::KeepSpaces(View in, const Row& p, View result) {
    const std::size_t tagEnd = static_cast<std::size_t>(p.tag.data() + p.tag.size() - in.data());
    if (tagEnd >= in.size() || in[tagEnd] != u' ') return result;
    const View rest = in.substr(tagEnd + 1);
    std::size_t lead = 0, trail = 0;
    if (p.key == kConcTag || p.key == kContTag)
        while (lead < rest.size() && rest[lead] == u' ') ++lead;
    if (nextConc_)
        while (trail < rest.size() - lead && rest[rest.size() - 1 - trail] == u' ') ++trail;
    if (lead == 0 && trail == 0) return result;
    const View value = p.value;
    if (value.empty()) {
        // A row of blanks alone: a CONC or CONT row whose tag stayed.
        if (!(p.key == kConcTag || p.key == kContTag) || result.size() < p.tag.size() ||
            result.substr(result.size() - p.tag.size()) != p.tag)
            return result;
        keep_.assign(result).push_back(u' ');
    } else {
        // Only a value the rules kept gets its blanks back.
        if (result.size() <= value.size() || result.substr(result.size() - value.size()) != value) return result;
        keep_.assign(result.substr(0, result.size() - value.size()));
    }
    keep_.append(rest.substr(0, lead)).append(value).append(rest.substr(rest.size() - trail));
    return keep_;
}

// --- The row corrector -----------------------------------------------------

// The stages run in this order, each on the row as the one before left it.
RowParts PartsOfRow(View row) {
    if (row.size() > UINT32_MAX) return {};
    return ReadParts(row, CharMask(row));
}

std::u16string_view TGedCom_Converts::CorrectRow(View in, LineSink* errors, LineSink* media, const RowParts* parts) {
    const bool given = parts != nullptr && parts->valid;
    const std::uint64_t inMask = given ? parts->mask : CharMask(in);
    const Row p = given ? Expand(in, *parts) : SplitRow(in, inMask);
    flushed_.clear();
    held_ = false;
    dropTextAt_ = View::npos;
    hasChildren_ = p.shaped && nextDepth_ > p.depth;

    // The header record, its "1 GEDC" row and its own submitter link.
    if (p.level == u'0') {
        inHead_ = p.key == kHeadTag && p.tag == u"HEAD"sv;
        inIndi_ = p.key == kIndiTag;  // four characters pack to no other tag's key
    }
    if (p.level == u'1') {
        underGedc_ = inHead_ && p.key == kGedcTag && p.tag == u"GEDC"sv;
        if (inHead_ && p.key == kSubmTag && p.tag == u"SUBM"sv) headerSubm_ = true;
    }
    // A media link or record ("1 OBJE", "0 @M1@ OBJE") and its rows.
    if (p.shaped) {
        if (objeDepth_ >= 0 && p.depth <= objeDepth_) objeDepth_ = -1;
        if (p.key == kObjeTag && p.tag == u"OBJE"sv) objeDepth_ = p.depth;
    }

    // Context of the enclosing rows. A level-0 or level-1 row ends a link
    // structure; rows still held then are written before it.
    if (p.level == u'0' || p.level == u'1') {
        FlushHeld();
        inLink_ = false;
        linkFileSeen_ = relevelling_ = prevLevel2File_ = false;
    }
    if (p.level == u'1') {
        FCMD_1.Set(p.context);
        FAddRow.clear();
        inLink_ = FCMD_1.Key() == kObjeTag;
    } else if (p.level == u'2') {
        prevLevel2File_ = FCMD_2.Key() == kFileTag;
        FCMD_2.Set(p.context);
    } else if (p.level == u'3') {
        FCMD_3.Set(p.context);
    }

    VersionRow(p);
    if (!CharRow(in, p)) {
        // The normal shape holds the row's own characters and blanks.
        row_.RewriteWithin(inMask | kBlankBit, [&](std::u16string& row) { Rebuild(in, p, row); });
    }
    // Where the tag stands in the rebuilt row (rules that rename it check it).
    tagAt_ = p.shaped && !(p.levelText.size() == 1 && p.level == u'0') && !p.xrefEarly ? p.levelText.size() + 1
                                                                                       : p.tagAt;

    if (p.key == kNameTag) NameStage(errors, p.value, p.level == u'1' && inIndi_);

    if (ver_.header) HeaderStage(p);

    if (ver_.record) {
        FormFixups(p);
        if (!RuleChain(p, chainRules_)) FillIns(p);
    } else if (strict_ && inHead_) {
        // Header rows before the version row: strict mode removes Holger's
        // own tags there as the records' rules do.
        RuleChain(p, kHolgerTagRules);
    }

    // The media list: the FILE rows of media links and records, never the
    // header's "1 FILE" row, which names the exported file.
    if (media != nullptr && p.key == kFileTag && objeDepth_ >= 0 && p.depth == objeDepth_ + 1) {
        out_.assign(FLastName);
        if (!out_.empty()) out_.push_back(u';');
        View file = Mid(row_, 8, 255);
        while (!file.empty() && file.back() == u' ') file.remove_suffix(1);
        out_.append(file);
        media->AppendLine(out_);
    }

    if (ver_.is55) MediaRemovals55(p);
    if (ver_.from551) MediaStage551(p);

    SetText(FLastPost, p.postTag);
    View result = Trim(row_);
    rowDropped_ = result.empty() && !held_;
    if (rowDropped_ && hasChildren_ && dropDepth_ < 0 && !inDrop_) {
        // The rows below a dropped row go with it: CorrectBelowDrop takes them
        // until EndDrop.
        if (dropTextAt_ == View::npos) {
            AddPiece(u" \""sv, Trim(in), u"\" borttagen, "sv);
            dropTextAt_ = FErrorCode.size() - 2;
        }
        dropDepth_ = p.depth;
        dropChildren_ = 0;
        dropNamedAt_ = dropTextAt_;
        dropRow_ = FRowCount;
    }
    if (!result.empty() && ((p.key == kConcTag || p.key == kContTag || nextConc_) && p.shaped))
        result = KeepSpaces(in, p, result);
    if (flushed_.empty()) return result;
    out_.assign(flushed_);
    if (!result.empty()) out_.append(u"\r\n"sv).append(result);
    return out_;
}

std::u16string TGedCom_Converts::CorrectaRow(View aInPutText, LineSink* aCorrectedLines, LineSink* aMediaFiles) {
    return std::u16string(CorrectRow(aInPutText, aCorrectedLines, aMediaFiles));
}

// --- The file pass ---------------------------------------------------------

// A row below a dropped row. A rule may remove it anyway, with its own text
// and count; otherwise it goes with the dropped row, leaving no trace but the
// number that the dropped row's text names.
View TGedCom_Converts::CorrectBelowDrop(View in, LineSink* errors, const RowParts* parts) {
    // A NAME row would close the person's entry; no rule removes it.
    if (PeekRow(in).tag == u"NAME"sv) {
        ++dropChildren_;
        return {};
    }
    const std::size_t errorLength = FErrorCode.size(), held = FAddFormCMD.size();
    const int count = FCorrectCount, number = FLastNameNumber;
    inDrop_ = true;
    const View result = CorrectRow(in, errors, nullptr, parts);
    inDrop_ = false;
    if (rowDropped_) return result;  // removed by a rule of its own (held rows before it may come)
    FErrorCode.resize(errorLength);
    FAddFormCMD.resize(held);
    FCorrectCount = count;
    FLastNameNumber = number;
    ++dropChildren_;
    rowRules_.Clear();
    added_ = Rule::Count;
    Took(Rule::BelowRemovedRow);
    return flushed_;
}

// The rows below the dropped row have all come: its text names those that
// went with it ("\"_HDC\" borttagen med 2 underrader, ").
void TGedCom_Converts::EndDrop() {
    if (dropChildren_ > 0 && dropNamedAt_ <= FErrorCode.size()) {
        std::u16string named(u" med "sv);
        text::AppendInt(named, dropChildren_);
        named.append(dropChildren_ == 1 ? u" underrad"sv : u" underrader"sv);
        FErrorCode.insert(dropNamedAt_, named);
        if (watcher_ != nullptr) {
            watcher_->Named(dropRow_, named);
            reportedUpTo_ += named.size();
        }
    }
    dropDepth_ = -1;
    dropChildren_ = 0;
}

// Tells the watcher what became of a row and the error list's text it added
// (without the text strict mode's record rules wrote meanwhile: told already).
void TGedCom_Converts::Watch(int row, View before, View after, bool held) {
    View text = View(FErrorCode).substr(std::min(reportedUpTo_, FErrorCode.size()));
    if (rebuiltFrom_ != std::u16string::npos && rebuiltFrom_ >= reportedUpTo_ && rebuiltTo_ <= FErrorCode.size()) {
        tmp_.assign(View(FErrorCode).substr(reportedUpTo_, rebuiltFrom_ - reportedUpTo_))
            .append(View(FErrorCode).substr(rebuiltTo_));
        text = tmp_;
    }
    watcher_->Corrected({row, before, after, text, FLastName, held, rowRules_.View(), added_});
    reportedUpTo_ = FErrorCode.size();
    rebuiltFrom_ = std::u16string::npos;
}

void TGedCom_Converts::Rebuilt(Rule rule, int row, View before, View after, std::size_t textFrom) {
    if (watcher_ == nullptr) return;
    textFrom = std::min(textFrom, FErrorCode.size());
    watcher_->Rebuilt(rule, row, before, after, View(FErrorCode).substr(textFrom));
    if (rebuiltFrom_ == std::u16string::npos || rebuiltTo_ != textFrom) rebuiltFrom_ = textFrom;
    rebuiltTo_ = FErrorCode.size();
}

int TGedCom_Converts::Convert_Gedcomfile(const LineSource& aGedcomfile, LineSink& aCorrectedFile,
                                         LineSink& aCorrectedLines, LineSink& aMediaFiles,
                                         ProgressIndicator& aProgressBar1, View aSaveFileType) {
    SetFileVer(u"1.0"sv);
    FCorrectCount = 0;
    FSOURdone = false;
    FLastNameNumber = 1;
    aCorrectedFile.Clear();
    aMediaFiles.Clear();
    FLastNameSave = false;
    FfileSaveType.assign(aSaveFileType);
    aCorrectedFile.Hide();
    // In strict mode the rows go through the record-by-record strict rules,
    // and for 7.0 then through the 7.0 writer.
    std::optional<Gedcom7Writer> gedcom7;
    if (gedcom7_)
        gedcom7.emplace(aCorrectedFile, *this,
                        extensionTags_ ? *std::exchange(extensionTags_, std::nullopt) : KeptExtensionTags(aGedcomfile));
    StrictFile strictFile = gedcom7 ? StrictFile(*gedcom7, *this) : StrictFile(aCorrectedFile, *this);
    LineSink& corrected = strict_ ? static_cast<LineSink&>(strictFile) : aCorrectedFile;
    const int count = aGedcomfile.Count();
    aProgressBar1.SetMax(ProgressMax(count));
    aProgressBar1.SetPosition(0);
    aProgressBar1.Enable();
    aCorrectedLines.Clear();
    aCorrectedLines.Hide();
    FRowCount = 0;
    aProgressBar1.StepStarted(PassStep::Correcting);

    inHead_ = true;
    inIndi_ = underGedc_ = headerSubm_ = false;
    objeDepth_ = -1;
    charSource_.clear();
    dropDepth_ = -1;
    reportedUpTo_ = 0;
    if (!fileNote_.empty()) {
        AddPiece(fileNote_, u", "sv);
        ++FCorrectCount;
    }
    // The row looked at last, as the next row of the one before.
    int seenIndex = -1;
    View seen;
    const RowParts* seenParts = nullptr;
    for (int i = 0; i < count; ++i) {
        ++FRowCount;
        rowRules_.Clear();
        added_ = Rule::Count;
        // The note about the file stands with its first row.
        if (i == 0 && !fileNote_.empty()) Took(fileNoteRule_);
        const View line = i == seenIndex ? seen : aGedcomfile.Line(i);
        if (!line.empty()) {
            const RowParts* parts = i == seenIndex ? seenParts : aGedcomfile.Parts(i);
            // The next row that is not empty: is it below this one, is it a
            // CONC row? (A few empty rows are looked past.)
            nextDepth_ = -1;
            nextConc_ = false;
            for (int j = i + 1; j < count && j <= i + kLookAhead; ++j) {
                const View next = aGedcomfile.Line(j);
                seenIndex = j;
                seen = next;
                seenParts = aGedcomfile.Parts(j);
                if (next.empty()) continue;
                // A row that is no GEDCOM line has no level and no tag, though
                // its parts split it by position (" CONC x" is no CONC row).
                if (seenParts != nullptr && seenParts->valid) {
                    nextDepth_ = seenParts->shaped ? seenParts->depth : -1;
                    nextConc_ = seenParts->shaped && seenParts->key == kConcTag;
                } else {
                    const Peek peek = PeekRow(next);
                    nextDepth_ = peek.depth;
                    nextConc_ = peek.tag == u"CONC"sv;
                }
                break;
            }
            if (dropDepth_ >= 0 && PeekRow(line).depth <= dropDepth_) EndDrop();
            const View result = dropDepth_ >= 0 ? CorrectBelowDrop(line, &aCorrectedLines, parts)
                                                : CorrectRow(line, &aCorrectedLines, &aMediaFiles, parts);
            // The result is trimmed already, apart from the blanks a text
            // split by CONC keeps at its end.
            if (!result.empty()) corrected.Add(result);
            if (watcher_ != nullptr) watched_.assign(result);
            if (!nameNote_.empty()) {
                if (!result.empty()) {
                    corrected.AppendLine(nameNote_);
                    if (watcher_ != nullptr) watched_.append(u"\r\n"sv).append(nameNote_);
                }
                nameNote_.clear();
            }
        }
        if (watcher_ != nullptr) {
            if (line.empty()) {
                watched_.clear();
                Took(Rule::EmptyRow);
            }
            if (!FAddRow.empty()) watched_.append(watched_.empty() ? u""sv : u"\r\n"sv).append(Trim(FAddRow));
            Watch(i + 1, line, watched_, held_ && !line.empty());
        }
        if (!FAddRow.empty()) {
            corrected.Add(Trim(FAddRow));
            FAddRow.clear();
        }
        if (FRowCount % 100 == 0) aProgressBar1.StepIt();
    }

    // Rows still held at the end of the file, and the texts of the last
    // person, are not lost.
    if (dropDepth_ >= 0) EndDrop();
    nextDepth_ = -1;
    nextConc_ = false;
    flushed_.clear();
    FlushHeld();
    if (!flushed_.empty()) corrected.Add(flushed_);
    rowRules_.Clear();
    added_ = Rule::Count;
    if (watcher_ != nullptr && !flushed_.empty()) Watch(0, {}, flushed_, false);
    if (strict_) strictFile.Finish();
    if (!FErrorCode.empty()) {
        WriteEntry(&aCorrectedLines);
        FErrorCode.clear();
    }
    return FCorrectCount;
}

}  // namespace kvistra
