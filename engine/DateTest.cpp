#include "DateTest.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace kvistra {

namespace {

using View = std::u16string_view;

std::u16string Lower(const icu::UnicodeString& s, const icu::Locale& loc) {
    icu::UnicodeString l(s);
    l.toLower(loc);
    std::u16string out(reinterpret_cast<const char16_t*>(l.getBuffer()), static_cast<std::size_t>(l.length()));
    while (!out.empty() && out.back() == u'.') out.pop_back();
    return out;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSpace(char16_t c) { return c <= 32 || c == 0xA0; }
bool IsLetter(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return u_isalpha(c);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool ValidDay(int year, int month, int day) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    int limit = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    return day <= limit;
}

// A year as written: two digits or fewer follow the 1930-2029 window; the
// result must lie in 100..9999.
int FullYear(int value, int digits) {
    if (digits <= 2) return value < 30 ? 2000 + value : 1900 + value;
    return value;
}
bool YearInRange(int y) { return y >= 100 && y <= 9999; }

struct Token {
    enum Kind { Number, Word } kind;
    int value = 0;   // Number: its value (capped), Word: the month 1..12 or 0
    int digits = 0;  // Number: count of digits
};

}  // namespace

std::string DateTest::UserLocale() {
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (v == nullptr || *v == '\0') continue;
        std::string name(v);
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX") return "en_US_POSIX";
        return name;
    }
    return "en_US_POSIX";
}

DateTest::DateTest(const std::string& locale) : locale_(locale.empty() ? UserLocale() : locale) {
    icu::Locale loc(locale_.c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(loc, status);
    if (U_SUCCESS(status)) {
        int32_t n = 0;
        const icu::UnicodeString* full = symbols.getMonths(n, icu::DateFormatSymbols::FORMAT,
                                                           icu::DateFormatSymbols::WIDE);
        for (int32_t i = 0; i < n && i < 12; ++i) fullNames_[static_cast<std::size_t>(i)] = Lower(full[i], loc);
        const icu::UnicodeString* abbr = symbols.getMonths(n, icu::DateFormatSymbols::FORMAT,
                                                           icu::DateFormatSymbols::ABBREVIATED);
        for (int32_t i = 0; i < n && i < 12; ++i) shortNames_[static_cast<std::size_t>(i)] = Lower(abbr[i], loc);
    }
    for (const auto* names : {&fullNames_, &shortNames_})
        for (std::size_t m = 0; m < names->size(); ++m) {
            const std::u16string& name = (*names)[m];
            if (!name.empty() && name[0] < 0x80) monthsByLetter_[name[0]] |= static_cast<std::uint16_t>(1u << m);
        }

    std::unique_ptr<icu::DateFormat> fmt(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, loc));
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(fmt.get())) {
        icu::UnicodeString pattern;
        simple->toPattern(pattern);
        int d = pattern.indexOf(u'd'), m = pattern.indexOf(u'M'), y = pattern.indexOf(u'y');
        if (d >= 0 && m >= 0 && y >= 0) {
            if (y < m && m < d) order_ = Order::YMD;
            else if (m < d && d < y) order_ = Order::MDY;
            else order_ = Order::DMY;
        }
        bool quoted = false;
        for (int32_t i = 0; i < pattern.length(); ++i) {
            char16_t c = pattern.charAt(i);
            if (c == u'\'') quoted = !quoted;
            else if (!quoted && !IsLetter(c) && c != u' ') {
                dateSep_ = c;
                break;
            }
        }
    }

    status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols numbers(loc, status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString dec = numbers.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
        icu::UnicodeString grp = numbers.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
        if (dec.length() == 1) decimal_ = dec.charAt(0);
        if (grp.length() == 1) grouping_ = grp.charAt(0);
    }
}

std::shared_ptr<const DateTest> DateTest::Shared(const std::string& locale) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const DateTest>, std::less<>> made;
    const std::string name = locale.empty() ? UserLocale() : locale;
    const std::scoped_lock hold(lock);
    std::shared_ptr<const DateTest>& test = made[name];
    if (!test) test = std::make_shared<const DateTest>(name);
    return test;
}

int DateTest::MonthOf(View word) const {
    char16_t buf[32];
    if (word.size() < 3 || word.size() > std::size(buf)) return 0;
    // No month begins with the word's first letter: nothing to compare.
    if (const char16_t c = word[0]; c < 0x80 && monthsByLetter_[c >= u'A' && c <= u'Z' ? c + 32 : c] == 0) return 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char16_t c = word[i];
        buf[i] = c < 0x80 ? static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + 32 : c)
                          : static_cast<char16_t>(u_tolower(c));
    }
    // Only the months whose names begin with the word's first letter, in
    // their order.
    const View w(buf, word.size());
    for (unsigned left = buf[0] < 0x80 ? monthsByLetter_[buf[0]] : 0xFFFu; left != 0; left &= left - 1) {
        const auto m = static_cast<std::size_t>(__builtin_ctz(left));
        if (w == shortNames_[m] || (!fullNames_[m].empty() && View(fullNames_[m]).substr(0, w.size()) == w))
            return static_cast<int>(m) + 1;
    }
    return 0;
}

DateTest::Parse DateTest::ParseDateString(View text) const {
    Token tokens[4];
    int count = 0;
    int time[3];
    int timeParts = 0;
    bool inTime = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        char16_t c = text[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        if (IsDigit(c)) {
            std::size_t b = i;
            long long v = 0;
            while (i < n && IsDigit(text[i])) {
                if (v < 100000) v = v * 10 + (text[i] - u'0');
                ++i;
            }
            int digits = static_cast<int>(i - b);
            if (i < n && text[i] == u':') {  // hh:mm[:ss]
                if (timeParts != 0 && !inTime) return Parse::Mismatch;
                inTime = true;
            }
            if (inTime) {
                if (timeParts == 3 || digits > 2) return Parse::Mismatch;
                time[timeParts++] = static_cast<int>(v);
                if (i < n && text[i] == u':') {
                    ++i;
                    if (i >= n || !IsDigit(text[i])) return Parse::Mismatch;
                } else {
                    inTime = false;
                    if (timeParts < 2) return Parse::Mismatch;
                }
                continue;
            }
            if (timeParts != 0 || count == 4) return Parse::Mismatch;  // nothing after the time
            tokens[count++] = {Token::Number, static_cast<int>(v), digits};
        } else if (IsLetter(c)) {
            std::size_t b = i;
            while (i < n && IsLetter(text[i])) ++i;
            int month = MonthOf(text.substr(b, i - b));
            if (month == 0 || timeParts != 0 || count == 4) return Parse::Mismatch;
            tokens[count++] = {Token::Word, month, 0};
        } else if (c == u'-' || c == u'/' || c == u'.' || c == u',') {
            // one separator between two parts of the date
            if (count == 0 || timeParts != 0) return Parse::Mismatch;
            ++i;
            while (i < n && IsSpace(text[i])) ++i;
            if (i >= n || !(IsDigit(text[i]) || IsLetter(text[i]))) {
                // a trailing '.' after a month abbreviation ends the text
                if (!(c == u'.' && tokens[count - 1].kind == Token::Word && i >= n)) return Parse::Mismatch;
            }
        } else {
            return Parse::Mismatch;
        }
    }
    if (timeParts != 0) {
        if (time[0] > 23 || time[1] > 59 || (timeParts == 3 && time[2] > 59)) return Parse::Mismatch;
        if (count == 0) return Parse::Ok;
    }
    if (count < 2 || count > 3) return Parse::Mismatch;

    int words = 0, wordAt = -1;
    for (int k = 0; k < count; ++k)
        if (tokens[k].kind == Token::Word) ++words, wordAt = k;
    if (words > 1) return Parse::Mismatch;

    auto year = [](const Token& t) { return FullYear(t.value, t.digits); };

    if (words == 1) {
        // A month name with a day and a year, or with a year (or a day) alone.
        const int month = tokens[wordAt].value;
        const Token* nums[2];
        int k = 0;
        for (int j = 0; j < count; ++j)
            if (j != wordAt) nums[k++] = &tokens[j];
        if (count == 2) {
            const Token& t = *nums[0];
            if (t.digits >= 3) return YearInRange(t.value) ? Parse::Ok : Parse::OutOfRange;
            return ValidDay(2000, month, t.value) ? Parse::Ok : Parse::OutOfRange;
        }
        // day month year, month day year, or year month day (a long first number)
        const Token& a = *nums[0];
        const Token& b = *nums[1];
        int d = a.value, y = year(b);
        if (wordAt == 1 && a.digits >= 3) d = b.value, y = year(a);
        if (!YearInRange(y) || !ValidDay(y, month, d)) return Parse::OutOfRange;
        return Parse::Ok;
    }

    // Numbers only.
    if (count == 2) {
        const Token& a = tokens[0];
        const Token& b = tokens[1];
        if (a.digits >= 3 && b.value >= 1 && b.value <= 12) return YearInRange(a.value) ? Parse::Ok : Parse::Mismatch;
        if (b.digits >= 3 && a.value >= 1 && a.value <= 12) return YearInRange(b.value) ? Parse::Ok : Parse::Mismatch;
        if (ValidDay(2000, b.value, a.value) || ValidDay(2000, a.value, b.value)) return Parse::Ok;
        return Parse::Mismatch;
    }
    const Token& a = tokens[0];
    const Token& b = tokens[1];
    const Token& c = tokens[2];
    auto valid = [&](Order o) {
        switch (o) {
            case Order::YMD: return YearInRange(year(a)) && ValidDay(year(a), b.value, c.value);
            case Order::MDY: return c.digits != 3 && YearInRange(year(c)) && ValidDay(year(c), a.value, b.value);
            default: return YearInRange(year(c)) && ValidDay(year(c), b.value, a.value);
        }
    };
    if (a.digits >= 3) return valid(Order::YMD) ? Parse::Ok : Parse::Mismatch;
    if (valid(order_) || valid(Order::DMY) || valid(Order::MDY) || (c.digits <= 2 && valid(Order::YMD)))
        return Parse::Ok;
    return Parse::Mismatch;
}

bool DateTest::IsShortDate(View text) const {
    int fields[3];
    int digits[3];
    int k = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsSpace(text[i])) ++i;
    while (k < 3) {
        std::size_t b = i;
        int v = 0;
        while (i < n && IsDigit(text[i]) && i - b < 4) v = v * 10 + (text[i++] - u'0');
        if (i == b) return false;
        fields[k] = v;
        digits[k] = static_cast<int>(i - b);
        ++k;
        if (k < 3) {
            if (i >= n || text[i] != dateSep_) return false;
            ++i;
        }
    }
    while (i < n && IsSpace(text[i])) ++i;
    if (i != n) return false;
    int y, m, d;
    switch (order_) {
        case Order::YMD: y = FullYear(fields[0], digits[0]), m = fields[1], d = fields[2]; break;
        case Order::MDY: m = fields[0], d = fields[1], y = FullYear(fields[2], digits[2]); break;
        default: d = fields[0], m = fields[1], y = FullYear(fields[2], digits[2]); break;
    }
    return YearInRange(y) && ValidDay(y, m, d);
}

bool DateTest::IsLocaleNumber(View text) const {
    char buf[64];
    std::size_t len = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsSpace(text[i])) ++i;
    auto put = [&](char c) {
        if (len + 1 >= sizeof buf) return false;
        buf[len++] = c;
        return true;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (!put(static_cast<char>(text[i]))) return false;
        ++i;
    }
    int mantissa = 0;
    while (i < n && (IsDigit(text[i]) || (text[i] == grouping_ && mantissa > 0 && i + 1 < n && IsDigit(text[i + 1])))) {
        if (text[i] != grouping_) {
            if (!put(static_cast<char>(text[i]))) return false;
            ++mantissa;
        }
        ++i;
    }
    if (i < n && text[i] == decimal_) {
        if (!put('.')) return false;
        ++i;
        while (i < n && IsDigit(text[i])) {
            if (!put(static_cast<char>(text[i++]))) return false;
            ++mantissa;
        }
    }
    if (mantissa == 0) return false;
    bool exponent = false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) ++j;
        if (j < n && IsDigit(text[j])) {
            exponent = true;
            if (!put('e')) return false;
            for (std::size_t k = i + 1; k < j; ++k)
                if (!put(static_cast<char>(text[k]))) return false;
            i = j;
            while (i < n && IsDigit(text[i]))
                if (!put(static_cast<char>(text[i++]))) return false;
        }
    }
    while (i < n && IsSpace(text[i])) ++i;
    if (i != n) return false;
    // Without an exponent the number is within the range of a double as long
    // as it has fewer digits than a double's largest value.
    if (!exponent && mantissa < 300) return true;
    buf[len] = '\0';
    return std::isfinite(std::strtod(buf, nullptr));
}

bool DateTest::IsWholeNumber(View s) {
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
    bool hex = false;
    if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size()) return false;
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        int d;
        if (IsDigit(c)) d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else return false;
        v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
        if (v > 0xFFFFFFFFULL) return false;
    }
    if (hex) return true;  // hexadecimal: any 32-bit pattern
    return neg ? v <= 2147483648ULL : v <= 2147483647ULL;
}

bool DateTest::CanAppear(char16_t c) const {
    if (c <= 32 || IsDigit(c) || IsLetter(c) || c == decimal_ || c == grouping_ || c == dateSep_) return true;
    switch (c) {
        case u'-':
        case u'/':
        case u'.':
        case u',':
        case u':':
        case u'+':
        case u'$':
        case u'\'':
        case 0xA0:
        case 0x202F:
        case 0x2019: return true;
        default:
            // other separators a locale may use for dates or numbers
            return c >= 0x80 && !u_isalpha(c) && (u_isspace(c) || u_ispunct(c));
    }
}

bool DateTest::IsDate(View text) const {
    switch (ParseDateString(text)) {
        case Parse::Ok: return true;
        case Parse::OutOfRange: return false;
        case Parse::Mismatch: break;
    }
    return IsShortDate(text) || IsLocaleNumber(text);
}

}  // namespace kvistra
