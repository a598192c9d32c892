// Strict GEDCOM: each rule on the smallest rows that show it, in both
// versions, with the text it writes into the error list; the header's and the
// file's required rows; and, over the example export, the engine's exporter
// fixture and a generated exporter-style file: the strict output passes the
// built-in checker without an error, loses no word of the source, puts no row
// under a parent other than its own or a named rule's, and comes out the same
// when run through strict mode again.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DateTest.h"
#include "ExporterFile.h"
#include "FileRows.h"
#include "GedcomDate.h"
#include "GedcomCheck.h"
#include "Gedcom_Convert.h"
#include "StrictDate.h"
#include "TextFile.h"
#include "TestText.h"

namespace kvistra {
namespace {

using Rows = std::vector<std::u16string>;

using test::FileRows;
using test::Utf8;

std::string Show(const Rows& rows) {
    std::string out;
    for (const auto& r : rows) out += "\n  " + Utf8(r);
    return out;
}

std::string Describe(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems)
        if (p.severity == Severity::Error) out += "\n  " + Utf8(FormatProblem(p));
    return out;
}

struct Pass {
    Rows corrected;
    std::u16string errors;  // the error list's lines joined
    int count = 0;
};

Pass RunPass(const Rows& rows, bool strict, std::u16string_view saveType = u"UTF-8",
             const std::string& locale = "sv_SE") {
    MemoryLineList source, corrected, errors, media;
    for (const auto& r : rows) source.AppendLine(r);
    NullProgress progress;
    TGedCom_Converts engine(u"kvistra", locale);
    engine.SetStrict(strict);
    Pass p;
    p.count = engine.Convert_Gedcomfile(source, corrected, errors, media, progress, saveType);
    p.corrected = corrected.Lines();
    for (const auto& l : errors.Lines()) p.errors += l + u"\n";
    return p;
}

int Errors(const Rows& rows, std::vector<Problem>* problems = nullptr) {
    MemoryLineList list;
    for (const auto& r : rows) list.AppendLine(r);
    auto found = CheckGedcom(list);
    const int n = Summarize(found).errors;
    if (problems) *problems = std::move(found);
    return n;
}

// --- Dates -------------------------------------------------------------------

struct DateCase {
    std::u16string_view value;
    StrictDate::Action action;
    std::u16string_view expected;  // the new value
    bool note = false;
    // In a 5.5 file, where it differs (the 5.5 grammar has no B.C.).
    std::u16string_view expected55 = {};
};

class StrictDates : public ::testing::TestWithParam<DateCase> {};

// Each value in both versions: the new value is a date of the version's
// grammar with one blank between its words, and strict mode keeps it.
TEST_P(StrictDates, Swedish) {
    static const DateTest dates("sv_SE");
    const DateCase& c = GetParam();
    for (const bool v551 : {true, false}) {
        const std::string version = v551 ? " (5.5.1)" : " (5.5)";
        const StrictDate d = StrictDateValue(c.value, dates, v551);
        const std::u16string_view expected = !v551 && !c.expected55.empty() ? c.expected55 : c.expected;
        const bool rewritten = expected != c.value || c.action != StrictDate::Action::Keep;
        EXPECT_EQ(static_cast<int>(d.action),
                  static_cast<int>(rewritten && c.action == StrictDate::Action::Keep ? StrictDate::Action::Rewrite
                                                                                     : c.action))
            << Utf8(c.value) << version;
        if (c.action == StrictDate::Action::Drop) continue;
        if (rewritten) EXPECT_EQ(Utf8(d.value), Utf8(expected)) << Utf8(c.value) << version;
        EXPECT_EQ(d.note, c.note) << Utf8(c.value) << version;
        const std::u16string written = rewritten ? d.value : std::u16string(c.value);
        EXPECT_LE(written.size(), kMaxDateValue);
        EXPECT_TRUE(IsGedcomDateValue(written, DateLetters::Capitals, EraOf(v551))) << Utf8(written) << version;
        EXPECT_TRUE(OneBlankBetweenWords(written).empty()) << Utf8(written) << version;
        // what strict mode writes it keeps
        EXPECT_EQ(static_cast<int>(StrictDateValue(written, dates, v551).action),
                  static_cast<int>(StrictDate::Action::Keep))
            << Utf8(written) << version;
    }
}

using A = StrictDate::Action;
INSTANTIATE_TEST_SUITE_P(
    Values, StrictDates,
    ::testing::Values(
        // already GEDCOM, or GEDCOM but for letter case
        DateCase{u"12 OCT 1850", A::Keep, u"12 OCT 1850"}, DateCase{u"ABT 1850", A::Keep, u"ABT 1850"},
        DateCase{u"(okänt)", A::Keep, u"(okänt)"}, DateCase{u"Abt 930", A::Rewrite, u"ABT 930"},
        DateCase{u"2 Oct 2019", A::Rewrite, u"2 OCT 2019"},
        DateCase{u"bet 1850 and 1860", A::Rewrite, u"BET 1850 AND 1860"},
        DateCase{u"int 1850 (enligt Kalle)", A::Rewrite, u"INT 1850 (enligt Kalle)"},
        // numeric forms
        DateCase{u"1836-09-09", A::Rewrite, u"9 SEP 1836"}, DateCase{u"1836-09", A::Rewrite, u"SEP 1836"},
        DateCase{u"12.01.1807", A::Rewrite, u"12 JAN 1807"}, DateCase{u"12/1/1807", A::Rewrite, u"12 JAN 1807"},
        DateCase{u"31.04.1807", A::Rewrite, u"(31.04.1807)"},
        // month names of the locale and English, any case, with or without a dot
        DateCase{u"12 juni 1850", A::Rewrite, u"12 JUN 1850"}, DateCase{u"12 jan. 1850", A::Rewrite, u"12 JAN 1850"},
        DateCase{u"12 OKTOBER 1850", A::Rewrite, u"12 OCT 1850"}, DateCase{u"12 okt 1850", A::Rewrite, u"12 OCT 1850"},
        DateCase{u"June 12, 1850", A::Rewrite, u"12 JUN 1850"}, DateCase{u"maj 1850", A::Rewrite, u"MAY 1850"},
        // qualifiers
        DateCase{u"ca 1850", A::Rewrite, u"ABT 1850"}, DateCase{u"c:a 1850", A::Rewrite, u"ABT 1850"},
        DateCase{u"cirka 12.10.1850", A::Rewrite, u"ABT 12 OCT 1850"}, DateCase{u"omkr. 1850", A::Rewrite, u"ABT 1850"},
        DateCase{u"omkring 1878", A::Rewrite, u"ABT 1878"}, DateCase{u"about 1850", A::Rewrite, u"ABT 1850"},
        DateCase{u"abt. 1850", A::Rewrite, u"ABT 1850"}, DateCase{u"före 1850", A::Rewrite, u"BEF 1850"},
        DateCase{u"before 3 May 1850", A::Rewrite, u"BEF 3 MAY 1850"}, DateCase{u"efter 1850", A::Rewrite, u"AFT 1850"},
        DateCase{u"after 1850", A::Rewrite, u"AFT 1850"},
        DateCase{u"mellan 1850 och 1855", A::Rewrite, u"BET 1850 AND 1855"},
        DateCase{u"mellan 3 maj 1850 och juni 1851", A::Rewrite, u"BET 3 MAY 1850 AND JUN 1851"},
        DateCase{u"från 1850 till 1860", A::Rewrite, u"FROM 1850 TO 1860"},
        DateCase{u"from 1850 to 1860", A::Rewrite, u"FROM 1850 TO 1860"},
        // a qualifier or a range with a remark after it stays the date, and
        // the whole text goes to a NOTE
        DateCase{u"mellan 1855 och 1864 (ej kontrollerat)", A::Rewrite, u"BET 1855 AND 1864", true},
        DateCase{u"efter 1841 enligt bouppteckningen", A::Rewrite, u"AFT 1841", true},
        DateCase{u"ABT 1803 (husförhör)", A::Rewrite, u"ABT 1803", true},
        DateCase{u"ca 12 maj 1850, enligt prästen", A::Rewrite, u"ABT 12 MAY 1850", true},
        // a text that names a qualifier, a range or two dates is no INT
        DateCase{u"BET 01 JAN AND 31 AUG 1977", A::Rewrite, u"(BET 01 JAN AND 31 AUG 1977)"},
        DateCase{u"född omkring 1711", A::Rewrite, u"(född omkring 1711)"},
        DateCase{u"efter 1841 och före 1850", A::Rewrite, u"(efter 1841 och före 1850)"},
        DateCase{u"född 1850 död 1920", A::Rewrite, u"(född 1850 död 1920)"},
        DateCase{u"efter 1841 (osäkert?)", A::Rewrite, u"(efter 1841 (osäkert?))"},
        // dual years: GEDCOM's dual year, never a month
        DateCase{u"1708/9", A::Rewrite, u"1708/09"}, DateCase{u"1700/1", A::Rewrite, u"1700/01"},
        DateCase{u"ABT 1604/5", A::Rewrite, u"ABT 1604/05"}, DateCase{u"9 FEB 1703/4", A::Rewrite, u"9 FEB 1703/04"},
        DateCase{u"9 feb 1703/4", A::Rewrite, u"9 FEB 1703/04"}, DateCase{u"1699/1700", A::Rewrite, u"1699/00"},
        DateCase{u"1708/09", A::Keep, u"1708/09"}, DateCase{u"1708/3", A::Rewrite, u"(1708/3)"},
        DateCase{u"1703-4", A::Rewrite, u"(1703-4)"},
        DateCase{u"döpt 1703/4", A::Rewrite, u"INT 1703/04 (döpt 1703/4)"},
        // years before Christ: "B.C." after a year alone in 5.5.1, a phrase in 5.5
        DateCase{u"ABT 560 BC", A::Rewrite, u"ABT 560 B.C.", false, u"(ABT 560 BC)"},
        DateCase{u"44 f.Kr.", A::Rewrite, u"44 B.C.", false, u"(44 f.Kr.)"},
        DateCase{u"560 B.C.", A::Keep, u"560 B.C.", false, u"(560 B.C.)"},
        DateCase{u"15 MAR 44 B.C.", A::Rewrite, u"(15 MAR 44 B.C.)"},
        DateCase{u"@#DJULIAN@ 15 MAR 44 BC", A::Rewrite, u"(@#DJULIAN@ 15 MAR 44 BC)"},
        DateCase{u"född 560 f. Kr.", A::Rewrite, u"(född 560 f. Kr.)"},
        // Hebrew and French republican months get their calendar escape
        DateCase{u"2 TVT 5758", A::Rewrite, u"@#DHEBREW@ 2 TVT 5758"},
        DateCase{u"ABT 2 TVT 5758", A::Rewrite, u"ABT @#DHEBREW@ 2 TVT 5758"},
        DateCase{u"11 NIVO 0006", A::Rewrite, u"@#DFRENCH R@ 11 NIVO 0006"},
        DateCase{u"5 vend 0010", A::Rewrite, u"@#DFRENCH R@ 5 VEND 0010"},
        DateCase{u"@#DHEBREW@ 2 TVT 5758", A::Keep, u"@#DHEBREW@ 2 TVT 5758"},
        DateCase{u"7 COMP 0010", A::Rewrite, u"(7 COMP 0010)"},
        DateCase{u"2 TVT 5758 enligt rabbinen", A::Rewrite, u"(2 TVT 5758 enligt rabbinen)"},
        // runs of blanks between a date's words become one blank
        DateCase{u"ABT    1969", A::Rewrite, u"ABT 1969"}, DateCase{u"abt   1969", A::Rewrite, u"ABT 1969"},
        DateCase{u"ca   1850", A::Rewrite, u"ABT 1850"},
        DateCase{u"INT  1850 (ungefär  så)", A::Rewrite, u"INT 1850 (ungefär  så)"},
        // what cannot be converted is kept whole
        DateCase{u"1850?", A::Rewrite, u"(1850?)"}, DateCase{u"ca 1850?", A::Rewrite, u"(ca 1850?)"},
        DateCase{u"okänt", A::Rewrite, u"(okänt)"}, DateCase{u"Döpt", A::Rewrite, u"(Döpt)"},
        DateCase{u"döpt 1850", A::Rewrite, u"INT 1850 (döpt 1850)"},
        DateCase{u"nog 3 maj 1711", A::Rewrite, u"INT 3 MAY 1711 (nog 3 maj 1711)"},
        DateCase{u"troligen född 1711 men osäker uppgift", A::Rewrite, u"INT 1711 (se notering)", true},
        DateCase{u"uppgiften saknas i kyrkboken för socknen", A::Rewrite, u"(se notering)", true},
        DateCase{u"(en mycket lång fras som inte ryms i ett datum)", A::Rewrite, u"(se notering)", true},
        // placeholders go, as in the default correction; so does an empty value
        DateCase{u"-", A::Drop, u""}, DateCase{u"--", A::Drop, u""}, DateCase{u"?", A::Drop, u""},
        DateCase{u"", A::Drop, u""}));

TEST(StrictDates, SlashesFollowTheLocaleDotsAlwaysPutTheDayFirst) {
    const DateTest us("en_US");
    EXPECT_EQ(Utf8(StrictDateValue(u"12/1/1807", us, true).value), "1 DEC 1807");
    EXPECT_EQ(Utf8(StrictDateValue(u"12.1.1807", us, true).value), "12 JAN 1807");
}

// The NOTE that keeps a date's text never begins with a lone "@".
TEST(StrictDates, NoteTextDoublesAFirstAt) {
    EXPECT_EQ(Utf8(DateNoteText(u" @#DJULIAN@ 15 MAR 44 BC ")), "@@#DJULIAN@@ 15 MAR 44 BC");
    EXPECT_EQ(Utf8(DateNoteText(u"@@ redan")), "@@ redan");
    EXPECT_EQ(Utf8(DateNoteText(u"troligen 1711")), "troligen 1711");
}

// --- Rows of a record --------------------------------------------------------

// A valid file around the body rows.
Rows Wrapped(std::u16string_view version, const Rows& body) {
    Rows rows = {u"0 HEAD",
                 u"1 SOUR KVISTRA",
                 u"1 SUBM @U1@",
                 u"1 GEDC",
                 u"2 VERS " + std::u16string(version),
                 u"2 FORM LINEAGE-LINKED",
                 u"1 CHAR UTF-8",
                 u"0 @U1@ SUBM",
                 u"1 NAME Anna"};
    rows.insert(rows.end(), body.begin(), body.end());
    rows.push_back(u"0 TRLR");
    return rows;
}

Rows Body(const Rows& corrected) {
    Rows body;
    std::size_t i = 0;
    while (i < corrected.size() && corrected[i] != u"1 NAME Anna") ++i;
    for (++i; i + 1 < corrected.size(); ++i) body.push_back(corrected[i]);
    return body;
}

// Texts longer than PLAC (120), NAME (120) and TYPE (90) take.
const std::u16string kLongPlace =
    u"Stora Kopparbergs län, Falu Kristine församling, gården vid ån nedanför kyrkan där familjen bodde i många år tills de flyttade";
const std::u16string kLongName =
    u"Karl Johan Gustaf Adolf Fredrik Wilhelm Oscar Carl Ludvig Erik Magnus Sven Olof Nils Per Anders Lars Mikael Sigvard Bertil /Berg/";
const std::u16string kLongType =
    u"Flyttning från gården till staden efter branden som förstörde huset och ladan, med hela familjen";

struct RowCase {
    const char* name;
    std::u16string_view version;
    Rows body, expected;
    std::u16string error;  // a piece of the error list
};

class StrictRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(StrictRows, RebuildWithoutLoss) {
    const RowCase& c = GetParam();
    const Rows source = Wrapped(c.version, c.body);
    const Pass strict = RunPass(source, true);
    EXPECT_EQ(Show(Body(strict.corrected)), Show(c.expected));
    EXPECT_NE(strict.errors.find(c.error), std::u16string::npos) << Utf8(strict.errors);
    std::vector<Problem> problems;
    EXPECT_EQ(Errors(strict.corrected, &problems), 0) << Describe(problems);
    // Each strict change counts one correction beyond the default pass's.
    EXPECT_GT(strict.count, 0);
    // Run again, the rows stay.
    EXPECT_EQ(Show(RunPass(strict.corrected, true).corrected), Show(strict.corrected));
}

INSTANTIATE_TEST_SUITE_P(
    Records, StrictRows,
    ::testing::Values(
        RowCase{"DateQualifier551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE ca 1850"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE ABT 1850"},
                u"2 DATE ca 1850-> 2 DATE ABT 1850, "},
        RowCase{"DateQualifier55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 DEAT", u"2 DATE 1836-09-09"},
                {u"0 @I1@ INDI", u"1 DEAT", u"2 DATE 9 SEP 1836"},
                u"2 DATE 1836-09-09-> 2 DATE 9 SEP 1836, "},
        RowCase{"DatePhrase",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 CHR", u"2 DATE Döpt"},
                {u"0 @I1@ INDI", u"1 CHR Y", u"2 DATE (Döpt)"},
                u"2 DATE Döpt-> 2 DATE (Döpt), "},
        RowCase{"LongDateToNote",
                u"5.5",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE troligen född 1711 men osäker uppgift", u"2 PLAC Tuna"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE INT 1711 (se notering)",
                 u"2 NOTE troligen född 1711 men osäker uppgift", u"2 PLAC Tuna"},
                u"-> 2 DATE INT 1711 (se notering) + 2 NOTE, "},
        // Dates keep what they mean, in both versions.
        RowCase{"DualYear551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 9 FEB 1703/4", u"1 DEAT", u"2 DATE ABT 1604/5"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE 9 FEB 1703/04", u"1 DEAT", u"2 DATE ABT 1604/05"},
                u"2 DATE 9 FEB 1703/4-> 2 DATE 9 FEB 1703/04, "},
        RowCase{"DualYear55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 BIRT 1708/9"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE 1708/09"},
                u" 1 BIRT 1708/9 -> 1 BIRT Y + 2 DATE 1708/09, "},
        RowCase{"BeforeChrist551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE ABT 560 BC"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE ABT 560 B.C."},
                u"2 DATE ABT 560 BC-> 2 DATE ABT 560 B.C., "},
        RowCase{"BeforeChrist55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE ABT 560 BC"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE (ABT 560 BC)"},
                u"2 DATE ABT 560 BC-> 2 DATE (ABT 560 BC), "},
        RowCase{"JulianDayBeforeChristToNote551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 DEAT", u"2 DATE @#DJULIAN@ 15 MAR 44 BC (mördad i senaten)"},
                {u"0 @I1@ INDI", u"1 DEAT", u"2 DATE (se notering)",
                 u"2 NOTE @@#DJULIAN@@ 15 MAR 44 BC (mördad i senaten)"},
                u"2 DATE @#DJULIAN@ 15 MAR 44 BC (mördad i senaten)-> 2 DATE (se notering) + 2 NOTE, "},
        RowCase{"HebrewMonth55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 2 TVT 5758"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE @#DHEBREW@ 2 TVT 5758"},
                u"2 DATE 2 TVT 5758-> 2 DATE @#DHEBREW@ 2 TVT 5758, "},
        RowCase{"FrenchMonth551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 11 NIVO 0006"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE @#DFRENCH R@ 11 NIVO 0006"},
                u"2 DATE 11 NIVO 0006-> 2 DATE @#DFRENCH R@ 11 NIVO 0006, "},
        RowCase{"RangeWithRemarkToNote551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE mellan 1855 och 1864 (ej kontrollerat)"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE BET 1855 AND 1864",
                 u"2 NOTE mellan 1855 och 1864 (ej kontrollerat)"},
                u"2 DATE mellan 1855 och 1864 (ej kontrollerat)-> 2 DATE BET 1855 AND 1864 + 2 NOTE, "},
        RowCase{"QualifierWithRemarkToNote55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 DEAT", u"2 DATE ABT 1803 (husförhör)"},
                {u"0 @I1@ INDI", u"1 DEAT", u"2 DATE ABT 1803", u"2 NOTE ABT 1803 (husförhör)"},
                u"2 DATE ABT 1803 (husförhör)-> 2 DATE ABT 1803 + 2 NOTE, "},
        RowCase{"RangeIsNoInterpretedDate551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE BET 01 JAN AND 31 AUG 1977"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE (BET 01 JAN AND 31 AUG 1977)"},
                u"2 DATE BET 01 JAN AND 31 AUG 1977-> 2 DATE (BET 01 JAN AND 31 AUG 1977), "},
        RowCase{"BlanksInADate55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE ABT    1969"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE ABT 1969"},
                u"2 DATE ABT    1969-> 2 DATE ABT 1969, "},
        // A text that begins with "@" and is no pointer writes "@@".
        RowCase{"NoteBeginsWithAt551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NOTE @hemma hos kalle@example.se"},
                {u"0 @I1@ INDI", u"1 NOTE @@hemma hos kalle@@example.se"},
                u" 1 NOTE @hemma hos kalle@example.se -> 1 NOTE @@hemma hos kalle@@example.se, "},
        RowCase{"PointerNoteStays55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 NOTE @N1@", u"0 @N1@ NOTE Text"},
                {u"0 @I1@ INDI", u"1 NOTE @N1@", u"0 @N1@ NOTE Text"},
                u""},
        RowCase{"NickUnderName551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"2 SURN Berg", u"1 FORE Kalle"},
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"2 SURN Berg", u"2 NICK Kalle"},
                u" 1 NICK Kalle -> 2 NICK under NAME, "},
        RowCase{"NickUnderName55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 FORE Kalle", u"1 NAME Karl /Berg/"},
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"2 NICK Kalle"},
                u" 1 NICK Kalle -> 2 NICK under NAME, "},
        RowCase{"EmailToResidence551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 COMM karl@example.se"},
                {u"0 @I1@ INDI", u"1 RESI", u"2 EMAIL karl@example.se"},
                u" 1 EMAIL karl@example.se -> 1 RESI + 2 EMAIL karl@example.se, "},
        RowCase{"EmailToNote55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 COMM karl@example.se"},
                {u"0 @I1@ INDI", u"1 NOTE karl@example.se"},
                u" 1 EMAIL karl@example.se -> 1 NOTE karl@example.se, "},
        RowCase{"EventTextToType551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 EVEN Flyttning", u"2 DATE 1880"},
                {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE Flyttning", u"2 DATE 1880"},
                u" 1 EVEN Flyttning -> 1 EVEN + 2 TYPE Flyttning, "},
        RowCase{"EventTextToNote55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 EVEN Till Amerika", u"2 TYPE Emigration"},
                {u"0 @I1@ INDI", u"1 EVEN", u"2 NOTE Till Amerika", u"2 TYPE Emigration"},
                u" 1 EVEN Till Amerika -> 1 EVEN + 2 NOTE Till Amerika, "},
        RowCase{"TypeAfterEvenKept",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE Flyttning"},
                {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE Flyttning"},
                u""},
        RowCase{"ResidenceTextToPlace551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 RESI Stockholm"},
                {u"0 @I1@ INDI", u"1 RESI", u"2 PLAC Stockholm"},
                u" 1 RESI Stockholm -> 1 RESI + 2 PLAC Stockholm, "},
        RowCase{"DeathYearToDate551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 DEAT 1850"},
                {u"0 @I1@ INDI", u"1 DEAT", u"2 DATE 1850"},
                u" 1 DEAT 1850 -> 1 DEAT + 2 DATE 1850, "},
        RowCase{"CremationTextToNote55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 CREM Urna 12, norra delen", u"2 DATE 1850"},
                {u"0 @I1@ INDI", u"1 CREM", u"2 NOTE Urna 12, norra delen", u"2 DATE 1850"},
                u" 1 CREM Urna 12, norra delen -> 1 CREM + 2 NOTE Urna 12, norra delen, "},
        RowCase{"DivorceTextToNote551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"0 @F1@ FAM", u"1 WIFE @I1@", u"1 DIV Tingsrätten i Falun"},
                {u"0 @I1@ INDI", u"0 @F1@ FAM", u"1 WIFE @I1@", u"1 DIV", u"2 NOTE Tingsrätten i Falun"},
                u" 1 DIV Tingsrätten i Falun -> 1 DIV + 2 NOTE Tingsrätten i Falun, "},
        // 5.5.1 gives a family's EVEN its descriptor as value; 5.5 no value.
        RowCase{"FamilyAdoption551",
                u"5.5.1",
                {u"0 @F1@ FAM", u"1 ADOP", u"2 DATE 1850"},
                {u"0 @F1@ FAM", u"1 EVEN Adoption", u"2 TYPE Adoption", u"2 DATE 1850"},
                u" 1 ADOP -> 1 EVEN Adoption + 2 TYPE Adoption, "},
        RowCase{"FamilyAdoption55",
                u"5.5",
                {u"0 @F1@ FAM", u"1 ADOP"},
                {u"0 @F1@ FAM", u"1 EVEN", u"2 TYPE Adoption"},
                u" 1 ADOP -> 1 EVEN + 2 TYPE Adoption, "},
        RowCase{"LongNoteSplit",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NOTE " + std::u16string(200, u'a') + u" " + std::u16string(100, u'b')},
                {u"0 @I1@ INDI", u"1 NOTE " + std::u16string(200, u'a') + u" " + std::u16string(47, u'b'),
                 u"2 CONC " + std::u16string(53, u'b')},
                u" \"NOTE\" på 2 rader med CONC, "},
        RowCase{"LongContSplitBetweenLetters",
                u"5.5",
                {u"0 @I1@ INDI", u"1 NOTE a", u"2 CONT " + std::u16string(247, u'c') + u" dd"},
                {u"0 @I1@ INDI", u"1 NOTE a", u"2 CONT " + std::u16string(246, u'c'), u"2 CONC c dd"},
                u" \"CONT\" på 2 rader med CONC, "},
        // Values longer than their tag allows keep what fits; the whole text
        // goes to a NOTE below the row, beside it, or higher up.
        RowCase{"LongPlaceToNoteBelow551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 PLAC " + kLongPlace},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 PLAC " + kLongPlace.substr(0, 117), u"3 NOTE " + kLongPlace},
                u" 2 PLAC " + kLongPlace + u" -> 2 PLAC " + kLongPlace.substr(0, 117) + u" + 3 NOTE, "},
        RowCase{"LongPlaceToNoteBelow55",
                u"5.5",
                {u"0 @F1@ FAM", u"1 MARR", u"2 PLAC " + kLongPlace, u"2 DATE 1850"},
                {u"0 @F1@ FAM", u"1 MARR Y", u"2 PLAC " + kLongPlace.substr(0, 117), u"3 NOTE " + kLongPlace,
                 u"2 DATE 1850"},
                u" -> 2 PLAC " + kLongPlace.substr(0, 117) + u" + 3 NOTE, "},
        RowCase{"LongNameToNoteBelow55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 NAME " + kLongName, u"2 SURN Berg"},
                {u"0 @I1@ INDI", u"1 NAME " + kLongName.substr(0, 107) + u" /Berg/", u"2 SURN Berg",
                 u"2 NOTE " + kLongName},
                u" -> 1 NAME " + kLongName.substr(0, 107) + u" /Berg/ + 2 NOTE, "},
        RowCase{"LongNameKeepsItsSurname551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NAME " + kLongName.substr(0, 107) + u" /von Bergström-Lindqvist/ Jr"},
                {u"0 @I1@ INDI", u"1 NAME " + kLongName.substr(0, 88) + u" /von Bergström-Lindqvist/ Jr",
                 u"2 NOTE " + kLongName.substr(0, 107) + u" /von Bergström-Lindqvist/ Jr"},
                u" + 2 NOTE, "},
        RowCase{
            "LongTypeToNoteBeside551",
            u"5.5.1",
            {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE " + kLongType, u"2 DATE 1880"},
            {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE " + kLongType.substr(0, 87), u"2 NOTE " + kLongType, u"2 DATE 1880"},
            u" -> 2 TYPE " + kLongType.substr(0, 87) + u" + 2 NOTE, "},
        RowCase{"LongNickToNoteBeside55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"2 NICK Kalle den store från Dalarna och Värmland"},
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"2 NICK Kalle den store från Dalarna",
                 u"2 NOTE Kalle den store från Dalarna och Värmland"},
                u" 2 NICK Kalle den store från Dalarna och Värmland -> 2 NICK Kalle den store från Dalarna + 2 NOTE, "},
        RowCase{"LongAgeToNoteBeside551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 DEAT", u"2 AGE 72 år och 3 månader"},
                {u"0 @I1@ INDI", u"1 DEAT", u"2 AGE 72 år och 3", u"2 NOTE 72 år och 3 månader"},
                u" 2 AGE 72 år och 3 månader -> 2 AGE 72 år och 3 + 2 NOTE, "},
        RowCase{"LongPlaceOfASourceEventToItsData551",
                u"5.5.1",
                {u"0 @S1@ SOUR", u"1 DATA", u"2 EVEN BIRT", u"3 PLAC " + kLongPlace},
                {u"0 @S1@ SOUR", u"1 DATA", u"2 EVEN BIRT", u"3 PLAC " + kLongPlace.substr(0, 117),
                 u"2 NOTE EVEN BIRT / PLAC: " + kLongPlace},
                u" + 2 NOTE under DATA, "},
        RowCase{"CutNeverSplitsASurrogatePair55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 PLAC " + std::u16string(119, u'a') + u"\U0001D504bc"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 PLAC " + std::u16string(119, u'a'),
                 u"3 NOTE " + std::u16string(119, u'a') + u"\U0001D504bc"},
                u" + 3 NOTE, "},
        // The same in a record that another rule has work in already (the
        // nickname before them moves).
        RowCase{"LongPlaceAfterANickname551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"1 NICK Kalle", u"1 BIRT", u"2 PLAC " + kLongPlace},
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"2 NICK Kalle", u"1 BIRT Y",
                 u"2 PLAC " + kLongPlace.substr(0, 117), u"3 NOTE " + kLongPlace},
                u" 2 PLAC " + kLongPlace + u" -> 2 PLAC " + kLongPlace.substr(0, 117) + u" + 3 NOTE, "},
        RowCase{"LongDateOfACitationAfterANickname551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"1 NICK Kalle", u"1 SOUR @S1@", u"2 DATA",
                 u"3 DATE troligen född 1711 men osäker uppgift", u"0 @S1@ SOUR", u"1 TITL Kyrkbok"},
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"2 NICK Kalle", u"1 SOUR @S1@", u"2 DATA",
                 u"3 DATE INT 1711 (se notering)", u"3 TEXT troligen född 1711 men osäker uppgift", u"0 @S1@ SOUR",
                 u"1 TITL Kyrkbok"},
                u" \"3 NOTE\" bredvid DATE -> 3 TEXT, "},
        // A long date's NOTE where the DATE's structure takes none.
        RowCase{"LongDateOfACitationToText551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 SOUR @S1@", u"2 DATA", u"3 DATE troligen född 1711 men osäker uppgift",
                 u"0 @S1@ SOUR", u"1 TITL Kyrkbok"},
                {u"0 @I1@ INDI", u"1 SOUR @S1@", u"2 DATA", u"3 DATE INT 1711 (se notering)",
                 u"3 TEXT troligen född 1711 men osäker uppgift", u"0 @S1@ SOUR", u"1 TITL Kyrkbok"},
                u" \"3 NOTE\" bredvid DATE -> 3 TEXT, "},
        RowCase{"LongDateOfACitationToText55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 SOUR @S1@", u"3 DATA",
                 u"4 DATE uppgiften saknas i kyrkboken för socknen", u"0 @S1@ SOUR", u"1 TITL Kyrkbok"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 SOUR @S1@", u"3 DATA", u"4 DATE (se notering)",
                 u"4 TEXT uppgiften saknas i kyrkboken för socknen", u"0 @S1@ SOUR", u"1 TITL Kyrkbok"},
                u" \"4 NOTE\" bredvid DATE -> 4 TEXT, "},
        RowCase{"LongDateOfASourceEventToItsData55",
                u"5.5",
                {u"0 @S1@ SOUR", u"1 DATA", u"2 EVEN BIRT", u"3 DATE troligen född 1711 men osäker uppgift",
                 u"3 PLAC Tuna", u"2 AGNC Tuna församling"},
                {u"0 @S1@ SOUR", u"1 DATA", u"2 EVEN BIRT", u"3 DATE INT 1711 (se notering)", u"3 PLAC Tuna",
                 u"2 NOTE EVEN BIRT / DATE: troligen född 1711 men osäker uppgift", u"2 AGNC Tuna församling"},
                u" \"3 NOTE\" bredvid DATE -> 2 NOTE under DATA, "},
        RowCase{"LongDateOfAnOrdinanceStatusToTheOrdinance551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 BAPL", u"2 STAT COMPLETED", u"3 DATE troligen född 1711 men osäker uppgift"},
                {u"0 @I1@ INDI", u"1 BAPL", u"2 STAT COMPLETED", u"3 DATE INT 1711 (se notering)",
                 u"2 NOTE STAT COMPLETED / DATE: troligen född 1711 men osäker uppgift"},
                u" \"3 NOTE\" bredvid DATE -> 2 NOTE under BAPL, "},
        // A comment is an e-mail address only when it reads as one: one "@"
        // with text on both sides, no blank, no text going on below it.
        RowCase{"CommentToNote551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 COMM Dubblett?"},
                {u"0 @I1@ INDI", u"1 NOTE Dubblett?"},
                u" 1 EMAIL Dubblett? -> 1 NOTE Dubblett? (ingen e-postadress), "},
        RowCase{"CommentWithItsRowsToNote55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 COMM Kolla med Per", u"2 CONT om gården", u"2 CONC  vid sjön"},
                {u"0 @I1@ INDI", u"1 NOTE Kolla med Per", u"2 CONT om gården", u"2 CONC  vid sjön"},
                u" 1 EMAIL Kolla med Per -> 1 NOTE Kolla med Per (ingen e-postadress), "},
        RowCase{"AddressGoingOnBelowToNote551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 COMM karl@example.se", u"2 CONT eller per@example.se"},
                {u"0 @I1@ INDI", u"1 NOTE karl@example.se", u"2 CONT eller per@example.se"},
                u" 1 EMAIL karl@example.se -> 1 NOTE karl@example.se (ingen e-postadress), "},
        RowCase{"SubmittersCommentToNote551",
                u"5.5.1",
                {u"0 @U2@ SUBM", u"1 NAME Holger Användare", u"1 COMM Skickat från Holger"},
                {u"0 @U2@ SUBM", u"1 NAME Holger Användare", u"1 NOTE Skickat från Holger"},
                u" 1 EMAIL Skickat från Holger -> 1 NOTE Skickat från Holger (ingen e-postadress), "},
        // A 5.5 submitter's e-mail joins its postal address with every line of
        // it; a second EMAIL row right after the first is not passed over.
        RowCase{"SubmitterEmailLinesToAddress55",
                u"5.5",
                {u"0 @U2@ SUBM", u"1 NAME Anna Berg", u"1 EMAIL anna@example.se", u"2 CONT eller",
                 u"2 CONC  per@example.se", u"1 EMAIL b@example.se", u"1 ADDR Storgatan 1", u"2 CONT Hjo"},
                {u"0 @U2@ SUBM", u"1 NAME Anna Berg", u"1 ADDR Storgatan 1", u"2 CONT Hjo", u"2 CONT anna@example.se",
                 u"2 CONT eller per@example.se", u"2 CONT b@example.se"},
                u" 1 EMAIL anna@example.se -> 2 CONT anna@example.se + 2 CONT eller per@example.se under ADDR, "},
        RowCase{"SubmitterEmailWithoutAddress55",
                u"5.5",
                {u"0 @U2@ SUBM", u"1 NAME Anna Berg", u"1 EMAIL anna@example.se", u"2 CONT hemma"},
                {u"0 @U2@ SUBM", u"1 NAME Anna Berg", u"1 ADDR anna@example.se", u"2 CONT hemma"},
                u" 1 EMAIL anna@example.se -> 1 ADDR anna@example.se + 2 CONT hemma, "},
        RowCase{"TwoAtSignsToNote551",
                u"5.5.1",
                {u"0 @F1@ FAM", u"1 COMM a@b@example.se"},
                {u"0 @F1@ FAM", u"1 NOTE a@b@example.se"},
                u" -> 1 NOTE a@b@example.se (ingen e-postadress), "},
        // Empty CONT rows are blank lines of the text.
        RowCase{"EmptyContRowsKept551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NOTE Hon skrev:", u"2 CONT", u"2 CONT mer text om resan", u"2 CONT"},
                {u"0 @I1@ INDI", u"1 NOTE Hon skrev:", u"2 CONT", u"2 CONT mer text om resan", u"2 CONT"},
                u""},
        RowCase{"EmptyContRowsKept55",
                u"5.5",
                {u"0 @N1@ NOTE Brev", u"1 CONT", u"1 CONT Kära syster", u"1 CONT", u"1 CONT"},
                {u"0 @N1@ NOTE Brev", u"1 CONT", u"1 CONT Kära syster", u"1 CONT", u"1 CONT"},
                u""},
        // A name whose marks go keeps the source's text in a NOTE under it.
        RowCase{"NameMarksKeptInANote551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NAME Israel? /Strömberg/", u"2 SURN Strömberg"},
                {u"0 @I1@ INDI", u"1 NAME Israel /Strömberg/", u"2 NOTE Namnet i källan: Israel? /Strömberg/",
                 u"2 SURN Strömberg"},
                u" ? -> ,  \"2 NOTE Namnet i källan\" tillagd, "},
        RowCase{"SurnameMarkKeptInANote55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 NAME Israel /?/", u"1 SEX M"},
                {u"0 @I1@ INDI", u"1 NAME Israel //", u"2 NOTE Namnet i källan: Israel /?/", u"1 SEX M"},
                u" \"2 NOTE Namnet i källan\" tillagd, "},
        // A code is never cut: it stays whole, and the checker warns of its length.
        RowCase{"TempleCodeStaysWhole551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 BAPL", u"2 TEMP Mormon Temple"},
                {u"0 @I1@ INDI", u"1 BAPL", u"2 TEMP Mormon Temple"},
                u""},
        RowCase{"OrdinanceStatusStaysWhole55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 ENDL", u"2 STAT COMPLETED enligt kyrkboken", u"2 TEMP SLAKE"},
                {u"0 @I1@ INDI", u"1 ENDL", u"2 STAT COMPLETED enligt kyrkboken", u"2 TEMP SLAKE"},
                u""},
        // A NOTE without text and rows carries nothing.
        RowCase{"EmptyNotesRemoved551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"1 NOTE", u"1 BIRT", u"2 NOTE", u"2 DATE 1850", u"1 NOTE",
                 u"2 CONT Brevet finns kvar"},
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"1 BIRT Y", u"2 DATE 1850", u"1 NOTE",
                 u"2 CONT Brevet finns kvar"},
                u" \"1 NOTE\" utan text borttagen,  \"2 NOTE\" utan text borttagen, "},
        RowCase{"EmptyNoteRemoved55",
                u"5.5",
                {u"0 @F1@ FAM", u"1 MARR", u"2 NOTE"},
                {u"0 @F1@ FAM", u"1 MARR Y"},
                u" \"2 NOTE\" utan text borttagen, "},
        // Media formats by the names of the file's version, in any letter case.
        RowCase{
            "MediaFormatNames55",
            u"5.5",
            {u"0 @I1@ INDI", u"1 OBJE", u"2 FORM jpg", u"2 FILE a.jpg", u"1 OBJE", u"2 FORM Tif", u"2 FILE b.tif"},
            {u"0 @I1@ INDI", u"1 OBJE", u"2 FORM jpeg", u"2 FILE a.jpg", u"1 OBJE", u"2 FORM tiff", u"2 FILE b.tif"},
            u" 2 FORM Tif -> 2 FORM tiff, "},
        RowCase{
            "MediaFormatNames551",
            u"5.5.1",
            {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE a.jpg", u"3 FORM JPEG", u"1 OBJE", u"2 FILE b.tif", u"3 FORM TIFF"},
            {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE a.jpg", u"3 FORM jpg", u"1 OBJE", u"2 FILE b.tif", u"3 FORM TIF"},
            u" 3 FORM JPEG -> 3 FORM jpg, "},
        // Text going on below a row whose structure takes none: CONC rows
        // joined to the row's text, the lines (CONT) to a NOTE that begins
        // with the row's tag and text, where the structure takes one.
        RowCase{"CitationPageConcJoined55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 SOUR @S1@", u"2 PAGE Bouppteckning 1850, ", u"3 CONC Tuna tingslag, ",
                 u"3 CONC nr 14", u"2 QUAY 2", u"0 @S1@ SOUR", u"1 TITL Bouppteckningar"},
                {u"0 @I1@ INDI", u"1 SOUR @S1@", u"2 PAGE Bouppteckning 1850, Tuna tingslag, nr 14", u"2 QUAY 2",
                 u"0 @S1@ SOUR", u"1 TITL Bouppteckningar"},
                u" 2 CONC-rader under \"2 PAGE\" sammanfogade med texten, "},
        RowCase{"CitationPageLinesToNote551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NAME Anna /Berg/", u"2 SOUR @S1@", u"3 PAGE Husförhör 1845-1850, sid ",
                 u"4 CONC 112", u"4 CONT gården Norrby nr 3", u"4 CONC , piga", u"3 DATA", u"4 TEXT Anna, piga",
                 u"0 @S1@ SOUR", u"1 TITL Husförhör Tuna"},
                {u"0 @I1@ INDI", u"1 NAME Anna /Berg/", u"2 SOUR @S1@", u"3 PAGE Husförhör 1845-1850, sid 112",
                 u"3 NOTE PAGE Husförhör 1845-1850, sid 112", u"4 CONT gården Norrby nr 3", u"4 CONC , piga", u"3 DATA",
                 u"4 TEXT Anna, piga", u"0 @S1@ SOUR", u"1 TITL Husförhör Tuna"},
                u" 1 CONT-rad under \"3 PAGE\" -> 3 NOTE med radens text, "},
        // (Another program wrote a citation under SEX as text.)
        RowCase{"SexLinesToNote55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 NAME Anna /Berg/", u"1 SEX F", u"2 CONT 2 SOUR @S1@", u"2 CONT 2 SOUR @S2@",
                 u"1 BIRT", u"2 DATE 1850"},
                {u"0 @I1@ INDI", u"1 NAME Anna /Berg/", u"1 SEX F", u"1 NOTE SEX F", u"2 CONT 2 SOUR @S1@",
                 u"2 CONT 2 SOUR @S2@", u"1 BIRT Y", u"2 DATE 1850"},
                u" 2 CONT-rader under \"1 SEX\" -> 1 NOTE med radens text, "},
        RowCase{"AddressLineLinesToNote551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 ADDR", u"2 ADR1 Storgatan 5", u"3 CONT 123 45 Tuna", u"3 CONT Sverige"},
                {u"0 @I1@ INDI", u"1 RESI", u"2 ADDR", u"3 ADR1 Storgatan 5", u"2 NOTE ADDR / ADR1: Storgatan 5",
                 u"3 CONT 123 45 Tuna", u"3 CONT Sverige"},
                u" 2 CONT-rader under \"3 ADR1\" -> 2 NOTE under RESI med radens text, "},
        // An event's text and its CONC rows go to its NOTE together.
        RowCase{"EventTextWithConcToNote551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 BIRT Född hemma på gården enligt ", u"2 CONC moderns berättelse", u"2 DATE 1850"},
                {u"0 @I1@ INDI", u"1 BIRT Y", u"2 NOTE Född hemma på gården enligt moderns berättelse", u"2 DATE 1850"},
                u" 1 CONC-rad under \"1 BIRT\" sammanfogad med texten, "},
        RowCase{"LinesOfATextStay55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 NOTE Se boken", u"2 CONT 2 SOUR @S1@ enligt ", u"2 CONC prästen",
                 u"1 SOUR Kyrkboken", u"2 CONT sid 4"},
                {u"0 @I1@ INDI", u"1 NOTE Se boken", u"2 CONT 2 SOUR @S1@ enligt ", u"2 CONC prästen",
                 u"1 SOUR Kyrkboken", u"2 CONT sid 4"},
                u""},
        // A note record's id again on its lines ("1 @N1@ CONT").
        RowCase{"RecordIdOnItsLines551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NOTE @N1@", u"0 @N1@ NOTE Folkräkning 1880:", u"1 @N1@ CONT Tuna socken",
                 u"1 @N1@ CONT Anna, piga", u"1 CONC , 19 år"},
                {u"0 @I1@ INDI", u"1 NOTE @N1@", u"0 @N1@ NOTE Folkräkning 1880:", u"1 CONT Tuna socken",
                 u"1 CONT Anna, piga", u"1 CONC , 19 år"},
                u" \"@N1@\" borttaget från 2 rader under posten (bara posten har id:t), "},
        RowCase{"RecordIdOnALine55",
                u"5.5",
                {u"0 @N1@ NOTE Folkräkning 1880:", u"1 @N1@ CONT Tuna socken"},
                {u"0 @N1@ NOTE Folkräkning 1880:", u"1 CONT Tuna socken"},
                u" \"@N1@\" borttaget från 1 rad under posten (bara posten har id:t), "},
        // A source citation under SEX goes beside it, to the person.
        RowCase{
            "SexSourceBeside55",
            u"5.5",
            {u"0 @I1@ INDI", u"1 SEX M", u"2 SOUR @S1@", u"3 PAGE Database online. Year: 1880; ", u"4 CONC Roll: 408",
             u"3 DATA", u"4 TEXT Record for Karl Berg", u"1 BIRT", u"0 @S1@ SOUR", u"1 TITL 1880 Census"},
            {u"0 @I1@ INDI", u"1 SEX M", u"1 SOUR @S1@", u"2 PAGE Database online. Year: 1880; Roll: 408", u"2 DATA",
             u"3 TEXT Record for Karl Berg", u"2 NOTE Gäller SEX M", u"1 BIRT Y", u"0 @S1@ SOUR",
             u"1 TITL 1880 Census"},
            u" \"1 SEX M\" + \"2 SOUR @S1@\" -> \"1 SOUR @S1@\" + \"2 NOTE Gäller SEX M\", "},
        RowCase{
            "SexSourceBeside551",
            u"5.5.1",
            {u"0 @I1@ INDI", u"1 SEX F", u"2 SOUR @S1@", u"0 @S1@ SOUR", u"1 TITL Husförhör"},
            {u"0 @I1@ INDI", u"1 SEX F", u"1 SOUR @S1@", u"2 NOTE Gäller SEX F", u"0 @S1@ SOUR", u"1 TITL Husförhör"},
            u" \"1 SEX F\" + \"2 SOUR @S1@\" -> \"1 SOUR @S1@\" + \"2 NOTE Gäller SEX F\", "},
        // An alias written as a name is a name; one that points stays.
        RowCase{"AliasNameToName551",
                u"5.5.1",
                {u"0 @I1@ INDI", u"1 NAME Elisabet /Berg/", u"1 ALIA Betty", u"1 ALIA @I2@", u"0 @I2@ INDI",
                 u"1 NAME Lisa /Berg/"},
                {u"0 @I1@ INDI", u"1 NAME Elisabet /Berg/", u"1 NAME Betty", u"2 TYPE Alias", u"1 ALIA @I2@",
                 u"0 @I2@ INDI", u"1 NAME Lisa /Berg/"},
                u" \"1 ALIA Betty\" -> \"1 NAME Betty\" + \"2 TYPE Alias\", "},
        RowCase{"AliasNameToName55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"1 ALIA Kalle på Berget", u"1 BIRT"},
                {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"1 NAME Kalle på Berget", u"2 NOTE Alias", u"1 BIRT Y"},
                u" \"1 ALIA Kalle på Berget\" -> \"1 NAME Kalle på Berget\" + \"2 NOTE Alias\", "},
        // An attribute without its text: the fact kept with its kind as TYPE,
        // its place a place (which may be a place or the occupation itself).
        RowCase{
            "AttributeWithoutTextToEvent551",
            u"5.5.1",
            {u"0 @I1@ INDI", u"1 OCCU ", u"2 DATE 1881", u"2 PLAC Farmer of 282 acres", u"1 OCCU Bonde"},
            {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE OCCU", u"2 DATE 1881", u"2 PLAC Farmer of 282 acres", u"1 OCCU Bonde"},
            u" \"1 OCCU\" -> \"1 EVEN\" + \"2 TYPE OCCU\", "},
        RowCase{"AttributeWithoutTextToEvent55",
                u"5.5",
                {u"0 @I1@ INDI", u"1 EDUC", u"2 DATE 1916", u"2 PLAC Uppsala"},
                {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE EDUC", u"2 DATE 1916", u"2 PLAC Uppsala"},
                u" \"1 EDUC\" -> \"1 EVEN\" + \"2 TYPE EDUC\", "},
        // A submitter record names the submitter.
        RowCase{"SubmitterWithoutName55",
                u"5.5",
                {u"0 @U2@ SUBM", u"1 ADDR Storgatan 5"},
                {u"0 @U2@ SUBM", u"1 NAME Okänd inskickare", u"1 ADDR Storgatan 5"},
                u" \"1 NAME Okänd inskickare\" tillagd i \"0 @U2@ SUBM\" (namnet saknades), "},
        RowCase{"SubmitterWithoutName551",
                u"5.5.1",
                {u"0 @U2@ SUBM"},
                {u"0 @U2@ SUBM", u"1 NAME Okänd inskickare"},
                u" \"1 NAME Okänd inskickare\" tillagd i \"0 @U2@ SUBM\" (namnet saknades), "}),
    [](const auto& info) { return std::string(info.param.name); });

// Each place with its bound of a value: a value of the bound's length stays,
// one character more is cut to the bound (its whole text goes to a NOTE). 0:
// no bound (a text that goes on in CONC rows, a file path): a value of 200
// characters stays.
struct BoundCase {
    std::u16string_view version;
    Rows above;                // the rows of the record above the row
    std::u16string_view head;  // the row's level and tag
    std::size_t bound;
};

const BoundCase kBounds[] = {
    {u"5.5.1", {u"0 @I1@ INDI"}, u"1 TITL", 120},
    {u"5.5.1", {u"0 @S1@ SOUR"}, u"1 TITL", 0},
    {u"5.5.1", {u"0 @I1@ INDI"}, u"1 NOTE", 0},
    {u"5.5", {u"0 @I1@ INDI"}, u"1 NAME", 120},
    {u"5.5.1", {u"0 @U2@ SUBM"}, u"1 NAME", 60},
    {u"5.5.1", {u"0 @R1@ REPO"}, u"1 NAME", 90},
    {u"5.5.1", {u"0 @S1@ SOUR", u"0 @I1@ INDI", u"1 SOUR @S1@"}, u"2 EVEN", 15},
    {u"5.5", {u"0 @S1@ SOUR", u"1 DATA"}, u"2 EVEN", 90},
    {u"5.5.1", {u"0 @I1@ INDI", u"1 NAME Karl /Berg/"}, u"2 TYPE", 30},
    {u"5.5.1", {u"0 @I1@ INDI", u"1 NAME Karl /Berg/"}, u"2 NICK", 30},
    {u"5.5.1", {u"0 @I1@ INDI", u"1 REFN 12"}, u"2 TYPE", 40},
    {u"5.5.1", {u"0 @I1@ INDI", u"1 EVEN"}, u"2 TYPE", 90},
    {u"5.5", {u"0 @I1@ INDI", u"1 DEAT"}, u"2 CAUS", 90},
    {u"5.5", {u"0 @I1@ INDI", u"1 BIRT"}, u"2 PLAC", 120},
    {u"5.5.1", {u"0 @I1@ INDI", u"1 OBJE"}, u"2 FILE", 0},
};

TEST(StrictBounds, EachPlaceKeepsItsOwnBound) {
    for (const BoundCase& c : kBounds) {
        const std::size_t length = c.bound == 0 ? 200 : c.bound;
        for (const std::size_t n : {length, length + (c.bound == 0 ? 0 : 1)}) {
            SCOPED_TRACE(Utf8(c.head) + " of " + std::to_string(n) + " characters in " + Utf8(c.version));
            Rows body = c.above;
            body.push_back(std::u16string(c.head) + u" " + std::u16string(n, u'x'));
            const Rows out = Body(RunPass(Wrapped(c.version, body), true).corrected);
            const auto row = std::find_if(out.begin(), out.end(), [&](const std::u16string& r) {
                return r.starts_with(std::u16string(c.head) + u" ");
            });
            ASSERT_NE(row, out.end()) << Show(out);
            EXPECT_EQ(row->size() - c.head.size() - 1, std::min(n, length)) << Show(out);
        }
    }
}

// The events of a person and a family: a value other than "Y" goes below the
// event (a year to DATE), the bare row gets the "Y" the correction gives it
// where the version allows one; a "Y" stays where the version allows it.
// RESI is an event too (its text a place); an attribute keeps its value.
struct EventCase {
    std::u16string_view version;
    std::u16string_view record, row;
    Rows expected;
};

const EventCase kEventCases[] = {
    {u"5.5", u"0 @I1@ INDI", u"1 BIRT 1850", {u"1 BIRT Y", u"2 DATE 1850"}},
    {u"5.5.1", u"0 @I1@ INDI", u"1 BIRT 1850", {u"1 BIRT Y", u"2 DATE 1850"}},
    {u"5.5", u"0 @I1@ INDI", u"1 DEAT 1850", {u"1 DEAT", u"2 DATE 1850"}},
    {u"5.5.1", u"0 @I1@ INDI", u"1 DEAT Y", {u"1 DEAT Y"}},
    {u"5.5", u"0 @I1@ INDI", u"1 BURI 1850", {u"1 BURI Y", u"2 DATE 1850"}},
    {u"5.5.1", u"0 @I1@ INDI", u"1 BURI 1850", {u"1 BURI", u"2 DATE 1850"}},
    {u"5.5", u"0 @I1@ INDI", u"1 CREM Y", {u"1 CREM Y"}},
    {u"5.5", u"0 @I1@ INDI", u"1 ADOP 1850", {u"1 ADOP Y", u"2 DATE 1850"}},
    {u"5.5.1", u"0 @I1@ INDI", u"1 ADOP 1850", {u"1 ADOP", u"2 DATE 1850"}},
    {u"5.5.1", u"0 @I1@ INDI", u"1 RESI 1850", {u"1 RESI", u"2 DATE 1850"}},
    {u"5.5", u"0 @I1@ INDI", u"1 RESI Tuna", {u"1 RESI", u"2 PLAC Tuna"}},
    {u"5.5.1", u"0 @I1@ INDI", u"1 CREM Tuna", {u"1 CREM", u"2 PLAC Tuna"}},
    {u"5.5.1", u"0 @I1@ INDI", u"1 OCCU 1850", {u"1 OCCU 1850"}},
    {u"5.5", u"0 @I1@ INDI", u"1 MARR 1850", {u"1 MARR 1850"}},
    {u"5.5", u"0 @F1@ FAM", u"1 MARR 1850", {u"1 MARR Y", u"2 DATE 1850"}},
    {u"5.5.1", u"0 @F1@ FAM", u"1 MARR Y", {u"1 MARR Y"}},
    {u"5.5", u"0 @F1@ FAM", u"1 ENGA 1850", {u"1 ENGA Y", u"2 DATE 1850"}},
    {u"5.5.1", u"0 @F1@ FAM", u"1 ENGA 1850", {u"1 ENGA", u"2 DATE 1850"}},
    {u"5.5", u"0 @F1@ FAM", u"1 DIV Y", {u"1 DIV Y"}},
    {u"5.5.1", u"0 @F1@ FAM", u"1 DIV 1850", {u"1 DIV", u"2 DATE 1850"}},
    {u"5.5.1", u"0 @F1@ FAM", u"1 DIV Y", {u"1 DIV"}},
    {u"5.5.1", u"0 @F1@ FAM", u"1 ANUL Y", {u"1 ANUL"}},
    {u"5.5", u"0 @F1@ FAM", u"1 ANUL Y", {u"1 ANUL Y"}},
    {u"5.5.1", u"0 @I1@ INDI", u"1 BIRT Y", {u"1 BIRT Y"}},
    {u"5.5.1", u"0 @I1@ INDI", u"1 OCCU Y", {u"1 OCCU Y"}},
    {u"5.5.1", u"0 @N1@ NOTE", u"1 DIV Y", {u"1 DIV Y"}},
    {u"5.5", u"0 @F1@ FAM", u"1 RESI 1850", {u"1 RESI", u"2 DATE 1850"}},
    {u"5.5.1", u"0 @F1@ FAM", u"1 EVEN Flytt", {u"1 EVEN Flytt"}},
};

TEST(StrictEvents, ValueGoesBelowUnlessTheVersionTakesIt) {
    for (const EventCase& c : kEventCases) {
        SCOPED_TRACE(Utf8(c.record) + " / " + Utf8(c.row) + " in " + Utf8(c.version));
        const Rows out = Body(
            RunPass(Wrapped(c.version, {std::u16string(c.record), std::u16string(c.row)}), true).corrected);
        Rows expected = {std::u16string(c.record)};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Show(out), Show(expected));
    }
}

// Address rows directly under a person (and a 5.5.1 family) stand in a
// residence; rows side by side share one, their own rows go with them.
TEST(StrictResidence, AddressRowsGoIntoOneResidence) {
    struct Case {
        std::u16string_view version;
        Rows rows, expected;
        const char* why;
    };
    const Case cases[] = {
        {u"5.5.1",
         {u"0 @I1@ INDI", u"1 ADDR Storgatan 5", u"2 CONT 123 45 Tuna", u"2 CITY Tuna", u"1 PHON 08-123",
          u"1 WWW http://berg.se"},
         {u"0 @I1@ INDI", u"1 RESI", u"2 ADDR Storgatan 5", u"3 CONT 123 45 Tuna", u"3 CITY Tuna", u"2 PHON 08-123",
          u"2 WWW http://berg.se"},
         "rows side by side, with their own rows"},
        {u"5.5.1",
         {u"0 @I1@ INDI", u"1 PHON 08-123", u"1 BIRT Y", u"1 FAX 08-124"},
         {u"0 @I1@ INDI", u"1 RESI", u"2 PHON 08-123", u"1 BIRT Y", u"1 RESI", u"2 FAX 08-124"},
         "rows apart: a residence each"},
        {u"5.5", {u"0 @I1@ INDI", u"1 ADDR Storgatan 5"}, {u"0 @I1@ INDI", u"1 RESI", u"2 ADDR Storgatan 5"}, "5.5"},
        {u"5.5.1",
         {u"0 @F1@ FAM", u"1 ADDR Storgatan 5"},
         {u"0 @F1@ FAM", u"1 RESI", u"2 ADDR Storgatan 5"},
         "a 5.5.1 family"},
        {u"5.5",
         {u"0 @F1@ FAM", u"1 ADDR Storgatan 5"},
         {u"0 @F1@ FAM", u"1 ADDR Storgatan 5"},
         "a 5.5 family has no residence"},
        {u"5.5.1",
         {u"0 @I1@ INDI", u"1 RESI", u"2 ADDR Storgatan 5"},
         {u"0 @I1@ INDI", u"1 RESI", u"2 ADDR Storgatan 5"},
         "already in a residence"},
        {u"5.5.1",
         {u"0 @R1@ REPO", u"1 NAME Arkivet", u"1 ADDR Storgatan 5"},
         {u"0 @R1@ REPO", u"1 NAME Arkivet", u"1 ADDR Storgatan 5"},
         "a repository takes its address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Rows out = Body(RunPass(Wrapped(c.version, c.rows), true).corrected);
        EXPECT_EQ(Show(out), Show(c.expected));
    }
}

// The header's source DATA takes no NOTE: a long date's text goes to the
// header's NOTE, as a CONT row when the header has one.
TEST(StrictFile, LongDateOfTheHeadersSourceGoesToTheHeadersNote) {
    for (const bool noted : {false, true}) {
        for (const std::u16string_view version : {u"5.5", u"5.5.1"}) {
            Rows source = {u"0 HEAD",
                           u"1 SOUR KVISTRA",
                           u"2 DATA Kyrkbok",
                           u"3 DATE troligen 1711 men osäker uppgift",
                           u"1 SUBM @U1@",
                           u"1 GEDC",
                           u"2 VERS " + std::u16string(version),
                           u"2 FORM LINEAGE-LINKED",
                           u"1 CHAR UTF-8",
                           u"0 @U1@ SUBM",
                           u"1 NAME Anna",
                           u"0 TRLR"};
            if (noted) source.insert(source.begin() + 9, {u"1 NOTE Kort", u"2 CONT om filen"});
            const Pass p = RunPass(source, true);
            const std::u16string kept = u"SOUR KVISTRA / DATA Kyrkbok / DATE: troligen 1711 men osäker uppgift";
            const auto at = std::find(p.corrected.begin(), p.corrected.end(), (noted ? u"2 CONT " : u"1 NOTE ") + kept);
            ASSERT_NE(at, p.corrected.end()) << Show(p.corrected);
            if (noted) EXPECT_EQ(*(at - 1), u"2 CONT om filen");
            EXPECT_NE(std::find(p.corrected.begin(), p.corrected.end(), u"3 DATE INT 1711 (se notering)"),
                      p.corrected.end());
            EXPECT_NE(p.errors.find(noted ? u" \"3 NOTE\" bredvid DATE -> 2 CONT under NOTE, "
                                          : u" \"3 NOTE\" bredvid DATE -> 1 NOTE under HEAD, "),
                      std::u16string::npos)
                << Utf8(p.errors);
            std::vector<Problem> problems;
            EXPECT_EQ(Errors(p.corrected, &problems), 0) << Describe(problems) << Show(p.corrected);
            EXPECT_EQ(Show(RunPass(p.corrected, true).corrected), Show(p.corrected));
        }
    }
}

// --- The header and the file's required rows ---------------------------------

// A header gets the rows it lacks; a file whose first record is not the
// header gets the header, before that record, and the rows after it meet the
// rules of the version it names.
struct HeaderCase {
    const char* name;
    Rows source, expected;
    std::vector<std::u16string_view> pieces;  // of the error list
};

class StrictHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(StrictHeaders, GetWhatTheyLack) {
    const HeaderCase& c = GetParam();
    const Pass p = RunPass(c.source, true);
    EXPECT_EQ(Show(p.corrected), Show(c.expected));
    for (std::u16string_view piece : c.pieces)
        EXPECT_NE(p.errors.find(piece), std::u16string::npos) << Utf8(piece) << "\n" << Utf8(p.errors);
    std::vector<Problem> problems;
    EXPECT_EQ(Errors(p.corrected, &problems), 0) << Describe(problems);
    EXPECT_EQ(Show(RunPass(p.corrected, true).corrected), Show(p.corrected));
}

INSTANTIATE_TEST_SUITE_P(
    Files, StrictHeaders,
    ::testing::Values(
        HeaderCase{
            "HeaderWithoutItsRows",
            {u"0 HEAD", u"1 SOUR HOLGER", u"1 NOTE Kort", u"0 @I1@ INDI", u"1 NAME Karl /Berg/"},
            {u"0 HEAD", u"1 CHAR UTF-8", u"1 SOUR HOLGER_8.0", u"2 NAME HOLGER_8.0_CORRECTION_kvistra", u"1 NOTE Kort",
             u"1 GEDC", u"2 VERS 5.5.1", u"2 FORM LINEAGE-LINKED", u"1 SUBM @S0@", u"0 @I1@ INDI",
             u"1 NAME Karl /Berg/", u"0 @S0@ SUBM", u"1 NAME Okänd inskickare", u"0 TRLR"},
            {u" \"1 CHAR UTF-8\" tillagd, ", u" \"1 GEDC\", \"2 VERS 5.5.1\" och \"2 FORM LINEAGE-LINKED\" tillagda, ",
             u" \"1 SUBM @S0@\" tillagd, ", u" \"0 @S0@ SUBM\" tillagd (huvudets inskickare saknades), ",
             u" \"0 TRLR\" tillagd, "}},
        HeaderCase{"NoHeader",
                   {u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"1 BIRT", u"2 DATE ca 1850", u"1 FORE Kalle"},
                   {u"0 HEAD", u"1 CHAR UTF-8", u"1 SOUR KVISTRA", u"1 GEDC", u"2 VERS 5.5.1", u"2 FORM LINEAGE-LINKED",
                    u"1 SUBM @S0@", u"0 @I1@ INDI", u"1 NAME Karl /Berg/", u"2 NICK Kalle", u"1 BIRT Y",
                    u"2 DATE ABT 1850", u"0 @S0@ SUBM", u"1 NAME Okänd inskickare", u"0 TRLR"},
                   {u" \"0 HEAD\" tillagd, ", u" \"1 SOUR KVISTRA\" tillagd, ", u" \"0 TRLR\" tillagd, "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrictFile, LateCharMovesFirstAndTrailerMovesLast) {
    Rows source = {u"0 HEAD",  u"1 SOUR X", u"1 SUBM @U1@", u"1 GEDC", u"2 VERS 5.5", u"2 FORM LINEAGE-LINKED",
                   u"1 NOTE a"};
    for (int i = 0; i < 6; ++i) source.push_back(u"2 CONT b");
    source.insert(source.end(), {u"1 CHAR ANSEL", u"0 @U1@ SUBM", u"1 NAME A", u"0 TRLR", u"0 @N1@ NOTE sist"});
    const Pass p = RunPass(source, true, u"UNICODE");
    ASSERT_GT(p.corrected.size(), 3u);
    EXPECT_EQ(p.corrected[1], u"1 CHAR UNICODE");
    EXPECT_EQ(p.corrected.back(), u"0 TRLR");
    EXPECT_EQ(p.corrected[p.corrected.size() - 2], u"0 @N1@ NOTE sist");
    EXPECT_NE(p.errors.find(u" \"1 CHAR\" flyttad först i huvudet, "), std::u16string::npos) << Utf8(p.errors);
    EXPECT_NE(p.errors.find(u" \"0 TRLR\" flyttad sist i filen, "), std::u16string::npos) << Utf8(p.errors);
    EXPECT_EQ(Show(RunPass(p.corrected, true, u"UNICODE").corrected), Show(p.corrected));
}

// The exporter's submitter record behind the header keeps its place; one
// behind another record does not leave the header's link in that record.
TEST(StrictFile, SubmitterLinkStaysInTheHeader) {
    const Rows near = {u"0 HEAD",       u"1 SOUR HOLGER", u"1 GEDC",     u"2 VERS 5.5.1", u"2 FORM LINEAGE-LINKED",
                       u"1 CHAR ANSEL", u"0 @S1@ SUBM",   u"1 NAME Åsa", u"0 TRLR"};
    Pass p = RunPass(near, true);
    EXPECT_EQ(Errors(p.corrected), 0) << Show(p.corrected);
    EXPECT_EQ(std::count(p.corrected.begin(), p.corrected.end(), u"1 SUBM @S0@"), 1);
    const auto link = std::find(p.corrected.begin(), p.corrected.end(), u"1 SUBM @S0@");
    ASSERT_NE(link, p.corrected.end());
    EXPECT_EQ(*(link + 1), u"0 @S0@ SUBM");

    Rows far = near;
    far.insert(far.begin() + 6, {u"0 @I1@ INDI", u"1 NAME Karl"});
    p = RunPass(far, true);
    std::vector<Problem> problems;
    EXPECT_EQ(Errors(p.corrected, &problems), 0) << Describe(problems) << Show(p.corrected);
    EXPECT_EQ(std::count(p.corrected.begin(), p.corrected.end(), u"1 SUBM @S0@"), 1);
}

// The long source mark the correction writes is cut to 20 characters; the
// whole mark stays beside the exporter's own name.
TEST(StrictFile, SourceMarkWithinTwentyCharacters) {
    const Rows source = {u"0 HEAD",       u"1 SOUR HOLGER",         u"2 VERS 8.0",   u"2 NAME Holger", u"1 GEDC",
                         u"2 VERS 5.5.1", u"2 FORM LINEAGE-LINKED", u"1 CHAR ANSEL", u"0 @S1@ SUBM",   u"1 NAME Åsa",
                         u"0 TRLR"};
    const Pass p = RunPass(source, true);
    EXPECT_EQ(p.corrected[1], u"1 SOUR HOLGER_8.0");
    EXPECT_EQ(p.corrected[3], u"2 NAME Holger (HOLGER_8.0_CORRECTION_kvistra)");
    EXPECT_NE(p.errors.find(u" 1 SOUR HOLGER_8.0_CORRECTION_kvistra -> 1 SOUR HOLGER_8.0 + 2 NAME, "),
              std::u16string::npos)
        << Utf8(p.errors);
}

// The VERS of a character set goes when the CHAR row names another set; it
// stays when the file is saved in the set it names.
TEST(StrictFile, CharVersionGoesWithTheCharacterSet) {
    struct Case {
        std::u16string_view version, saveType;
        bool kept;
    };
    for (const Case& c : {Case{u"5.5", u"UTF-8", false}, Case{u"5.5.1", u"UTF-8", false}, Case{u"5.5", u"ANSEL", true},
                          Case{u"5.5.1", u"ANSEL", true}}) {
        SCOPED_TRACE(Utf8(c.version) + " " + Utf8(c.saveType));
        const Rows source = {u"0 HEAD",
                             u"1 SOUR KVISTRA",
                             u"1 SUBM @U1@",
                             u"1 GEDC",
                             u"2 VERS " + std::u16string(c.version),
                             u"2 FORM LINEAGE-LINKED",
                             u"1 CHAR ANSEL",
                             u"2 VERS ANSI Z39.47-1985",
                             u"0 @U1@ SUBM",
                             u"1 NAME Anna",
                             u"0 TRLR"};
        const Pass p = RunPass(source, true, c.saveType);
        const bool kept = std::find(p.corrected.begin(), p.corrected.end(), u"2 VERS ANSI Z39.47-1985") !=
                          p.corrected.end();
        EXPECT_EQ(kept, c.kept) << Show(p.corrected);
        EXPECT_EQ(
            p.errors.find(
                u" \"2 VERS ANSI Z39.47-1985\" under CHAR borttagen: teckenupps\u00e4ttningen \u00e4r nu UTF-8, ") !=
                std::u16string::npos,
            !c.kept)
            << Utf8(p.errors);
        std::vector<Problem> problems;
        EXPECT_EQ(Errors(p.corrected, &problems), 0) << Describe(problems);
        EXPECT_EQ(Show(RunPass(p.corrected, true, c.saveType).corrected), Show(p.corrected));
    }
}

// Holger's own tags in the header go with their rows, as in the records,
// also before the version row; the default correction leaves them there.
TEST(StrictFile, HolgersTagsInTheHeaderGo) {
    for (const std::u16string_view version : {u"5.5", u"5.5.1"}) {
        SCOPED_TRACE(Utf8(version));
        const Rows source = {u"0 HEAD",
                             u"1 SOUR HOLGER",
                             u"2 VERS 8.0",
                             u"2 _H8S 8.0.3",
                             u"3 TIME 12:00",
                             u"2 NAME Holger",
                             u"1 SUBM @U1@",
                             u"1 GEDC",
                             u"2 VERS " + std::u16string(version),
                             u"2 FORM LINEAGE-LINKED",
                             u"1 CHAR UTF-8",
                             u"1 _HDP x",
                             u"0 @U1@ SUBM",
                             u"1 NAME Anna",
                             u"0 TRLR"};
        const Pass p = RunPass(source, true);
        for (const auto& r : p.corrected) EXPECT_EQ(r.find(u" _H"), std::u16string::npos) << Utf8(r);
        EXPECT_NE(p.errors.find(u" \"_H8S\" borttagen med 1 underrad, "), std::u16string::npos) << Utf8(p.errors);
        std::vector<Problem> problems;
        EXPECT_EQ(Errors(p.corrected, &problems), 0) << Describe(problems);
        EXPECT_EQ(Show(RunPass(p.corrected, true).corrected), Show(p.corrected));
        const Pass plain = RunPass(source, false);
        EXPECT_NE(std::find(plain.corrected.begin(), plain.corrected.end(), u"2 _H8S 8.0.3"), plain.corrected.end());
    }
}

// Without the option the pass is the default one, row for row.
TEST(StrictFile, OffByDefault) {
    TGedCom_Converts engine;
    EXPECT_FALSE(engine.Strict());
    const Rows source = Wrapped(u"5.5.1", {u"0 @I1@ INDI", u"1 FORE Kalle", u"1 BIRT", u"2 DATE ca 1850",
                                           u"1 EVEN Flyttning", u"2 TYPE Flyttning"});
    const Pass p = RunPass(source, false);
    const Rows body = Body(p.corrected);
    EXPECT_EQ(Show(body), Show({u"0 @I1@ INDI", u"1 NICK Kalle", u"1 BIRT Y", u"2 DATE 1850", u"1 EVEN Flyttning",
                                u"2 TYPE Kort text 2"}));
}

// --- Whole files ---------------------------------------------------------------

// Every word of every source value, as the words of the output's texts (a
// text and its CONC rows joined), apart from what the default correction
// drops or rewrites by its own rules: underscore tags and their rows, date
// placeholders, the "?" and "+" of names, the header's CHAR and FORM rows and
// source mark, media type rows. A DATE value may instead appear converted.
std::set<std::u16string> OutputWords(const Rows& rows) {
    std::set<std::u16string> words;
    std::vector<std::u16string> texts;
    for (const auto& r : rows) {
        const std::size_t a = r.find(u' ');
        if (a == std::u16string::npos) continue;
        std::size_t t = a + 1;
        if (t < r.size() && r[t] == u'@') t = r.find(u' ', t) + 1;
        const std::size_t v = r.find(u' ', t);
        const std::u16string tag = r.substr(t, v == std::u16string::npos ? std::u16string::npos : v - t);
        const std::u16string value = v == std::u16string::npos ? u"" : r.substr(v + 1);
        if (tag == u"CONC" && !texts.empty()) texts.back() += value;
        else texts.push_back(value);
    }
    for (const auto& text : texts) {
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && text[i] == u' ') ++i;
            const std::size_t b = i;
            while (i < text.size() && text[i] != u' ') ++i;
            // a date phrase's parentheses are no part of its words
            std::u16string_view w(text.data() + b, i - b);
            if (!w.empty() && w.front() == u'(') w.remove_prefix(1);
            if (!w.empty() && w.back() == u')') w.remove_suffix(1);
            if (!w.empty()) words.emplace(w);
        }
    }
    return words;
}

struct SourceRow {
    int level;
    std::u16string tag, value;
};

SourceRow Split(const std::u16string& r) {
    SourceRow s{-1, {}, {}};
    const std::size_t a = r.find(u' ');
    if (a == std::u16string::npos || a == 0) return s;
    s.level = std::stoi(std::string(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(a)));
    std::size_t t = a + 1;
    while (t < r.size() && r[t] == u' ') ++t;
    if (t < r.size() && r[t] == u'@') {
        t = r.find(u' ', t);
        if (t == std::u16string::npos) return s;
        ++t;
    }
    const std::size_t v = r.find(u' ', t);
    s.tag = r.substr(t, v == std::u16string::npos ? std::u16string::npos : v - t);
    if (v != std::u16string::npos) s.value = r.substr(v + 1);
    return s;
}

void ExpectNoWordLost(const Rows& source, const Rows& strict) {
    static const DateTest dates("sv_SE");
    const bool v551 = std::find(source.begin(), source.end(), u"2 VERS 5.5") == source.end();
    const std::set<std::u16string> words = OutputWords(strict);
    // The source's texts, a text and its CONC rows joined as in the output.
    std::vector<std::pair<std::u16string, std::u16string>> texts;  // row, value
    int skipBelow = -1;
    for (const auto& r : source) {
        SourceRow s = Split(r);
        if (s.level < 0) continue;
        if (skipBelow >= 0 && s.level > skipBelow) continue;
        skipBelow = -1;
        if (!s.tag.empty() && s.tag[0] == u'_') {
            skipBelow = s.level;
            continue;
        }
        if (s.tag == u"CHAR" || s.tag == u"FORM" || s.tag == u"MEDI" || (s.level == 1 && s.tag == u"SOUR")) continue;
        if (s.tag == u"TYPE" && (s.value == u"PHOTO" || s.value == u"DOCUMENT" || s.value == u"VIDEO")) continue;
        std::u16string value = s.value;
        if (s.tag == u"NAME") std::erase_if(value, [](char16_t c) { return c == u'?' || c == u'+'; });
        if (s.tag == u"DATE") {
            if (value == u"-" || value == u"--" || value == u"?") continue;
            const std::u16string converted = ConvertedDate(value, dates, v551);
            if (!converted.empty()) value = converted;
        }
        if (s.tag == u"CONC" && !texts.empty()) texts.back().second += value;
        else texts.emplace_back(r, value);
    }
    for (const auto& [r, value] : texts) {
        std::size_t i = 0;
        while (i < value.size()) {
            while (i < value.size() && value[i] == u' ') ++i;
            const std::size_t b = i;
            while (i < value.size() && value[i] != u' ') ++i;
            if (i == b) continue;
            const std::u16string word = value.substr(b, i - b);
            EXPECT_TRUE(words.contains(word)) << "\"" << Utf8(word) << "\" of \"" << Utf8(r) << "\" is lost";
        }
    }
}

// Rows that come out as they went in keep their parent's tag, or the one a
// named rule gives them.
void ExpectParentsKept(const Rows& source, const Rows& strict) {
    static const std::map<std::u16string, std::u16string> kRenamed = {{u"REMA", u"NOTE"}, {u"FORE", u"NICK"},
                                                                      {u"PARI", u"NOTE"}, {u"INFO", u"NOTE"},
                                                                      {u"MISC", u"NOTE"}, {u"COMM", u"EMAIL"}};
    static const std::set<std::pair<std::u16string, std::u16string>> kMoved = {
        {u"NICK", u"NAME"}, {u"EMAIL", u"RESI"}, {u"FORM", u"FILE"}, {u"DATE", u"EVEN"},
        {u"PLAC", u"EVEN"}, {u"NOTE", u"EVEN"},  {u"CHAR", u"HEAD"}, {u"SUBM", u"HEAD"}};
    auto parents = [](const Rows& rows) {
        std::multimap<std::u16string, std::u16string> out;  // row -> parent tag
        std::vector<std::u16string> stack;
        for (const auto& r : rows) {
            const SourceRow s = Split(r);
            if (s.level < 0) continue;
            stack.resize(static_cast<std::size_t>(s.level));
            out.emplace(r, s.level == 0 ? u"" : stack.back());
            stack.push_back(s.tag);
        }
        return out;
    };
    const auto before = parents(source), after = parents(strict);
    for (const auto& [row, parent] : before) {
        auto [b, e] = after.equal_range(row);
        if (b == e) continue;  // changed by a rule
        const std::u16string expected = kRenamed.contains(parent) ? kRenamed.at(parent) : parent;
        bool found = false;
        for (auto it = b; it != e; ++it)
            found = found || it->second == expected || it->second == parent ||
                    kMoved.contains({Split(row).tag, it->second});
        EXPECT_TRUE(found) << Utf8(row) << " was under " << Utf8(parent) << ", now under " << Utf8(b->second);
    }
}

void ExpectStrictFile(const Rows& source, std::u16string_view saveType = u"UTF-8") {
    const Pass strict = RunPass(source, true, saveType);
    std::vector<Problem> problems;
    EXPECT_EQ(Errors(strict.corrected, &problems), 0) << Describe(problems);
    ExpectNoWordLost(source, strict.corrected);
    ExpectParentsKept(source, strict.corrected);
    const Pass again = RunPass(strict.corrected, true, saveType);
    EXPECT_TRUE(again.corrected == strict.corrected) << "not the same rows the second time";
}

TEST(StrictWholeFiles, ExampleExport) {
    ExpectStrictFile(FileRows(std::string(KVISTRA_SOURCE_DIR) + "/examples/holger-export.ged", kEncUnknown));
}

TEST(StrictWholeFiles, EngineExporterFixture) {
    ExpectStrictFile(FileRows(std::string(KVISTRA_SOURCE_DIR) + "/tests/engine/data/exporter.ged", kEncUtf8));
}

// The fixtures of the kinds real exports hold.
class RealExportFixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(RealExportFixtures, PassTheCheckerWithoutLoss) {
    ExpectStrictFile(FileRows(std::string(KVISTRA_SOURCE_DIR) + "/tests/cli/data/" + GetParam(), kEncUtf8));
}

INSTANTIATE_TEST_SUITE_P(Files, RealExportFixtures,
                         ::testing::Values("conc-split.ged", "gedcom-go-header.ged", "mixed-case-dates.ged",
                                           "own-submitter-link.ged", "valued-events.ged"),
                         [](const auto& info) {
                             std::string n = info.param;
                             n = n.substr(0, n.find('.'));
                             std::erase(n, '-');
                             return n;
                         });

class GeneratedExport : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(GeneratedExport, PassesTheCheckerWithoutLoss) {
    MemoryLineList file;
    bench::WriteExporterFile(file, 2000, GetParam());
    ExpectStrictFile(file.Lines());
}

INSTANTIATE_TEST_SUITE_P(Versions, GeneratedExport, ::testing::Values(u"5.5", u"5.5.1"));

}  // namespace
}  // namespace kvistra
