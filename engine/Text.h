#pragma once
// The engine's text rules: positions count from 1, a search is exact and
// case-sensitive, a replacement finds its pattern ignoring letter case, and
// trimming removes characters of code 32 and below at both ends.

#include <cstddef>
#include <string>
#include <string_view>

namespace kvistra::text {

using View = std::u16string_view;

inline bool IsTrimmed(char16_t c) { return c <= 32; }

inline View Trim(View s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b])) ++b;
    while (e > b && IsTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}

inline bool Contains(View s, View pattern) { return s.find(pattern) != View::npos; }

// The n characters from position p (1-based); empty when p is beyond the end.
inline View Mid(View s, std::size_t p, std::size_t n = View::npos) {
    if (p < 1 || p > s.size()) return {};
    return s.substr(p - 1, n);
}

inline bool StartsWith(View s, View p) { return s.substr(0, p.size()) == p; }

// A pointer "@I1@": an @, at least one character that is not "#" (an escape
// such as "@#DJULIAN@" is no pointer), no further @, and a closing @.
inline bool IsPointer(View v) {
    if (v.size() < 3 || v.front() != u'@' || v.back() != u'@' || v[1] == u'#') return false;
    return v.substr(1, v.size() - 2).find(u'@') == View::npos;
}

// A value that a reader takes for a pointer or an escape although it is
// text: it begins with one "@" (not GEDCOM's "@@" of a text's "@") and is no
// pointer.
inline bool BeginsWithLoneAt(View value) {
    return !value.empty() && value[0] == u'@' && !(value.size() > 1 && value[1] == u'@') && !IsPointer(value);
}

// Appends a text as GEDCOM writes it in a value: each "@" as "@@".
inline void AppendAtsDoubled(std::u16string& out, View text) {
    for (const char16_t c : text) {
        if (c == u'@') out.push_back(u'@');
        out.push_back(c);
    }
}

// Replaces every occurrence of pattern (letter case ignored) by replacement,
// written as given. Returns true when anything was replaced.
bool ReplaceIgnoreCase(View s, View pattern, View replacement, std::u16string& out);

// Appends an integer in decimal.
void AppendInt(std::u16string& out, long long v);

}  // namespace kvistra::text
