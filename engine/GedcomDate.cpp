#include "GedcomDate.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kvistra {

namespace {

using View = std::u16string_view;
using namespace std::string_view_literals;

enum class Calendar { Gregorian, Julian, Hebrew, French, Other };

struct Escape {
    View text;
    Calendar calendar;
};
constexpr std::array<Escape, 6> kEscapes = {{{u"@#DGREGORIAN@", Calendar::Gregorian},
                                             {u"@#DJULIAN@", Calendar::Julian},
                                             {kHebrewEscape, Calendar::Hebrew},
                                             {kFrenchEscape, Calendar::French},
                                             {u"@#DROMAN@", Calendar::Other},
                                             {u"@#DUNKNOWN@", Calendar::Other}}};

// word equals a keyword written in capitals: exactly, or in any letter case.
bool Is(View word, View keyword, bool anyCase) {
    if (word.size() != keyword.size()) return false;
    if (!anyCase) return word == keyword;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char16_t k = keyword[i], c = word[i];
        if (c != k && !(k >= u'A' && k <= u'Z' && c == k + 32)) return false;
    }
    return true;
}

template <std::size_t N>
int IndexIn(const std::array<View, N>& table, View word, bool anyCase) {
    for (std::size_t i = 0; i < N; ++i)
        if (Is(word, table[i], anyCase)) return static_cast<int>(i) + 1;
    return 0;
}

bool AllDigits(View s, std::size_t minLen, std::size_t maxLen) {
    if (s.size() < minLen || s.size() > maxLen) return false;
    for (char16_t c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

int ToInt(View s) {
    int v = 0;
    for (char16_t c : s) v = v * 10 + (c - u'0');
    return v;
}

// The value split at blanks; a calendar escape with a blank in it
// ("@#DFRENCH R@") stays one token.
class Tokens {
public:
    explicit Tokens(View s) : text_(s) {
        std::size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && s[i] == u' ') ++i;
            if (i >= s.size()) break;
            std::size_t b = i;
            while (i < s.size() && s[i] != u' ') ++i;
            View tok = s.substr(b, i - b);
            if (tok.size() > 3 && tok[0] == u'@' && tok[1] == u'#' && (tok[2] | 32) == u'd' && tok.back() != u'@') {
                std::size_t close = s.find(u'@', b + 3);
                if (close == View::npos) {
                    ok_ = false;
                    return;
                }
                i = close + 1;
                tok = s.substr(b, i - b);
            }
            if (n_ == kMax) {
                ok_ = false;
                return;
            }
            at_[n_] = b;
            length_[n_++] = tok.size();
        }
    }
    bool ok() const { return ok_; }
    std::size_t size() const { return n_; }
    View operator[](std::size_t i) const { return i < n_ ? text_.substr(at_[i], length_[i]) : View{}; }

private:
    static constexpr std::size_t kMax = 16;
    View text_;
    // Where each token starts and its length; only the first n_ are set (a
    // date is a few tokens, and filling all of them cost more than reading it).
    std::size_t at_[kMax], length_[kMax];
    std::size_t n_ = 0;
    bool ok_ = true;
};

bool IsLeap(int year, Calendar cal) {
    if (cal == Calendar::Julian) return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int month, int year, Calendar cal, bool bc) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) return (bc || IsLeap(year, cal)) ? 29 : 28;
    return kDays[month - 1];
}

class DateParser {
public:
    DateParser(const Tokens& t, bool anyCase, DateEra era) : t_(t), anyCase_(anyCase), era_(era) {}

    bool Value() {
        if (!t_.ok() || t_.size() == 0) return false;
        View first = t_[0];
        if (first.front() == u'(') return Phrase(0) == t_.size();
        if (Is(first, u"INT"sv)) {
            std::size_t p = Date(1);
            return p != 0 && Phrase(p) == t_.size();
        }
        if (Is(first, u"FROM"sv)) {
            std::size_t p = Date(1);
            if (p == 0) return false;
            if (p == t_.size()) return true;
            return Is(t_[p], u"TO"sv) && Date(p + 1) == t_.size();
        }
        if (Is(first, u"BET"sv)) {
            std::size_t p = Date(1);
            return p != 0 && Is(t_[p], u"AND"sv) && Date(p + 1) == t_.size();
        }
        if (Is(first, u"TO"sv) || Is(first, u"BEF"sv) || Is(first, u"AFT"sv) || Is(first, u"ABT"sv) ||
            Is(first, u"CAL"sv) || Is(first, u"EST"sv))
            return Date(1) == t_.size();
        return Date(0) == t_.size();
    }

private:
    bool Is(View word, View keyword) const { return kvistra::Is(word, keyword, anyCase_); }

    // A phrase in parentheses from token p to the end; returns the end or 0.
    std::size_t Phrase(std::size_t p) const {
        if (p >= t_.size() || t_[p].front() != u'(') return 0;
        return t_[t_.size() - 1].back() == u')' ? t_.size() : 0;
    }

    // A date from token p; returns the index after it, or 0.
    std::size_t Date(std::size_t p) const {
        Calendar cal = Calendar::Gregorian;
        if (p < t_.size() && Is(t_[p].substr(0, 3), u"@#D"sv)) {
            bool known = false;
            for (const Escape& e : kEscapes)
                if (Is(t_[p], e.text)) {
                    cal = e.calendar;
                    known = true;
                }
            if (!known) return 0;
            ++p;
        }
        // day month year | month year | year
        int day = 0, month = 0;
        bool hasDay = false;
        if (AllDigits(t_[p], 1, 2) && p + 2 <= t_.size() && Month(t_[p + 1], cal) != 0) {
            day = ToInt(t_[p]);
            hasDay = true;
            ++p;
        }
        if (p < t_.size()) month = Month(t_[p], cal);
        if (month != 0) ++p;
        int year = 0;
        bool bc = false;
        std::size_t q = Year(p, cal, year, bc);
        if (bc && (era_ == DateEra::Never || (era_ == DateEra::AfterYear && month != 0))) return 0;
        if (q == 0) return 0;
        if (hasDay) {
            if (day < 1) return 0;
            int limit = 30;
            if (cal == Calendar::Gregorian || cal == Calendar::Julian || cal == Calendar::Other)
                limit = DaysIn(month, year, cal, bc);
            else if (cal == Calendar::French && month == 13) limit = 6;
            if (day > limit) return 0;
        }
        return q;
    }

    int Month(View w, Calendar cal) const {
        switch (cal) {
            case Calendar::Hebrew: return IndexIn(kHebrewMonths, w, anyCase_);
            case Calendar::French: return IndexIn(kFrenchMonths, w, anyCase_);
            default: return IndexIn(kGregorianMonths, w, anyCase_);
        }
    }

    std::size_t Year(std::size_t p, Calendar cal, int& year, bool& bc) const {
        View y = t_[p];
        if (y.empty()) return 0;
        std::size_t slash = y.find(u'/');
        if (slash != View::npos) {
            if (cal != Calendar::Gregorian || !AllDigits(y.substr(slash + 1), 2, 2)) return 0;
            y = y.substr(0, slash);
        }
        if (!AllDigits(y, 1, 4)) return 0;
        year = ToInt(y);
        ++p;
        if (Is(t_[p], u"B.C."sv) && slash == View::npos) {
            bc = true;
            ++p;
        }
        return p;
    }

    const Tokens& t_;
    const bool anyCase_;
    const DateEra era_;
};

}  // namespace

bool IsGedcomDateValue(std::u16string_view value, DateLetters letters, DateEra era) {
    const bool anyCase = letters == DateLetters::AnyCase;
    std::size_t b = 0, e = value.size();
    while (b < e && value[b] <= 32) ++b;
    while (e > b && value[e - 1] <= 32) --e;
    if (b == e) return false;
    // Every value of the grammar begins with a digit, a capital, "@#D" or
    // "(", and ends with a digit, a capital, the "." of "B.C." or ")".
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto isCapital = [anyCase](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (anyCase && c >= u'a' && c <= u'z');
    };
    const char16_t first = value[b], last = value[e - 1];
    if (!isDigit(first) && !isCapital(first) && first != u'@' && first != u'(') return false;
    if (!isDigit(last) && !isCapital(last) && last != u'.' && last != u')') return false;
    // Before a phrase in parentheses a date holds only digits, letters,
    // blanks and the characters of "B.C.", dual years and calendar escapes.
    // A "." belongs to "B.C." alone.
    for (std::size_t i = b; i < e && value[i] != u'('; ++i) {
        const char16_t c = value[i];
        if (c == u'.') {
            const bool bc = (i >= b + 1 && (value[i - 1] | 32) == u'b' && i + 2 < e && (value[i + 1] | 32) == u'c' &&
                             value[i + 2] == u'.') ||
                            (i >= b + 3 && (value[i - 1] | 32) == u'c' && value[i - 2] == u'.' &&
                             (value[i - 3] | 32) == u'b');
            if (!bc) return false;
        } else if (!isDigit(c) && !(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z') && c != u' ' && c != u'/' &&
                   c != u'@' && c != u'#') {
            return false;
        }
    }
    if (isCapital(first)) {
        // A word first is a keyword or a month, of two to four letters.
        std::size_t word = b;
        while (word < e && value[word] != u' ') ++word;
        if (word - b < 2 || word - b > 4) return false;
    }
    Tokens tokens(value.substr(b, e - b));
    return DateParser(tokens, anyCase, era).Value();
}

DateEra EraOf(bool v551) { return v551 ? DateEra::AfterYear : DateEra::Never; }

std::u16string OneBlankBetweenWords(std::u16string_view value) {
    std::size_t b = 0, e = value.size();
    while (b < e && value[b] <= 32) ++b;
    while (e > b && value[e - 1] <= 32) --e;
    std::size_t phrase = b;
    bool run = false;
    for (; phrase < e && value[phrase] != u'('; ++phrase)
        run = run || (value[phrase] == u' ' && value[phrase - 1] == u' ');
    if (!run) return {};
    std::u16string out;
    out.reserve(e - b);
    for (std::size_t i = b; i < e; ++i)
        if (i >= phrase || value[i] != u' ' || value[i - 1] != u' ') out.push_back(value[i]);
    return out;
}

}  // namespace kvistra
