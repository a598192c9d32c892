#include "StrictDate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "DateTest.h"
#include "GedcomDate.h"
#include "Text.h"

namespace kvistra {

// === Rule place: strict dates =============================================
// Strict mode's date rules: a DATE value into the GEDCOM date grammar, or a
// date phrase that keeps the text (StrictDateValue, ConvertedDate).

namespace {

using View = std::u16string_view;
using namespace std::string_view_literals;

constexpr std::array<View, 12> kEnglishMonths = {u"january",   u"february", u"march",    u"april",
                                                 u"may",       u"june",     u"july",     u"august",
                                                 u"september", u"october",  u"november", u"december"};

// Words that qualify a date, in lower case (a trailing "." is dropped before
// the comparison).
enum class Qualifier { None, About, Before, After, Between, From, To };
struct QualifierWord {
    View word;
    Qualifier q;
};
constexpr QualifierWord kQualifiers[] = {
    {u"ca", Qualifier::About},       {u"c:a", Qualifier::About},       {u"cirka", Qualifier::About},
    {u"circa", Qualifier::About},    {u"omkr", Qualifier::About},      {u"omkring", Qualifier::About},
    {u"ungefär", Qualifier::About},  {u"about", Qualifier::About},     {u"abt", Qualifier::About},
    {u"före", Qualifier::Before},    {u"before", Qualifier::Before},   {u"bef", Qualifier::Before},
    {u"efter", Qualifier::After},    {u"after", Qualifier::After},     {u"aft", Qualifier::After},
    {u"mellan", Qualifier::Between}, {u"between", Qualifier::Between}, {u"bet", Qualifier::Between},
    {u"från", Qualifier::From},      {u"from", Qualifier::From},       {u"till", Qualifier::To},
    {u"to", Qualifier::To},
};
// The word between the two dates of a range.
constexpr View kAnd[] = {u"och", u"and", u"-"};
constexpr View kTo[] = {u"till", u"to", u"-"};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c <= 32 || c == 0xA0; }

char16_t Lower(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (c == u'Ä') return u'ä';
    if (c == u'Å') return u'å';
    if (c == u'Ö') return u'ö';
    return c;
}

// The word, in any letter case, is the beginning of a name in small letters.
bool BeginsInAnyCase(View name, View word) {
    if (word.size() > name.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(word[i]) != name[i]) return false;
    return true;
}

// A word without the dots at its end.
View WithoutDots(View word) {
    while (!word.empty() && word.back() == u'.') word.remove_suffix(1);
    return word;
}

// The word (without its dots) in any letter case is the word in small letters.
bool IsWord(View word, View lower) { return word.size() == lower.size() && BeginsInAnyCase(lower, word); }

std::vector<View> Words(View s) {
    std::vector<View> words;
    words.reserve(8);  // a date's words, in one piece of memory
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        const std::size_t b = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        if (i > b) words.push_back(s.substr(b, i - b));
    }
    return words;
}

bool AllDigits(View s, std::size_t minLen, std::size_t maxLen) {
    if (s.size() < minLen || s.size() > maxLen) return false;
    for (char16_t c : s)
        if (!IsDigit(c)) return false;
    return true;
}

int ToInt(View s) {
    int v = 0;
    for (char16_t c : s) v = v * 10 + (c - u'0');
    return v;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool ValidDay(int year, int month, int day) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    return day <= kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

// A day or a year (1 to 9999, read from at most four digits).
void AppendInt(std::u16string& out, int v) {
    char16_t digits[12];
    std::size_t n = 0;
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do digits[n++] = static_cast<char16_t>(u'0' + u % 10);
    while ((u /= 10) != 0);
    if (v < 0) out.push_back(u'-');
    while (n > 0) out.push_back(digits[--n]);
}

// A year as a date writes it: "1850", the dual year "1708/09" (the year in
// which the year began, and the last two digits of the next), "560 B.C.".
struct Year {
    int value = 0;
    int dual = -1;  // the next year's last two digits, or -1
    bool bc = false;
};

// "12 JUN 1850", "JUN 1850", "1850", "1708/09", "560 B.C.".
std::u16string Gedcom(int day, int month, Year year) {
    std::u16string out;
    if (day > 0) {
        AppendInt(out, day);
        out.push_back(u' ');
    }
    if (month > 0) out.append(kGregorianMonths[static_cast<std::size_t>(month - 1)]).push_back(u' ');
    AppendInt(out, year.value);
    if (year.dual >= 0) {
        out.push_back(u'/');
        out.push_back(static_cast<char16_t>(u'0' + year.dual / 10));
        out.push_back(static_cast<char16_t>(u'0' + year.dual % 10));
    }
    if (year.bc) out.append(u" B.C.");
    return out;
}

// The word without the dots in it, in small letters, is one of the names.
bool IsAnyOf(View word, std::span<const View> names) {
    char16_t plain[8];
    std::size_t n = 0;
    for (const char16_t c : word) {
        if (c == u'.') continue;
        if (n == std::size(plain)) return false;
        plain[n++] = Lower(c);
    }
    for (const View name : names)
        if (View(plain, n) == name) return true;
    return false;
}

// Words that put a year before Christ: "BC", "B.C.", "BCE", "f.Kr.", and the
// parts of "f. Kr." and "före Kristus".
constexpr View kBeforeChrist[] = {u"bc", u"bce", u"fkr", u"kr", u"kristus", u"christ"};
bool IsBeforeChrist(View word) { return IsAnyOf(word, kBeforeChrist); }

// The month codes of the Hebrew and the French republican calendar, with
// their calendar escape.
struct CalendarMonths {
    View escape;
    const std::array<View, 13>& codes;
    int lastMonthDays;  // the days of the thirteenth month
};
constexpr CalendarMonths kCalendars[] = {{kHebrewEscape, kHebrewMonths, 30}, {kFrenchEscape, kFrenchMonths, 6}};

// The word in any letter case is the code written in capitals.
bool IsCode(View word, View code) {
    if (word.size() != code.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (word[i] != code[i] && word[i] != code[i] + 32) return false;
    return true;
}

// The calendar whose month code the word is (any letter case), or null.
const CalendarMonths* CalendarOf(View word, int& month) {
    if (word.size() < 3 || word.size() > 4) return nullptr;
    for (const CalendarMonths& c : kCalendars)
        for (std::size_t m = 0; m < c.codes.size(); ++m)
            if (IsCode(word, c.codes[m])) {
                month = static_cast<int>(m) + 1;
                return &c;
            }
    return nullptr;
}

using WordSpan = std::span<const View>;

class Reader {
public:
    // v551: the file's version writes "B.C." after a year alone; 5.5 has none.
    Reader(const DateTest& dates, bool v551) : dates_(dates), v551_(v551) {}

    // The month a word names (its dot dropped): English or the locale's.
    int Month(View word) const {
        while (!word.empty() && word.back() == u'.') word.remove_suffix(1);
        if (word.size() < 3) return 0;
        // The English names begin with one of the letters a, d, f, j, m, n, o
        // and s (a year does not).
        constexpr std::uint32_t kFirstLetters = 1u << ('a' - 'a') | 1u << ('d' - 'a') | 1u << ('f' - 'a') |
                                                1u << ('j' - 'a') | 1u << ('m' - 'a') | 1u << ('n' - 'a') |
                                                1u << ('o' - 'a') | 1u << ('s' - 'a');
        if (const char16_t first = Lower(word[0]);
            first >= u'a' && first <= u'z' && (kFirstLetters >> (first - u'a') & 1)) {
            for (std::size_t m = 0; m < kEnglishMonths.size(); ++m)
                if (BeginsInAnyCase(kEnglishMonths[m], word)) return static_cast<int>(m) + 1;
            if (word.size() == 4 && BeginsInAnyCase(u"sept"sv, word)) return 9;
        }
        return dates_.MonthOf(word);
    }

    // A year of one to four digits, or a dual year ("1708/9", "1708/09",
    // "1699/1700") whose second part is the next year: never a month.
    static bool YearOf(View w, Year& year) {
        const std::size_t slash = w.find(u'/');
        const View first = w.substr(0, slash);
        if (!AllDigits(first, 1, 4)) return false;
        year = Year{ToInt(first)};
        if (year.value <= 0) return false;
        if (slash == View::npos) return true;
        const View second = w.substr(slash + 1);
        if (year.value < 100 || !AllDigits(second, 1, 4) || second.size() == 3) return false;
        const int next = year.value + 1;
        const int modulus = second.size() == 1 ? 10 : second.size() == 2 ? 100 : 10000;
        if (ToInt(second) != next % modulus) return false;
        year.dual = next % 100;
        return true;
    }

    static bool Day(View w, int& day) {
        if (!w.empty() && w.back() == u'.') w.remove_suffix(1);
        if (!AllDigits(w, 1, 2)) return false;
        day = ToInt(w);
        return day > 0;
    }

    // One word of digits and separators: ISO "1836-09-09", "1836-09",
    // "12.01.1807" (a dotted date is always day first), "12/1/1807" and
    // "12-1-1807" in the locale's order. A year and one number after a "/"
    // is a dual year or nothing ("1708/9" is no September).
    bool Numeric(View w, std::u16string& out) const {
        char16_t sep = 0;
        std::array<View, 3> parts;
        std::size_t n = 0, b = 0;
        for (std::size_t i = 0; i <= w.size(); ++i) {
            if (i < w.size() && IsDigit(w[i])) continue;
            if (i < w.size()) {
                if (w[i] != u'.' && w[i] != u'/' && w[i] != u'-') return false;
                if (sep != 0 && w[i] != sep) return false;
                sep = w[i];
            }
            if (n == parts.size() || i == b) return false;
            parts[n++] = w.substr(b, i - b);
            b = i + 1;
        }
        if (sep == 0 || n < 2) return false;
        int d = 0, m = 0, y = 0;
        if (parts[0].size() >= 3) {  // year first
            // A year and one number is ISO's year and month of two digits
            // ("1836-09"); "1703-4" may as well be two years.
            if (!AllDigits(parts[0], 3, 4) || parts[1].size() > 2 || (n == 2 && (sep == u'/' || parts[1].size() != 2)))
                return false;
            y = ToInt(parts[0]), m = ToInt(parts[1]);
            if (n == 3) {
                if (parts[2].size() > 2) return false;
                d = ToInt(parts[2]);
            }
        } else {
            const View year = parts[n - 1];
            if (!AllDigits(year, 3, 4)) return false;
            y = ToInt(year);
            if (n == 2) {
                m = ToInt(parts[0]);
            } else {
                if (parts[1].size() > 2) return false;
                const bool monthFirst = sep != u'.' && dates_.MonthFirst();
                d = ToInt(monthFirst ? parts[1] : parts[0]);
                m = ToInt(monthFirst ? parts[0] : parts[1]);
            }
        }
        if (y <= 0 || m < 1 || m > 12) return false;
        if (n == 3 && !ValidDay(y, m, d)) return false;
        out = Gedcom(n == 3 ? d : 0, m, Year{y});
        return true;
    }

    // A date of the Hebrew or French republican calendar by its month code:
    // "2 TVT 5758" -> "@#DHEBREW@ 2 TVT 5758" (the year as written).
    static bool CalendarDate(View day, View code, View year, std::u16string& out) {
        int month = 0, d = 0;
        const CalendarMonths* c = CalendarOf(code, month);
        if (c == nullptr || !AllDigits(year, 1, 4) || ToInt(year) <= 0) return false;
        if (!day.empty() && (!Day(day, d) || d > (month == 13 ? c->lastMonthDays : 30))) return false;
        out.assign(c->escape).push_back(u' ');
        if (d > 0) AppendInt(out, d), out.push_back(u' ');
        out.append(c->codes[static_cast<std::size_t>(month - 1)]).append(u" ").append(year);
        return true;
    }

    // A date in words[from, from + count): "12 juni 1850", "12. jan. 1850",
    // "juni 1850", "June 12, 1850", a numeric date, a year, a dual year, a
    // year before Christ ("560 BC", in 5.5.1 only), a Hebrew or French date.
    bool Date(WordSpan words, std::size_t from, std::size_t count, std::u16string& out) const {
        if (from + count > words.size()) return false;
        const View a = words[from];
        int d = 0, m = 0;
        Year y;
        switch (count) {
            case 1:
                if (YearOf(a, y)) {
                    out = Gedcom(0, 0, y);
                    return true;
                }
                return Numeric(a, out);
            case 2:
                if (IsBeforeChrist(words[from + 1])) {
                    // 5.5.1 writes "B.C." after a year alone; 5.5 not at all.
                    if (!v551_ || !AllDigits(a, 1, 4) || !YearOf(a, y)) return false;
                    y.bc = true;
                    out = Gedcom(0, 0, y);
                    return true;
                }
                if (CalendarDate({}, a, words[from + 1], out)) return true;
                if ((m = Month(a)) == 0 || !YearOf(words[from + 1], y)) return false;
                out = Gedcom(0, m, y);
                return true;
            case 3: {
                const View b = words[from + 1], c = words[from + 2];
                if (CalendarDate(a, b, c, out)) return true;
                if (Day(a, d) && (m = Month(b)) != 0 && YearOf(c, y)) {
                } else if ((m = Month(a)) != 0 && !b.empty() && b.back() == u',' && Day(b.substr(0, b.size() - 1), d) &&
                           YearOf(c, y)) {
                } else {
                    return false;
                }
                if (!ValidDay(y.value, m, d)) return false;
                out = Gedcom(d, m, y);
                return true;
            }
            default: return false;
        }
    }

    // A date that takes exactly words[from, end).
    bool WholeDate(WordSpan words, std::size_t from, std::size_t end, std::u16string& out) const {
        return end > from && Date(words, from, end - from, out);
    }

    static Qualifier QualifierOf(View word) {
        const View w = WithoutDots(word);
        for (const QualifierWord& q : kQualifiers)
            if (IsWord(w, q.word)) return q.q;
        return Qualifier::None;
    }

    // The whole value as a qualified date, a range or a period.
    std::u16string Convert(View value) const {
        const std::vector<View> words = Words(value);
        return Convert(WordSpan(words));
    }
    std::u16string Convert(WordSpan words) const {
        if (words.empty()) return {};
        std::u16string date;
        const Qualifier q = QualifierOf(words[0]);
        if (q == Qualifier::None) return WholeDate(words, 0, words.size(), date) ? date : std::u16string();

        static constexpr View kKeyword[] = {u"", u"ABT ", u"BEF ", u"AFT ", u"BET ", u"FROM ", u"TO "};
        const View keyword = kKeyword[static_cast<int>(q)];
        if (q == Qualifier::Between || q == Qualifier::From) {
            // "mellan X och Y", "från X till Y" (or "från X" alone)
            const auto& joins = q == Qualifier::Between ? kAnd : kTo;
            for (std::size_t k = 2; k + 1 < words.size(); ++k) {
                bool isJoin = false;
                for (View j : joins) isJoin = isJoin || IsWord(WithoutDots(words[k]), j);
                std::u16string a, b;
                if (isJoin && WholeDate(words, 1, k, a) && WholeDate(words, k + 1, words.size(), b))
                    return std::u16string(keyword) + a + (q == Qualifier::Between ? u" AND " : u" TO ") + b;
            }
            if (q == Qualifier::Between) return {};
        }
        return WholeDate(words, 1, words.size(), date) ? std::u16string(keyword) + date : std::u16string();
    }

    // A qualified date or a range at the front of the text and a remark after
    // it that names no other date, qualifier or era ("efter 1841 enligt
    // bouppteckningen", "mellan 1855 och 1864 (ej kontrollerat)"): the
    // qualified date, or empty.
    std::u16string QualifiedFront(WordSpan words) const {
        // The longest qualified date or range has eight words ("BET 1 MAY
        // 1850 AND 3 JUN 1851"); the remark begins after the last word that
        // names a date.
        constexpr std::size_t kLongest = 8;
        if (words.size() < 3 || QualifierOf(words[0]) == Qualifier::None) return {};
        std::size_t remark = words.size();
        while (remark > 2 && !NamesADate(Bare(words[remark - 1]))) --remark;
        std::array<View, kLongest> front;
        for (std::size_t end = std::min(words.size() - 1, kLongest); end >= remark; --end) {
            std::copy_n(words.begin(), end, front.begin());
            // The date's last word may end a part of the sentence: "1850,".
            View& last = front[end - 1];
            while (!last.empty() && (last.back() == u',' || last.back() == u';' || last.back() == u':'))
                last.remove_suffix(1);
            if (std::u16string date = Convert(WordSpan(front.data(), end)); !date.empty()) return date;
        }
        return {};
    }

    // The word without the brackets and marks around it.
    static View Bare(View w) {
        while (!w.empty() && (w.front() == u'(' || w.front() == u'[')) w.remove_prefix(1);
        while (!w.empty() && (w.back() == u')' || w.back() == u']' || w.back() == u',' || w.back() == u';' ||
                              w.back() == u':' || (w.back() == u'.' && w.size() > 3 && IsDigit(w[w.size() - 2]))))
            w.remove_suffix(1);
        return w;
    }

    // A word that is part of a date or says what kind of date it is: a
    // number, a month, a qualifier, an era, a calendar escape or month code.
    bool NamesADate(View w) const {
        int month = 0;
        return !w.empty() && (IsDigit(w[0]) || w[0] == u'@' || Month(w) != 0 || QualifierOf(w) != Qualifier::None ||
                              IsBeforeChrist(w) || CalendarOf(w, month) != nullptr);
    }

    // The one date that can be read out of a text (three, two or one
    // words), or empty: also when the text holds a second date, or a word
    // that an interpreted date cannot hold (a qualifier, an era, another
    // calendar), which says the text means more than that one date.
    std::u16string ReadOut(std::vector<View> words) const {
        for (View& w : words) {
            w = Bare(w);
            int month = 0;
            if (!w.empty() && (w[0] == u'@' || QualifierOf(w) != Qualifier::None || IsBeforeChrist(w) ||
                               CalendarOf(w, month) != nullptr))
                return {};
        }
        std::u16string date, found;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // A date begins with a digit or a month's name.
            if (words[i].empty() || (!IsDigit(words[i][0]) && Month(words[i]) == 0)) continue;
            for (std::size_t count = 3; count >= 1; --count) {
                if (!Date(words, i, count, date)) continue;
                // A lone number is a year only with three or four digits.
                if (count == 1 && AllDigits(words[i], 1, 2)) continue;
                if (!found.empty()) return {};  // a second date
                found = std::move(date);
                i += count - 1;
                break;
            }
        }
        return found;
    }

private:
    const DateTest& dates_;
    const bool v551_;
};

View TrimView(View s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The value with its keywords and month names in capitals (the text of a
// phrase in parentheses as written), or empty when that is no GEDCOM date.
std::u16string InCapitals(View value, DateEra era) {
    // Most values have no small letter outside a phrase: nothing to copy then.
    int depth = 0;
    bool small = false;
    for (const char16_t c : value) {
        if (c == u'(') ++depth;
        else if (c == u')' && depth > 0) --depth;
        else if (depth == 0 && c >= u'a' && c <= u'z') {
            small = true;
            break;
        }
    }
    if (!small) return {};
    // A date that begins with a word begins with a keyword or a month of two
    // to four letters.
    if (const char16_t c = value[0]; (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
        const std::size_t word = std::min(value.find(u' '), value.size());
        if (word < 2 || word > 4) return {};
    }
    std::u16string out(value);
    depth = 0;
    bool changed = false;
    for (char16_t& c : out) {
        if (c == u'(') ++depth;
        else if (c == u')' && depth > 0) --depth;
        else if (depth == 0 && c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 32);
            changed = true;
        }
    }
    if (!changed || !IsGedcomDateValue(out, DateLetters::Capitals, era)) return {};
    return out;
}

constexpr View kPlaceholders[] = {u"-", u"--", u"?"};

}  // namespace

std::u16string ConvertedDate(View value, const DateTest& dates, bool v551) {
    return Reader(dates, v551).Convert(TrimView(value));
}

StrictDate StrictDateValue(View raw, const DateTest& dates, bool v551) {
    StrictDate r;
    const View value = TrimView(raw);
    if (value.empty()) {
        r.action = StrictDate::Action::Drop;
        return r;
    }
    for (View p : kPlaceholders)
        if (value == p) {
            r.action = StrictDate::Action::Drop;
            return r;
        }
    const DateEra era = EraOf(v551);
    std::u16string readOut;
    if (IsGedcomDateValue(value, DateLetters::Capitals, era)) {
        r.value = OneBlankBetweenWords(value);
        if (r.value.empty()) {
            if (value.size() <= kMaxDateValue) return r;  // Keep
            r.value.assign(value);
        }
    } else if (std::u16string capitals = InCapitals(value, era); !capitals.empty()) {
        r.value = OneBlankBetweenWords(capitals);
        if (r.value.empty()) r.value = std::move(capitals);
    } else {
        // The value's words, read once for every reading. A question mark is
        // a doubt that no reading may take away: the text stays a phrase.
        const Reader reader(dates, v551);
        std::vector<View> words = Words(value);
        const bool doubt = value.find(u'?') != View::npos;
        if (std::u16string converted = reader.Convert(words); !converted.empty()) {
            r.value = std::move(converted);
        } else if (std::u16string front = doubt ? std::u16string() : reader.QualifiedFront(words); !front.empty()) {
            // The qualifier or range stays the date; the whole text goes to a NOTE.
            r.value = std::move(front);
            r.note = true;
        } else {
            if (!doubt) readOut = reader.ReadOut(std::move(words));
            r.value.reserve(readOut.size() + value.size() + 7);
            if (!readOut.empty()) r.value.assign(u"INT ").append(readOut).append(u" (");
            else r.value.assign(u"(");
            r.value.append(value).push_back(u')');
        }
    }
    r.action = StrictDate::Action::Rewrite;
    if (r.value.size() > kMaxDateValue) {
        // The whole text goes to a NOTE; the DATE row keeps what fits.
        if (readOut.empty() && r.value.starts_with(u"INT "sv)) {
            const std::size_t open = r.value.find(u" (");
            if (open != std::u16string::npos) readOut = r.value.substr(4, open - 4);
        }
        if (readOut.empty()) r.value.assign(u"(se notering)");
        else r.value.assign(u"INT ").append(readOut).append(u" (se notering)");
        r.note = true;
    }
    return r;
}

std::u16string DateNoteText(View value) {
    const View text = TrimView(value);
    if (!text::BeginsWithLoneAt(text)) return std::u16string(text);
    std::u16string note;
    note.reserve(text.size() + 4);
    text::AppendAtsDoubled(note, text);
    return note;
}

}  // namespace kvistra
