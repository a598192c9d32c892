// Strict dates over generated values: qualifiers and ranges in Swedish,
// English and GEDCOM, dual years, years before Christ, Hebrew and French
// republican months, calendar escapes, numeric dates, remarks, question marks,
// mixed letter case and runs of blanks, in both versions. Whatever the value,
// strict mode writes a date of the version's grammar that it keeps when run
// again, never writes a year, month or day that the value does not hold, and
// keeps every word of the value: in the date, in its phrase or in its NOTE.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "DateTest.h"
#include "GedcomDate.h"
#include "StrictDate.h"
#include "TestText.h"

namespace kvistra {
namespace {

using View = std::u16string_view;

using test::Utf8;

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

std::u16string Lowered(View s) {
    std::u16string out(s);
    for (char16_t& c : out) c = Lower(c);
    return out;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::vector<View> SplitWords(View s) {
    std::vector<View> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == u' ') ++i;
        const std::size_t b = i;
        while (i < s.size() && s[i] != u' ') ++i;
        if (i > b) words.push_back(s.substr(b, i - b));
    }
    return words;
}

// The numbers written in a text ("12.10.1850" holds 12, 10 and 1850).
std::vector<int> Numbers(View s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.size();) {
        if (!IsDigit(s[i])) {
            ++i;
            continue;
        }
        int v = 0;
        while (i < s.size() && IsDigit(s[i])) v = v * 10 + (s[i++] - u'0');
        out.push_back(v);
    }
    return out;
}

bool Holds(const std::vector<int>& numbers, int n) {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// --- The generator ---------------------------------------------------------------

struct Generator {
    std::mt19937 random{22};

    template <std::size_t N>
    View Pick(const View (&list)[N]) {
        return list[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
    }
    int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool Chance(int percent) { return Number(1, 100) <= percent; }

    static std::u16string Text(int v, int width = 0) {
        std::u16string s;
        for (const char c : std::to_string(v)) s.push_back(static_cast<char16_t>(c));
        while (static_cast<int>(s.size()) < width) s.insert(s.begin(), u'0');
        return s;
    }

    std::u16string Date() {
        static constexpr View kMonths[] = {u"jan", u"februari",  u"mars", u"april",    u"maj", u"juni", u"juli",
                                           u"Aug", u"september", u"okt",  u"november", u"DEC", u"May",  u"October"};
        static constexpr View kBc[] = {u" BC", u" B.C.", u" f.Kr.", u" bc"};
        static constexpr View kHebrew[] = {u"TSH", u"TVT", u"ADR", u"ELL"};
        static constexpr View kFrench[] = {u"VEND", u"NIVO", u"COMP", u"THER"};
        const int year = Number(1500, 1950), day = Number(1, 31);
        switch (Number(0, 10)) {
            case 0: return Text(year);
            case 1: return Text(day) + u" " + std::u16string(Pick(kMonths)) + u" " + Text(year);
            case 2: return std::u16string(Pick(kMonths)) + u" " + Text(year);
            case 3: return Text(year) + u"/" + Text((year + 1) % (Chance(70) ? 10 : 100), Chance(50) ? 2 : 1);
            case 4: return Text(year) + u"/" + Text(Number(0, 9));  // rarely the next year
            case 5: return Text(Number(1, 999)) + std::u16string(Pick(kBc));
            case 6: return Text(year) + u"-" + Text(Number(1, 12), 2) + u"-" + Text(day, 2);
            case 7: return Text(day) + u"." + Text(Number(1, 12)) + u"." + Text(year);
            case 8: return Text(Number(1, 30)) + u" " + std::u16string(Pick(kHebrew)) + u" " + Text(Number(5000, 5800));
            case 9: return Text(Number(1, 30)) + u" " + std::u16string(Pick(kFrench)) + u" " + Text(Number(1, 14), 4);
            default: return u"@#DJULIAN@ " + Text(day) + u" MAR " + Text(Number(1, 1700)) + (Chance(50) ? u" BC" : u"");
        }
    }

    std::u16string Value() {
        static constexpr View kSingle[] = {u"",     u"",      u"ca ",  u"omkring ", u"efter ", u"före ",
                                           u"ABT ", u"abt. ", u"Bef ", u"about ",   u"döpt ",  u"troligen "};
        static constexpr View kRange[][2] = {
            {u"mellan ", u" och "}, {u"BET ", u" AND "}, {u"från ", u" till "}, {u"bet ", u" and "}};
        static constexpr View kTail[] = {u"",  u"",          u"",          u" (ej kontrollerat)", u" enligt prästen",
                                         u"?", u" och 1900", u", död 1920"};
        std::u16string v;
        if (Chance(20)) {
            const auto& r = kRange[Number(0, 3)];
            v = std::u16string(r[0]) + Date() + std::u16string(r[1]) + Date();
        } else {
            v = std::u16string(Pick(kSingle)) + Date();
        }
        v += Pick(kTail);
        if (Chance(20))
            for (char16_t& c : v)
                c = Chance(50) ? Lower(c) : (c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
        if (Chance(20))
            if (const std::size_t b = v.find(u' '); b != std::u16string::npos)
                v.insert(b, std::u16string(Number(1, 3), u' '));
        return v;
    }
};

// --- What a written date may hold --------------------------------------------------

// The GEDCOM word that a word of the source becomes in a converted date.
const std::map<std::u16string, std::vector<View>>& Becomes() {
    static const std::map<std::u16string, std::vector<View>> kBecomes = {
        {u"ca", {u"ABT"}},   {u"omkring", {u"ABT"}}, {u"abt", {u"ABT"}},    {u"about", {u"ABT"}}, {u"efter", {u"AFT"}},
        {u"före", {u"BEF"}}, {u"bef", {u"BEF"}},     {u"mellan", {u"BET"}}, {u"bet", {u"BET"}},   {u"från", {u"FROM"}},
        {u"och", {u"AND"}},  {u"and", {u"AND"}},     {u"till", {u"TO"}},    {u"bc", {u"B.C."}},   {u"fkr", {u"B.C."}},
        {u"jan", {u"JAN"}},  {u"feb", {u"FEB"}},     {u"mar", {u"MAR"}},    {u"apr", {u"APR"}},   {u"maj", {u"MAY"}},
        {u"may", {u"MAY"}},  {u"jun", {u"JUN"}},     {u"jul", {u"JUL"}},    {u"aug", {u"AUG"}},   {u"sep", {u"SEP"}},
        {u"okt", {u"OCT"}},  {u"oct", {u"OCT"}},     {u"nov", {u"NOV"}},    {u"dec", {u"DEC"}},
    };
    return kBecomes;
}

// The key of a source word in Becomes(): small letters without dots, a
// month's name by its first three letters.
std::u16string Key(View word) {
    std::u16string k;
    for (const char16_t c : word)
        if (c != u'.') k.push_back(Lower(c));
    if (k.size() > 3 && !Becomes().contains(k)) k.resize(3);
    return k;
}

// The GEDCOM month code, when the source writes that month as a number
// ("1836-09-09", "12.10.1850").
constexpr View kMonthCodes[] = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
bool MonthAsNumber(View code, const std::vector<int>& numbers) {
    for (int m = 0; m < 12; ++m)
        if (kMonthCodes[m] == code) return Holds(numbers, m + 1);
    return false;
}

// Checks one value in one version.
void CheckValue(const DateTest& dates, View source, bool v551) {
    const std::string where = "\"" + Utf8(source) + (v551 ? "\" (5.5.1)" : "\" (5.5)");
    const StrictDate d = StrictDateValue(source, dates, v551);
    ASSERT_NE(static_cast<int>(d.action), static_cast<int>(StrictDate::Action::Drop)) << where;
    const std::u16string written = d.action == StrictDate::Action::Keep ? std::u16string(source) : d.value;
    ASSERT_LE(written.size(), kMaxDateValue) << where;
    ASSERT_TRUE(IsGedcomDateValue(written, DateLetters::Capitals, EraOf(v551))) << Utf8(written) << " of " << where;
    ASSERT_TRUE(OneBlankBetweenWords(written).empty()) << Utf8(written) << " of " << where;
    ASSERT_EQ(static_cast<int>(StrictDateValue(written, dates, v551).action),
              static_cast<int>(StrictDate::Action::Keep))
        << Utf8(written) << " of " << where;

    // The date before its phrase, and the phrase.
    const std::size_t open = written.find(u'(');
    const View date = View(written).substr(0, open == std::u16string::npos ? written.size() : open);
    if (open != std::u16string::npos && !d.note) {
        // a phrase holds the whole value as it was written
        const View phrase = View(written).substr(open + 1, written.size() - open - 2);
        ASSERT_EQ(Utf8(phrase), Utf8(source.substr(0, source.find_last_not_of(u' ') + 1))) << where;
    }

    // Every year, month and day of the date is in the source.
    const std::vector<int> numbers = Numbers(source);
    std::vector<std::u16string> keys;  // the source's words as Becomes() names them
    for (const View word : SplitWords(source)) keys.push_back(Key(word));
    const auto fromSource = [&](View gedcomWord) {
        for (const std::u16string& k : keys)
            if (const auto it = Becomes().find(k); it != Becomes().end())
                for (const View t : it->second)
                    if (t == gedcomWord) return true;
        return false;
    };
    for (const View word : SplitWords(date)) {
        if (IsDigit(word[0])) {
            const std::vector<int> parts = Numbers(word);
            EXPECT_TRUE(Holds(numbers, parts[0])) << Utf8(word) << " of " << Utf8(written) << " is not in " << where;
            // a dual year that the source does not write as GEDCOM does
            if (word.find(u'/') != View::npos && source.find(word) == View::npos)
                EXPECT_TRUE(parts[1] == (parts[0] + 1) % 100 &&
                            source.find(Generator::Text(parts[0]) + u"/") != View::npos)
                    << Utf8(word) << " of " << Utf8(written) << " is no dual year of " << where;
            continue;
        }
        // A keyword or month the source names; a calendar's escape, or its
        // month code as the source writes it; the INT of an interpreted date.
        const bool found = fromSource(word) || MonthAsNumber(word, numbers) || word.starts_with(u"@#D") ||
                           word == u"R@" || word == u"INT" || Lowered(source).find(Lowered(word)) != View::npos;
        EXPECT_TRUE(found) << Utf8(word) << " of " << Utf8(written) << " is not in " << where;
    }

    // Every word of the source is in the date, its phrase or its NOTE.
    if (d.note || open != std::u16string::npos) return;  // the whole text is kept
    const std::vector<int> dateNumbers = Numbers(date);
    for (const View word : SplitWords(source)) {
        bool kept = false;
        if (IsDigit(word[0])) {
            const std::vector<int> parts = Numbers(word);
            // a dual year's second part becomes the next year's last two digits
            const bool dual = word.find(u'/') != View::npos && parts.size() == 2 &&
                              date.find(Generator::Text(parts[0]) + u"/") != View::npos;
            kept = true;
            for (const int n : dual ? std::vector<int>{parts[0]} : parts)  // a month's number becomes its code
                kept = kept &&
                       (Holds(dateNumbers, n) || (n >= 1 && n <= 12 && date.find(kMonthCodes[n - 1]) != View::npos));
        } else if (const auto it = Becomes().find(Key(word)); it != Becomes().end()) {
            for (const View t : it->second) kept = kept || date.find(t) != View::npos;
        } else {
            kept = Lowered(date).find(Lowered(word)) != std::u16string::npos;  // a word written as it was
        }
        EXPECT_TRUE(kept) << "\"" << Utf8(word) << "\" of " << where << " is lost in " << Utf8(written);
    }
}

TEST(StrictDateProperty, GeneratedValuesKeepTheirMeaningAndEveryWord) {
    static const DateTest dates("sv_SE");
    Generator generate;
    for (int i = 0; i < 4000 && !::testing::Test::HasFailure(); ++i) {
        const std::u16string value = generate.Value();
        for (const bool v551 : {true, false}) CheckValue(dates, value, v551);
    }
}

}  // namespace
}  // namespace kvistra
