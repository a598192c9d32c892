// The date test (a locale-aware date-string parser, the short-date format and
// the locale's numbers) and the date rule built on it.
#include <gtest/gtest.h>

#include "EngineHelpers.h"

namespace kvistra {
namespace {

using test::Utf8;
using P = DateTest::Parse;

struct ParseCase {
    const char* locale;
    const char16_t* text;
    P stage1;
    bool isDate;
};

TEST(DateTest, DateStringParser) {
    const ParseCase cases[] = {
        {"sv_SE", u"12 OKT 1850", P::Ok, true},
        {"sv_SE", u"12 JUN 1850", P::Ok, true},  // "jun" is a prefix of "juni"
        {"sv_SE", u"12 jul 1850", P::Ok, true},
        {"sv_SE", u"MAR 1850", P::Ok, true},  // "mar" is a prefix of "mars"
        {"sv_SE", u"12 mars 1850", P::Ok, true},
        {"sv_SE", u"12 okt. 1850", P::Ok, true},
        {"sv_SE", u"12 September 1850", P::Ok, true},
        {"sv_SE", u"JAN 12 1850", P::Ok, true},
        {"sv_SE", u"12-JAN-1850", P::Ok, true},
        {"sv_SE", u"1850 JAN 12", P::Ok, true},
        {"sv_SE", u" 1850-10-12 ", P::Ok, true},
        {"sv_SE", u"12.10.1850", P::Ok, true},
        {"sv_SE", u"12/10/1850", P::Ok, true},
        {"sv_SE", u"12 JAN 50", P::Ok, true},
        {"sv_SE", u"12 JAN 1850 10:30", P::Ok, true},
        {"sv_SE", u"12 JAN 1850 10:30:59", P::Ok, true},
        {"sv_SE", u"12.OCT.1850", P::Mismatch, false},  // "oct" is no Swedish month
        {"sv_SE", u"31 FEB 1850", P::OutOfRange, false},
        {"sv_SE", u"29 FEB 1851", P::OutOfRange, false},
        {"sv_SE", u"29 FEB 1852", P::Ok, true},
        {"sv_SE", u"12 JAN 99999", P::OutOfRange, false},
        {"sv_SE", u"12 JAN 0050", P::OutOfRange, false},
        {"sv_SE", u"12 JAN 1850 25:00", P::Mismatch, false},
        {"sv_SE", u"ju 1850", P::Mismatch, false},  // two letters are too few for a month
        {"sv_SE", u"ABT 1850", P::Mismatch, false},
        {"sv_SE", u"1850", P::Mismatch, true},  // a number passes the third stage
        {"sv_SE", u"1850?", P::Mismatch, false},
        {"sv_SE", u"Döpt", P::Mismatch, false},
        {"sv_SE", u"", P::Mismatch, false},
        {"en_US", u"12 OKT 1850", P::Mismatch, false},
        {"en_US", u"12 OCT 1850", P::Ok, true},
        {"en_US", u"October 12, 1850", P::Ok, true},
        {"en_US", u"12.OCT.1850", P::Ok, true},
        {"en_US", u"10/12/1850", P::Ok, true},
    };
    for (const auto& c : cases) {
        DateTest t(c.locale);
        EXPECT_EQ(t.ParseDateString(c.text), c.stage1) << c.locale << " " << Utf8(c.text);
        EXPECT_EQ(t.IsDate(c.text), c.isDate) << c.locale << " " << Utf8(c.text);
    }
}

TEST(DateTest, ShortDateAndNumbersFollowTheLocale) {
    DateTest sv("sv_SE"), en("en_US");
    EXPECT_TRUE(sv.IsShortDate(u"1850-10-12"));
    EXPECT_FALSE(sv.IsShortDate(u"10/12/1850"));
    EXPECT_TRUE(en.IsShortDate(u"10/12/1850"));
    EXPECT_FALSE(en.IsShortDate(u"13/12/1850"));

    struct {
        DateTest* t;
        const char16_t* text;
        bool ok;
    } numbers[] = {
        {&sv, u"1850", true}, {&sv, u"1,5", true},   {&sv, u"1.5", false}, {&sv, u" -3 ", true},
        {&en, u"1.5", true},  {&en, u"1,850", true}, {&en, u"1e5", true},  {&en, u"1e999", false},
        {&en, u"abc", false}, {&en, u".5", true},    {&en, u"", false},    {&en, u"-", false},
    };
    for (const auto& n : numbers) EXPECT_EQ(n.t->IsLocaleNumber(n.text), n.ok) << Utf8(n.text);
}

TEST(DateTest, WholeNumbers) {
    struct {
        const char16_t* text;
        bool ok;
    } cases[] = {
        {u"123", true}, {u"+5", true},   {u"-2147483648", true}, {u"2147483647", true}, {u"2147483648", false},
        {u"$1F", true}, {u"0x1f", true}, {u"X1F", true},         {u"0xFFFFFFFF", true}, {u"0x100000000", false},
        {u"x", false},  {u"12a", false}, {u"", false},           {u"-", false},         {u"1 2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTest::IsWholeNumber(c.text), c.ok) << Utf8(c.text);
}

TEST(DateTest, UserLocaleComesFromTheEnvironment) {
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    EXPECT_EQ(DateTest::UserLocale(), "sv_SE");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(DateTest::UserLocale(), "en_US_POSIX");
    unsetenv("LC_ALL");
}

TEST(DateTest, SharedTestsAreMadeOncePerLocale) {
    const auto sv = DateTest::Shared("sv_SE");
    EXPECT_EQ(DateTest::Shared("sv_SE"), sv);
    EXPECT_EQ(sv->LocaleName(), "sv_SE");
    const auto en = DateTest::Shared("en_US");
    EXPECT_NE(en, sv);
    EXPECT_EQ(en->LocaleName(), "en_US");
    // The user's locale is looked up at each call, not when the first one
    // was made.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(DateTest::Shared()->LocaleName(), "de_DE");
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    EXPECT_EQ(DateTest::Shared(), sv);
    unsetenv("LC_ALL");
    // Every engine of a locale reads the one shared test.
    TGedCom_Converts a(u"kvistra", "en_US"), b(u"kvistra", "en_US");
    EXPECT_EQ(&a.Dates(), en.get());
    EXPECT_EQ(&b.Dates(), en.get());
}

struct DateRowCase {
    const char* locale;
    const char16_t* in;
    const char16_t* out;
    const char16_t* errors;
    int count;
};

TEST(DateRule, RowsThroughTheCorrector) {
    const DateRowCase cases[] = {
        {"sv_SE", u"2 DATE 12 OCT 1850", u"2 DATE 12 OCT 1850", u"", 0},
        {"sv_SE", u"2 DATE MAY 1850", u"2 DATE MAY 1850", u"", 0},
        {"sv_SE", u"2 DATE 1850", u"2 DATE 1850", u"", 0},
        // values the GEDCOM date grammar holds valid are kept whole
        {"sv_SE", u"2 DATE ABT 1850", u"2 DATE ABT 1850", u"", 0},
        {"sv_SE", u"2 DATE BET 1850 AND 1860", u"2 DATE BET 1850 AND 1860", u"", 0},
        {"sv_SE", u"2 DATE INT 1850 (ungefär)", u"2 DATE INT 1850 (ungefär)", u"", 0},
        {"sv_SE", u"2 DATE @#DJULIAN@ 1 MAR 1700", u"2 DATE @#DJULIAN@ 1 MAR 1700", u"", 0},
        // rows of 25 characters or more are left alone
        {"sv_SE", u"2 DATE omkring år 1850 el", u"2 DATE omkring år 1850 el", u"", 0},
        // a placeholder that is the whole value empties the row, which the
        // error text names
        {"sv_SE", u"2 DATE -", u"", u" \"2 DATE -\" borttagen, ", 1},
        {"sv_SE", u"2 DATE --", u"", u" \"2 DATE --\" borttagen, ", 1},
        {"sv_SE", u"2 DATE ?", u"", u" \"2 DATE ?\" borttagen, ", 1},
        {"sv_SE", u"2 DATE Döpt", u"", u" \"2 DATE Döpt\" borttagen, ", 1},
        {"sv_SE", u"2   DATE  -- ", u"", u" \"2 DATE --\" borttagen, ", 1},
        // at the end of a value with more in it, a placeholder takes no
        // year along: no suffix passes, the row stays, one correction
        // counted, no text
        {"sv_SE", u"2 DATE 1850 Döpt", u"2 DATE 1850 Döpt", u"", 1},
        {"sv_SE", u"2 DATE 1684 Döpt", u"2 DATE 1684 Döpt", u"", 1},
        {"sv_SE", u"2 DATE 1850?", u"2 DATE 1850?", u"", 1},
        {"sv_SE", u"2 DATE 1850 -", u"2 DATE 1850 -", u"", 1},
        {"sv_SE", u"2 DATE döpt", u"2 DATE döpt", u"", 1},
        {"sv_SE", u"2 DATE okänt", u"2 DATE okänt", u"", 1},
        {"sv_SE", u"2 DATE", u"2 DATE", u"", 0},
        // cut to the longest tail that reads as a date or a number
        {"sv_SE", u"2 DATE ca 1850", u"2 DATE 1850", u"2 DATE ca 1850-> 2 DATE 1850, ", 1},
        {"sv_SE", u"2 DATE omkr. 12 JUN 1850", u"2 DATE 12 JUN 1850",
         u"2 DATE omkr. 12 JUN 1850-> 2 DATE 12 JUN 1850, ", 1},
        // no cut inside a number: no tail starts on a digit after a digit
        {"sv_SE", u"2 DATE 31 FEB 1850", u"2 DATE FEB 1850", u"2 DATE 31 FEB 1850-> 2 DATE FEB 1850, ", 1},
        {"sv_SE", u"2 DATE 31 FEB 1750", u"2 DATE FEB 1750", u"2 DATE 31 FEB 1750-> 2 DATE FEB 1750, ", 1},
        {"sv_SE", u"2 DATE ca1850", u"2 DATE 1850", u"2 DATE ca1850-> 2 DATE 1850, ", 1},
        {"sv_SE", u"2 DATE 18500 x", u"2 DATE 18500 x", u"", 1},
        {"sv_SE", u"2 DATE 12.OCT.1850", u"2 DATE 1850", u"2 DATE 12.OCT.1850-> 2 DATE 1850, ", 1},
        {"sv_SE", u"2 DATE 12 OKT 1850", u"2 DATE 12 OKT 1850", u"", 0},
        {"sv_SE", u"2 DATE 12.10.1850", u"2 DATE 12.10.1850", u"", 0},
        {"en_US", u"2 DATE 12 OKT 1850", u"2 DATE 1850", u"2 DATE 12 OKT 1850-> 2 DATE 1850, ", 1},
        {"en_US", u"2 DATE 12.OCT.1850", u"2 DATE 12.OCT.1850", u"", 0},
        // the date rule takes DATE rows only
        {"sv_SE", u"2 NOTE UPDATE 1850", u"2 NOTE UPDATE 1850", u"", 0},
    };
    for (const auto& c : cases) {
        TGedCom_Converts engine(u"kvistra", c.locale);
        engine.SetFileVer(u"5.5.1");
        EXPECT_EQ(Utf8(engine.CorrectaRow(c.in)), Utf8(c.out)) << c.locale << " " << Utf8(c.in);
        EXPECT_EQ(Utf8(engine.ErrorCode()), Utf8(c.errors)) << Utf8(c.in);
        EXPECT_EQ(engine.CorrectCount(), c.count) << Utf8(c.in);
    }
}

// A cut takes words and the numbers of a day or month off the front, never a
// year: when only a tail after the first year reads as a date or a number,
// the row stays as written and the error text names it.
TEST(DateRule, CutNeverTakesAYear) {
    const std::u16string kept = u"\" inte kortad: ett \u00e5rtal skulle f\u00f6rsvinna, ";
    const auto named = [&](const char16_t* row) { return u" \"" + std::u16string(row) + kept; };
    struct {
        const char16_t* in;
        const char16_t* out;
        std::u16string errors;
        int count;
    } cases[] = {
        // ranges and lists of years: the first year stays, and so does the row
        {u"2 DATE 1850-1860", u"2 DATE 1850-1860", named(u"2 DATE 1850-1860"), 1},
        {u"2 DATE omkring 1850-1860", u"2 DATE omkring 1850-1860", named(u"2 DATE omkring 1850-1860"), 1},
        {u"2 DATE 1850-60", u"2 DATE 1850-60", named(u"2 DATE 1850-60"), 1},
        {u"2 DATE 85-86", u"2 DATE 85-86", named(u"2 DATE 85-86"), 1},
        {u"2 DATE 1850/1851", u"2 DATE 1850/1851", named(u"2 DATE 1850/1851"), 1},
        {u"2 DATE 1850 el. 1851", u"2 DATE 1850 el. 1851", named(u"2 DATE 1850 el. 1851"), 1},
        {u"2 DATE 1850 till 1860", u"2 DATE 1850 till 1860", named(u"2 DATE 1850 till 1860"), 1},
        {u"2 DATE 1850 +5", u"2 DATE 1850 +5", named(u"2 DATE 1850 +5"), 1},
        {u"2 DATE 3 MAR 1850-1860", u"2 DATE 3 MAR 1850-1860", named(u"2 DATE 3 MAR 1850-1860"), 1},
        {u"2 DATE 1850 ? 1860", u"2 DATE 1850 ? 1860", named(u"2 DATE 1850 ? 1860"), 1},
        // a dash joined to what stands before it is no minus
        {u"2 DATE ca-1850", u"2 DATE 1850", u"2 DATE ca-1850-> 2 DATE 1850, ", 1},
        // nothing after the year passes: kept as before, counted, no text
        {u"2 DATE 1850 Döpt", u"2 DATE 1850 Döpt", u"", 1},
        // cuts in front of the first year, as the rule has always made them
        {u"2 DATE ca 1850", u"2 DATE 1850", u"2 DATE ca 1850-> 2 DATE 1850, ", 1},
        {u"2 DATE ca1850", u"2 DATE 1850", u"2 DATE ca1850-> 2 DATE 1850, ", 1},
        {u"2 DATE 31 FEB 1750", u"2 DATE FEB 1750", u"2 DATE 31 FEB 1750-> 2 DATE FEB 1750, ", 1},
        {u"2 DATE 12.OCT.1850", u"2 DATE 1850", u"2 DATE 12.OCT.1850-> 2 DATE 1850, ", 1},
        {u"2 DATE ca 3 mars 1850", u"2 DATE 3 mars 1850", u"2 DATE ca 3 mars 1850-> 2 DATE 3 mars 1850, ", 1},
        // a whole value that reads as a number alone is no change to name
        {u"2 DATE x1850", u"2 DATE x1850", u"", 0},
    };
    for (const auto& c : cases) {
        TGedCom_Converts engine(u"kvistra", "sv_SE");
        engine.SetFileVer(u"5.5.1");
        EXPECT_EQ(Utf8(engine.CorrectaRow(c.in)), Utf8(c.out)) << Utf8(c.in);
        EXPECT_EQ(Utf8(engine.ErrorCode()), Utf8(c.errors)) << Utf8(c.in);
        EXPECT_EQ(engine.CorrectCount(), c.count) << Utf8(c.in);
    }
}

TEST(DateRule, KeepsTheCallersValueWhenNothingDecides) {
    TGedCom_Converts engine(u"kvistra", "sv_SE");
    std::u16string work = u"unchanged";
    engine.ConvertDate(u"2 DATE", work);
    EXPECT_EQ(Utf8(work), "unchanged");
    EXPECT_EQ(engine.CorrectCount(), 1);  // it differs from the row
}

}  // namespace
}  // namespace kvistra
