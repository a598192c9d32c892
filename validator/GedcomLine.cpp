#include "GedcomLine.h"

namespace kvistra::gedcom {

namespace {

using View = std::u16string_view;

constexpr std::size_t kMaxXrefLength = 22;  // 20 characters between the two @
constexpr std::size_t kMaxTagLength = 31;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsTagChar(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || IsDigit(c) || c == u'_'; }

}  // namespace

bool ParseLine(View s, Line& line, LineIssues* issues) {
    LineIssues ignored;
    LineIssues& out = issues ? *issues : ignored;
    const std::size_t n = s.size();
    if (n == 0) {
        out.Add(ProblemKind::EmptyLine, true, u"tom rad");
        return false;
    }
    std::size_t i = 0;
    if (IsBlank(s[0])) {
        while (i < n && IsBlank(s[i])) ++i;
        if (i == n) {
            out.Add(ProblemKind::EmptyLine, true, u"raden innehåller bara blanktecken");
            return false;
        }
        out.Add(ProblemKind::LeadingBlank, true, u"blanktecken före nivånumret");
    }

    const std::size_t levelStart = i;
    while (i < n && IsDigit(s[i])) ++i;
    const View digits = s.substr(levelStart, i - levelStart);
    if (digits.empty()) {
        out.Add(ProblemKind::BadLevel, false, u"raden börjar inte med ett nivånummer");
        return false;
    }
    if (digits.size() > 2) {
        out.Add(ProblemKind::BadLevel, false, u"nivånumret ", digits, u" är större än 99");
        return false;
    }
    if (digits.size() == 2 && digits[0] == u'0')
        out.Add(ProblemKind::BadLevel, false, u"nivånumret ", digits, u" har en inledande nolla");
    line.level = 0;
    for (char16_t c : digits) line.level = line.level * 10 + (c - u'0');

    if (i == n || s[i] != u' ') {
        out.Add(ProblemKind::BadDelimiter, false,
                i == n ? View(u"taggen saknas") : View(u"ett blanktecken ska skilja nivånumret från taggen"));
        return false;
    }
    ++i;
    if (i < n && IsBlank(s[i])) {
        out.Add(ProblemKind::BadDelimiter, false, u"mer än ett blanktecken efter nivånumret");
        while (i < n && IsBlank(s[i])) ++i;
    }

    line.xref = {};
    if (i < n && s[i] == u'@') {
        const std::size_t close = s.find(u'@', i + 1);
        if (close == View::npos) {
            out.Add(ProblemKind::BadXref, false, u"pekar-id:t ", s.substr(i), u" saknar avslutande @");
            return false;
        }
        line.xref = s.substr(i, close + 1 - i);
        if (line.xref.size() == 2 || line.xref[1] == u'#')
            out.Add(ProblemKind::BadXref, false, u"pekar-id:t ", line.xref, u" är ogiltigt");
        else if (line.xref.size() > kMaxXrefLength)
            out.Add(ProblemKind::BadXref, false, u"pekar-id:t ", line.xref, u" är längre än 20 tecken");
        i = close + 1;
        if (i == n) {
            out.Add(ProblemKind::BadTag, false, u"taggen saknas efter pekar-id:t");
            return false;
        }
        if (s[i] != u' ') {
            out.Add(ProblemKind::BadDelimiter, false, u"ett blanktecken ska skilja pekar-id:t från taggen");
            return false;
        }
        ++i;
        if (i < n && IsBlank(s[i])) {
            out.Add(ProblemKind::BadDelimiter, false, u"mer än ett blanktecken efter pekar-id:t");
            while (i < n && IsBlank(s[i])) ++i;
        }
    }

    const std::size_t tagStart = i;
    while (i < n && s[i] != u' ') ++i;
    line.tag = s.substr(tagStart, i - tagStart);
    if (line.tag.empty()) {
        out.Add(ProblemKind::BadTag, false, u"taggen saknas");
        return false;
    }
    for (char16_t c : line.tag) {
        if (!IsTagChar(c)) {
            out.Add(ProblemKind::BadTag, false, u"taggen ", line.tag, u" innehåller andra tecken än A-Z, 0-9 och _");
            return false;
        }
    }
    if (line.tag.size() > kMaxTagLength)
        out.Add(ProblemKind::BadTag, false, u"taggen ", line.tag, u" är längre än 31 tecken");
    line.value = i < n ? s.substr(i + 1) : View();
    return true;
}

}  // namespace kvistra::gedcom
