/*
 * Splits one GEDCOM row into level, optional pointer id, tag and value, and names each syntax
 * fault it finds. ReadLine takes the field positions from a single ReadRow pass. Rows in the
 * common plain shape are filled in directly with no checks. Other rows go through LevelAndXref and
 * then the tag checks. A false result means the row cannot be used, while reported but non-fatal
 * faults still let it through.
 */
#include "GedcomLine.h"

#include <array>

#include "RowReader.h"

namespace kvistra::gedcom {

namespace {

using View = std::u16string_view;

constexpr std::size_t kMaxXrefLength = 22;  // 20 characters between the two @
constexpr std::size_t kMaxTagLength = 31;

// The problems of the level and the pointer id; false when the line cannot
// be read on.
bool LevelAndXref(View s, const RowRead& r, Line& line, LineIssues& out) {
    const View digits = LevelOf(s, r);
    if (digits.empty()) {
        out.Add(ProblemKind::BadLevel, false, u"raden börjar inte med ett nivånummer");
        return false;
    }
    if (digits.size() > 2) {
        out.Add(ProblemKind::BadLevel, false, u"nivånumret ", digits, u" är större än 99");
        return false;
    }
    // A two-digit level with a leading zero, such as "05", is reported but reading goes on.
    if (digits.size() == 2 && digits[0] == u'0')
        out.Add(ProblemKind::BadLevel, false, u"nivånumret ", digits, u" har en inledande nolla");
    line.level = r.level;
    // afterLevel is the index just past the digits, so with the level "1" at index 0 it is 1;
    // reaching s.size() means the row stops after the level.
    const std::size_t afterLevel = std::size_t{r.levelAt} + r.levelLength;
    if (!r.Shaped() || afterLevel == s.size()) {
        out.Add(ProblemKind::BadDelimiter, false,
                afterLevel == s.size() ? View(u"taggen saknas")
                                       : View(u"ett blanktecken ska skilja nivånumret från taggen"));
        return false;
    }
    // The first field after the level is the pointer id when there is one, otherwise the tag; with
    // afterLevel 1, a field starting at 3 means two blanks.
    const std::size_t next = r.xrefLength != 0 ? r.xrefAt : r.tagAt;
    if (next > afterLevel + 1) out.Add(ProblemKind::BadDelimiter, false, u"mer än ett blanktecken efter nivånumret");

    line.xref = XrefOf(s, r);
    if (line.xref.empty()) return true;
    // An id must at least look like "@@" and end in @; otherwise it is cleared so the caller never
    // keeps a partial id.
    if (line.xref.size() < 2 || line.xref.back() != u'@') {
        out.Add(ProblemKind::BadXref, false, u"pekar-id:t ", line.xref, u" saknar avslutande @");
        line.xref = {};
        return false;
    }
    if (line.xref.size() == 2 || line.xref[1] == u'#')
        out.Add(ProblemKind::BadXref, false, u"pekar-id:t ", line.xref, u" är ogiltigt");
    else if (line.xref.size() > kMaxXrefLength)
        out.Add(ProblemKind::BadXref, false, u"pekar-id:t ", line.xref, u" är längre än 20 tecken");
    // This is the index just past the closing @, where exactly one blank must separate the id from
    // the tag.
    const std::size_t afterXref = std::size_t{r.xrefAt} + r.xrefLength;
    if (afterXref == s.size()) {
        out.Add(ProblemKind::BadTag, false, u"taggen saknas efter pekar-id:t");
        return false;
    }
    if (s[afterXref] != u' ') {
        out.Add(ProblemKind::BadDelimiter, false, u"ett blanktecken ska skilja pekar-id:t från taggen");
        return false;
    }
    if (r.tagAt > afterXref + 1) out.Add(ProblemKind::BadDelimiter, false, u"mer än ett blanktecken efter pekar-id:t");
    return true;
}

// Most rows: a level of one digit at the start, one blank, a tag of tag
// characters and no pointer id; such a row has no fault of the syntax.
bool Plain(const RowRead& r) {
    // tagAt == 2 follows from a one-digit level at 0 plus a single blank.
    return r.levelAt == 0 && r.levelLength == 1 && r.Shaped() && r.xrefLength == 0 && r.tagAt == 2 &&
           r.tagLength != 0 && r.tagLength <= kMaxTagLength && r.tagChars;
}

}  // namespace

bool ReadLine(View s, Line& line, LineIssues* issues) {
    const RowRead r = ReadRow<kReadLine | kReadKey>(s);
    // The plain fast path never touches the issue list.
    if (Plain(r)) {
        line.level = r.level;
        line.xref = {};
        line.tag = TagOf(s, r);
        line.key = r.key;
        line.value = LineValueOf(s, r);
        return true;
    }
    LineIssues ignored;
    // When the caller passes no list, the local one takes the Add calls and they are dropped.
    LineIssues& out = issues ? *issues : ignored;
    // levelAt reaching the end means the row has no non-blank character.
    if (r.levelAt == s.size()) {
        out.Add(ProblemKind::EmptyLine, true,
                s.empty() ? View(u"tom rad") : View(u"raden innehåller bara blanktecken"));
        return false;
    }
    if (r.levelAt > 0) out.Add(ProblemKind::LeadingBlank, true, u"blanktecken före nivånumret");
    if (!LevelAndXref(s, r, line, out)) return false;

    line.tag = TagOf(s, r);
    line.key = r.key;
    if (line.tag.empty()) {
        out.Add(ProblemKind::BadTag, false, u"taggen saknas");
        return false;
    }
    if (!r.tagChars) {
        out.Add(ProblemKind::BadTag, false, u"taggen ", line.tag, u" innehåller andra tecken än A-Z, 0-9 och _");
        return false;
    }
    // An overlong tag is only reported, and the line is still returned as read.
    if (line.tag.size() > kMaxTagLength)
        out.Add(ProblemKind::BadTag, false, u"taggen ", line.tag, u" är längre än 31 tecken");
    line.value = LineValueOf(s, r);
    return true;
}

}  // namespace kvistra::gedcom
