#include "Text.h"

#include <unicode/uchar.h>

namespace kvistra::text {

namespace {
inline char16_t Fold(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    return static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

std::size_t FindIgnoreCase(View s, View p, std::size_t from) {
    if (p.empty() || p.size() > s.size()) return View::npos;
    const char16_t first = Fold(p[0]);
    for (std::size_t i = from; i + p.size() <= s.size(); ++i) {
        if (Fold(s[i]) != first) continue;
        std::size_t k = 1;
        while (k < p.size() && Fold(s[i + k]) == Fold(p[k])) ++k;
        if (k == p.size()) return i;
    }
    return View::npos;
}
}  // namespace

bool ReplaceIgnoreCase(View s, View pattern, View replacement, std::u16string& out) {
    out.clear();
    std::size_t at = FindIgnoreCase(s, pattern, 0);
    if (at == View::npos) {
        out.assign(s);
        return false;
    }
    std::size_t from = 0;
    while (at != View::npos) {
        out.append(s.substr(from, at - from));
        out.append(replacement);
        from = at + pattern.size();
        at = FindIgnoreCase(s, pattern, from);
    }
    out.append(s.substr(from));
    return true;
}

void AppendInt(std::u16string& out, long long v) {
    char16_t buf[24];
    int n = 0;
    bool neg = v < 0;
    unsigned long long u = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        buf[n++] = static_cast<char16_t>(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (neg) out.push_back(u'-');
    while (n) out.push_back(buf[--n]);
}

}  // namespace kvistra::text
