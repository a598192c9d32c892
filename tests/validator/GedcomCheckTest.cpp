// Table tests of the GEDCOM checker: for each rule the smallest rows that
// show its problem, the rows of a whole header, the CHAR row against the
// file's encoding, and two hand-written valid files that give no problem.

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CheckTestSupport.h"
#include "GedcomCheck.h"
#include "LineList.h"

namespace kvistra {
namespace {

using K = ProblemKind;
using S = Severity;
using checktest::CheckRows;
using checktest::Describe;
using checktest::Lines;
using checktest::ReadUtf8File;
using checktest::Utf8;

// A minimal valid file around the body rows; the body starts at row 10.
constexpr int kBodyStart = 10;
// Builds a minimal valid file around the body: nine header and submitter rows, then the body,
// which is why kBodyStart is 10. The version string goes into the VERS row, and the CHAR row
// depends on it: ANSEL for exactly "5.5" and UTF-8 for anything else. With UTF-8 under 5.5,
// CharUtf8In55 reports BadCharValue, so this choice keeps the wrapper itself free of problems for
// both versions.
std::vector<std::u16string> Wrapped(std::u16string_view version, const std::vector<std::u16string>& body) {
    return checktest::Wrapped({u"0 HEAD", u"1 SOUR KVISTRA", u"1 SUBM @U1@", u"1 GEDC",
                               u"2 VERS " + std::u16string(version), u"2 FORM LINEAGE-LINKED",
                               version == u"5.5" ? u"1 CHAR ANSEL" : u"1 CHAR UTF-8", u"0 @U1@ SUBM", u"1 NAME Anna"},
                              body);
}

// One table row for BodyRows: a body that must give exactly one problem, and the kind, row and
// severity that problem must have.
struct BodyCase {
    const char* name;
    std::u16string_view version;
    std::vector<std::u16string> body;
    ProblemKind kind;
    // Translated to a file row as kBodyStart - 1 + bodyRow, so bodyRow 2 means file row 11.
    int bodyRow;  // 1-based within the body
    // Defaults to Error, so only the warning cases have to name a severity.
    Severity severity = S::Error;
};

// Parameterised fixture shared by the LineSyntax, Tags, MediaLinks, Values and ValueLengths
// instantiations below.
class BodyRows : public ::testing::TestWithParam<BodyCase> {};

// Each case shows exactly one problem, of its kind, on its row.
TEST_P(BodyRows, ReportsExactlyTheOneProblem) {
    // Each case's version picks both the header's VERS and its CHAR row through Wrapped.
    const BodyCase& c = GetParam();
    const auto problems = CheckRows(Wrapped(c.version, c.body));
    // ASSERT rather than EXPECT, so the test stops before indexing problems[0] when the count is
    // wrong. Describe prints every problem found, which helps when the count is off.
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].kind, c.kind) << Describe(problems);
    // Example: a body of two rows whose second row is bad gives 10 - 1 + 2 = 11.
    EXPECT_EQ(problems[0].row, kBodyStart - 1 + c.bodyRow) << Describe(problems);
    EXPECT_EQ(problems[0].severity, c.severity) << Describe(problems);
    // Every reported problem must carry a message, not only a kind.
    EXPECT_FALSE(problems[0].text.empty());
}

// Kept at namespace scope so the TooLong case below can use it. The 12 characters of "0 @N1@ NOTE
// " plus 244 fill characters give the length noted here.
const std::u16string kLong = u"0 @N1@ NOTE " + std::u16string(244, u'x');  // 256 characters

// Malformed rows, one fault each. "01" and "100" are both BadLevel, while going from level 1 to
// level 3 is a LevelJump on the deeper row. An empty tag after "1 " is BadTag. The lambda passed
// last turns each case's name into the gtest test name, so names must be unique within the
// instantiation and valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    LineSyntax, BodyRows,
    ::testing::Values(BodyCase{"EmptyLine", u"5.5.1", {u"0 @I1@ INDI", u""}, K::EmptyLine, 2, S::Warning},
                      BodyCase{
                          "LeadingBlank", u"5.5.1", {u"0 @I1@ INDI", u"  1 SEX M"}, K::LeadingBlank, 2, S::Warning},
                      BodyCase{"NoLevel", u"5.5.1", {u"0 @I1@ INDI", u"SEX M"}, K::BadLevel, 2},
                      BodyCase{"LeadingZero", u"5.5.1", {u"0 @I1@ INDI", u"01 SEX M"}, K::BadLevel, 2},
                      BodyCase{"LevelOver99", u"5.5.1", {u"0 @I1@ INDI", u"100 SEX M"}, K::BadLevel, 2},
                      BodyCase{"LevelJump", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"3 DATE 1850"}, K::LevelJump, 3},
                      BodyCase{"TwoBlanks", u"5.5.1", {u"0 @I1@ INDI", u"1  SEX M"}, K::BadDelimiter, 2},
                      BodyCase{"NoBlankAfterLevel", u"5.5.1", {u"0 @I1@ INDI", u"1SEX M"}, K::BadDelimiter, 2},
                      BodyCase{"XrefUnclosed", u"5.5.1", {u"0 @I1 INDI"}, K::BadXref, 1},
                      BodyCase{"XrefTooLong", u"5.5.1", {u"0 @I12345678901234567890@ INDI"}, K::BadXref, 1},
                      BodyCase{"XrefBelowLevel0", u"5.5.1", {u"0 @I1@ INDI", u"1 @X1@ SEX M"}, K::XrefNotAllowed, 2},
                      BodyCase{"RecordWithoutXref", u"5.5.1", {u"0 INDI"}, K::XrefMissing, 1},
                      BodyCase{"DuplicateXref", u"5.5.1", {u"0 @I1@ INDI", u"0 @I1@ INDI"}, K::DuplicateXref, 2},
                      BodyCase{"TagCharacters", u"5.5.1", {u"0 @I1@ INDI", u"1 SE-X M"}, K::BadTag, 2},
                      BodyCase{"NoTag", u"5.5.1", {u"0 @I1@ INDI", u"1 "}, K::BadTag, 2},
                      BodyCase{"TooLong", u"5.5.1", {kLong}, K::LineTooLong, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Tag rules. A lower-case tag counts as UnknownTag, not BadTag. An underscore tag is only a
// warning, and BelowUnderscoreTag shows that its unknown child FOO adds no second problem. A tag
// placed under the wrong parent gives Misplaced on the child's row. A second SEX, or a second DATE
// in one event, gives Repeated on the second row.
INSTANTIATE_TEST_SUITE_P(
    Tags, BodyRows,
    ::testing::Values(
        BodyCase{"UnknownTag", u"5.5.1", {u"0 @I1@ INDI", u"1 REMA Text"}, K::UnknownTag, 2},
        BodyCase{"LowerCaseTag", u"5.5.1", {u"0 @I1@ INDI", u"1 sex M"}, K::UnknownTag, 2},
        BodyCase{"UnderscoreTag", u"5.5.1", {u"0 @I1@ INDI", u"1 _HDC 4"}, K::UserTag, 2, S::Warning},
        // Rows below an underscore tag are the tag's own business.
        BodyCase{"BelowUnderscoreTag", u"5.5.1", {u"0 @I1@ INDI", u"1 _H8S x", u"2 FOO y"}, K::UserTag, 2, S::Warning},
        BodyCase{"EmailIn55", u"5.5", {u"0 @I1@ INDI", u"1 RESI", u"2 EMAIL a@b.se"}, K::TagNotInVersion, 3},
        BodyCase{"NickUnderIndi", u"5.5.1", {u"0 @I1@ INDI", u"1 NICK Kalle"}, K::Misplaced, 2},
        BodyCase{"NameAtLevel0", u"5.5.1", {u"0 NAME Kalle"}, K::Misplaced, 1},
        BodyCase{"ContUnderIndi", u"5.5.1", {u"0 @I1@ INDI", u"1 CONT Text"}, K::Misplaced, 2},
        BodyCase{"ContUnderDate", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 1850", u"3 CONT x"}, K::Misplaced, 4},
        BodyCase{
            "DateUnderPlac", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 PLAC Tuna", u"3 DATE 1850"}, K::Misplaced, 4},
        BodyCase{
            "TypeUnderFamc", u"5.5.1", {u"0 @F1@ FAM", u"0 @I1@ INDI", u"1 FAMC @F1@", u"2 TYPE x"}, K::Misplaced, 4},
        BodyCase{"ConcUnderEventTitl", u"5.5.1", {u"0 @I1@ INDI", u"1 TITL Greve", u"2 CONC x"}, K::Misplaced, 3},
        BodyCase{"SexTwice", u"5.5.1", {u"0 @I1@ INDI", u"1 SEX M", u"1 SEX F"}, K::Repeated, 3},
        BodyCase{
            "TwoDatesInEvent", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 1850", u"2 DATE 1851"}, K::Repeated, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The multimedia link: FORM, TITL, FILE side by side in 5.5; FILE with FORM
// below it in 5.5.1.
INSTANTIATE_TEST_SUITE_P(
    MediaLinks, BodyRows,
    ::testing::Values(
        BodyCase{"Form551ShapeIn55",
                 u"5.5",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FORM jpeg", u"2 FILE x.jpg", u"3 FORM jpeg"},
                 K::Misplaced,
                 5},
        BodyCase{"MissingFormIn55", u"5.5", {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE x.jpg"}, K::MissingRow, 2},
        BodyCase{"MissingFileIn55", u"5.5", {u"0 @I1@ INDI", u"1 OBJE", u"2 FORM jpeg"}, K::MissingRow, 2},
        BodyCase{"ContUnderTitlIn55",
                 u"5.5",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FORM jpeg", u"2 FILE x.jpg", u"2 TITL Foto", u"3 CONT mer"},
                 K::Misplaced,
                 6},
        BodyCase{"MediIn55",
                 u"5.5",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FORM jpeg", u"3 MEDI PHOTO", u"2 FILE x.jpg"},
                 K::Misplaced,
                 4},
        BodyCase{"JpgIn55",
                 u"5.5",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FORM jpg", u"2 FILE x.jpg"},
                 K::MediaFormat,
                 3,
                 S::Warning},
        BodyCase{"Form55ShapeIn551",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE x.jpg", u"3 FORM jpg", u"2 FORM jpg"},
                 K::Misplaced,
                 5},
        BodyCase{"FileWithoutFormIn551", u"5.5.1", {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE x.jpg"}, K::MissingRow, 3},
        BodyCase{"OneFileNeededIn551", u"5.5.1", {u"0 @I1@ INDI", u"1 OBJE", u"2 TITL Foto"}, K::MissingRow, 2},
        BodyCase{"TypeUnderLinkIn551",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE x.jpg", u"3 FORM jpg", u"2 TYPE PHOTO"},
                 K::Misplaced,
                 5},
        BodyCase{"TiffIn551",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE x.tif", u"3 FORM TIFF"},
                 K::MediaFormat,
                 4,
                 S::Warning},
        BodyCase{"RowsBelowPointerLink",
                 u"5.5.1",
                 {u"0 @M1@ OBJE", u"1 FILE x.jpg", u"2 FORM jpg", u"0 @I1@ INDI", u"1 OBJE @M1@", u"2 FILE y.jpg"},
                 K::Misplaced,
                 6},
        BodyCase{"NoteUnderLinkIn551",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE x.jpg", u"3 FORM jpg", u"2 NOTE Text"},
                 K::OldMediaShape,
                 5,
                 S::Warning}),
    [](const auto& info) { return std::string(info.param.name); });

// Rules about values. "Y" is refused on BURI, ADOP and ENGA in 5.5.1 but accepted on BIRT, DEAT
// and MARR (see Allowed). A value on an individual's EVEN is refused in both versions. Dates with
// one-word mistakes, doubled blanks or a misplaced B.C. are BadDate. A pointer must be @...@ and
// must resolve to a record of the expected type: HUSB @F1@ points to a FAM, so it is WrongTarget.
INSTANTIATE_TEST_SUITE_P(
    Values, BodyRows,
    ::testing::Values(
        BodyCase{"BuriY551", u"5.5.1", {u"0 @I1@ INDI", u"1 BURI Y"}, K::ValueNotAllowed, 2},
        BodyCase{"AdopY551", u"5.5.1", {u"0 @I1@ INDI", u"1 ADOP Y"}, K::ValueNotAllowed, 2},
        BodyCase{"EngaY551", u"5.5.1", {u"0 @F1@ FAM", u"1 ENGA Y"}, K::ValueNotAllowed, 2},
        BodyCase{"EvenValue55", u"5.5", {u"0 @I1@ INDI", u"1 EVEN Flyttning"}, K::ValueNotAllowed, 2},
        BodyCase{"IndiEvenValue551", u"5.5.1", {u"0 @I1@ INDI", u"1 EVEN Flyttning"}, K::ValueNotAllowed, 2},
        BodyCase{"BirthJa", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT Ja"}, K::BadValue, 2},
        BodyCase{"EmptyType", u"5.5.1", {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE"}, K::ValueMissing, 3},
        BodyCase{"EmptyTitl", u"5.5.1", {u"0 @I1@ INDI", u"1 TITL"}, K::ValueMissing, 2},
        BodyCase{"EmptyDate", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE"}, K::ValueMissing, 3},
        BodyCase{"SwedishMonth", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 12 okt 1850"}, K::BadDate, 3},
        BodyCase{"QuestionMark", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 1850?"}, K::BadDate, 3},
        BodyCase{"NoDay31", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 31 APR 1850"}, K::BadDate, 3},
        BodyCase{"Placeholder", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE -"}, K::BadDate, 3},
        // one blank between a date's words; B.C. after a year alone (5.5.1), or not at all (5.5)
        BodyCase{"BlanksInDate", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE ABT    1969"}, K::BadDate, 3},
        BodyCase{"BlanksInDate55",
                 u"5.5",
                 {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE INT 1850  (enligt  prästen)"},
                 K::BadDate,
                 3},
        BodyCase{"DayBeforeChrist551", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 15 MAR 44 B.C."}, K::BadDate, 3},
        BodyCase{"YearBeforeChrist55", u"5.5", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE ABT 560 B.C."}, K::BadDate, 3},
        // a text that begins with one "@" reads as a pointer
        BodyCase{"NoteBeginsWithAt", u"5.5.1", {u"0 @I1@ INDI", u"1 NOTE @hemma"}, K::BadValue, 2},
        BodyCase{"HusbNoPointer", u"5.5.1", {u"0 @F1@ FAM", u"1 HUSB I1"}, K::NotAPointer, 2},
        BodyCase{"ObjeText",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 OBJE bild.jpg", u"2 FILE x.jpg", u"3 FORM jpg"},
                 K::NotAPointer,
                 2},
        BodyCase{"Dangling", u"5.5.1", {u"0 @F1@ FAM", u"1 HUSB @I9@"}, K::DanglingPointer, 2},
        BodyCase{"DanglingNote", u"5.5.1", {u"0 @I1@ INDI", u"1 NOTE @N9@"}, K::DanglingPointer, 2},
        BodyCase{"WrongTarget", u"5.5.1", {u"0 @F1@ FAM", u"1 HUSB @F1@"}, K::WrongTarget, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Counterpart of BodyCase for bodies expected to give no problem at all, so it holds no kind or
// row.
struct GoodCase {
    const char* name;
    std::u16string_view version;
    std::vector<std::u16string> body;
};

// Fixture for the Allowed instantiation. Any problem of any severity fails it.
class GoodBodyRows : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodBodyRows, ReportNothing) {
    // The same Wrapped header is used as in BodyRows, so a problem here can only come from the
    // body.
    const auto problems = CheckRows(Wrapped(GetParam().version, GetParam().body));
    EXPECT_TRUE(problems.empty()) << Describe(problems);
}

// The value lengths of the standard: one character past the bound (or one
// short of the least) is a problem; a long FILE path and a long code (which
// cut becomes another code) only a warning.
INSTANTIATE_TEST_SUITE_P(
    ValueLengths, BodyRows,
    ::testing::Values(
        BodyCase{"Name121", u"5.5.1", {u"0 @I1@ INDI", u"1 NAME " + std::u16string(121, u'n')}, K::ValueLength, 2},
        BodyCase{
            "Plac121", u"5.5", {u"0 @I1@ INDI", u"1 BIRT", u"2 PLAC " + std::u16string(121, u'p')}, K::ValueLength, 3},
        BodyCase{
            "Type91", u"5.5.1", {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE " + std::u16string(91, u't')}, K::ValueLength, 3},
        BodyCase{"Date36",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE (" + std::u16string(34, u'x') + u")"},
                 K::ValueLength,
                 3},
        BodyCase{"Nick31",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 NAME A", u"2 NICK " + std::u16string(31, u'k')},
                 K::ValueLength,
                 3},
        BodyCase{"EmailTooShort", u"5.5.1", {u"0 @I1@ INDI", u"1 RESI", u"2 EMAIL a@b"}, K::ValueLength, 3},
        BodyCase{
            "SubmitterName61", u"5.5.1", {u"0 @U2@ SUBM", u"1 NAME " + std::u16string(61, u's')}, K::ValueLength, 2},
        BodyCase{"File31",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE " + std::u16string(31, u'f'), u"3 FORM jpg"},
                 K::ValueLength,
                 3,
                 S::Warning},
        BodyCase{"TempleCode13",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 BAPL", u"2 TEMP Mormon Temple"},
                 K::ValueLength,
                 3,
                 S::Warning},
        BodyCase{"Pedigree8",
                 u"5.5",
                 {u"0 @I1@ INDI", u"1 FAMC @F1@", u"2 PEDI adoptive", u"0 @F1@ FAM"},
                 K::ValueLength,
                 3,
                 S::Warning}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows close to the problem cases above that the standard allows.
INSTANTIATE_TEST_SUITE_P(
    Allowed, GoodBodyRows,
    ::testing::Values(
        GoodCase{"BuriY55", u"5.5", {u"0 @I1@ INDI", u"1 BURI Y", u"1 ADOP Y", u"1 CHR"}},
        GoodCase{"DeathY551", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT Y", u"1 DEAT Y", u"1 BURI"}},
        GoodCase{"MarrY551", u"5.5.1", {u"0 @F1@ FAM", u"1 MARR Y", u"1 ENGA"}},
        GoodCase{"FamEvenValue551", u"5.5.1", {u"0 @F1@ FAM", u"1 EVEN Flyttning", u"2 TYPE Flyttning"}},
        GoodCase{"SizesAtTheirBounds",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 NAME " + std::u16string(120, u'n'), u"2 NICK " + std::u16string(30, u'k'),
                  u"1 EVEN", u"2 TYPE " + std::u16string(90, u't'), u"2 PLAC " + std::u16string(120, u'p'),
                  u"2 DATE INT 1711 (" + std::u16string(24, u'x') + u")", u"1 NOTE " + std::u16string(248, u'x'),
                  u"2 CONC " + std::u16string(248, u'y'), u"1 OBJE", u"2 FILE " + std::u16string(30, u'f'),
                  u"3 FORM jpg", u"1 RESI", u"2 EMAIL a@b.c", u"1 NOTE @N1@", u"0 @N1@ NOTE Kort"}},
        GoodCase{"Link55", u"5.5", {u"0 @I1@ INDI", u"1 OBJE", u"2 FORM jpeg", u"2 TITL Foto", u"2 FILE x.jpg"}},
        GoodCase{"Tiff55", u"5.5", {u"0 @I1@ INDI", u"1 OBJE", u"2 FORM TIFF", u"2 FILE x.tif"}},
        GoodCase{"Link551",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE x.jpg", u"3 FORM jpg", u"4 MEDI PHOTO", u"2 TITL Foto"}},
        GoodCase{"TwoFiles551",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE x.jpg", u"3 FORM jpg", u"2 FILE y.tif", u"3 FORM TIF"}},
        GoodCase{"NoteTextContConc", u"5.5.1", {u"0 @I1@ INDI", u"1 NOTE Rad ett", u"2 CONT", u"2 CONC  och mer"}},
        GoodCase{"Dates",
                 u"5.5.1",
                 {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE ABT 1850", u"1 CHR", u"2 DATE BET 1850 AND 1851", u"1 DEAT",
                  u"2 DATE FROM 1900 TO 1901", u"1 BURI", u"2 DATE INT 1901 (ungefär)", u"1 CENS", u"2 DATE 1699/00",
                  u"1 EMIG", u"2 DATE (okänt)", u"1 IMMI", u"2 DATE @#DJULIAN@ 1 JAN 1700"}},
        GoodCase{"ForwardPointer", u"5.5.1", {u"0 @F1@ FAM", u"1 CHIL @I1@", u"0 @I1@ INDI", u"1 FAMC @F1@"}},
        GoodCase{"EscapeIsNoPointer", u"5.5.1", {u"0 @I1@ INDI", u"1 NOTE @#DJULIAN@ text"}},
        GoodCase{"DoubledAtIsText", u"5.5.1", {u"0 @I1@ INDI", u"1 NOTE @@hemma"}},
        GoodCase{"YearBeforeChrist551", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE ABT 560 B.C."}},
        GoodCase{"BlanksInADatePhrase", u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE INT 1850 (enligt  prästen)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole files: the header's required rows and the file's first and last row.
struct FileCase {
    // Case name, also used as the gtest name.
    const char* name;
    // The complete file as given, with no header added, so the header's own rows are what is
    // tested.
    std::vector<std::u16string> rows;
    // Compared as a whole vector, so the number of problems counts too. When several problems
    // share a row, their order is part of the expectation, as with LevelJump, MissingHead and
    // MissingTrailer all on row 1 in FirstRowLevel1.
    std::vector<std::pair<ProblemKind, int>> expected;  // kind and row, in row order
};

// Each whole-file case runs through three tests: a plain check, a streamed check with a sink, and
// a check sharing an id table with another file.
class WholeFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(WholeFiles, ReportTheExpectedProblems) {
    const auto problems = CheckRows(GetParam().rows);
    std::vector<std::pair<ProblemKind, int>> got;
    // Only kind and row are compared; the message text is left to the Formatting tests.
    for (const Problem& p : problems) got.emplace_back(p.kind, p.row);
    EXPECT_EQ(got, GetParam().expected) << Describe(problems);
}

// Checked as the rows come, with a sink: the problems reach the sink in row
// order, and with those Finish returns (each after the sink's of its row)
// they are the problems of the whole check.
TEST_P(WholeFiles, TheSameProblemsWhenCheckedAsTheRowsCome) {
    // Rows are passed to AddLine one at a time, as a reader would pass them, instead of through
    // CheckRows.
    const auto& rows = GetParam().rows;
    std::vector<Problem> streamed;
    // Constructed with default options and a sink. The sink copies each ProblemView's text into an
    // owned u16string, so each stored Problem owns its message.
    GedcomChecker checker({}, [&](const ProblemView& p) {
        streamed.push_back({p.row, p.severity, p.kind, std::u16string(p.text)});
    });
    for (const auto& r : rows) checker.AddLine(r);
    // Finish returns the problems the sink did not get, such as those known only at the end. Both
    // lists must be sorted by row on their own.
    const std::vector<Problem> late = checker.Finish();
    EXPECT_TRUE(std::is_sorted(streamed.begin(), streamed.end(),
                               [](const Problem& a, const Problem& b) { return a.row < b.row; }));
    EXPECT_TRUE(
        std::is_sorted(late.begin(), late.end(), [](const Problem& a, const Problem& b) { return a.row < b.row; }));
    // Merges the two lists into one row-ordered list. Before each streamed problem it adds the
    // late ones with a smaller row, so late problems of the same row come after the streamed ones.
    // Example: streamed rows 3, 11 and late rows 3, 12 merge to 3 (streamed), 3 (late), 11, 12.
    std::vector<Problem> merged;
    std::size_t next = 0;
    for (const Problem& p : streamed) {
        for (; next < late.size() && late[next].row < p.row; ++next) merged.push_back(late[next]);
        merged.push_back(p);
    }
    // Adds the late problems with rows past the last streamed one. The cast gives the offset a
    // signed type for iterator arithmetic.
    merged.insert(merged.end(), late.begin() + static_cast<std::ptrdiff_t>(next), late.end());
    const std::vector<Problem> whole = CheckRows(rows);
    // Compared through Describe, so rows, kinds, severities and texts must all match as rendered.
    EXPECT_EQ(Describe(merged), Describe(whole));
    // The checker's own counts must cover both the streamed and the returned problems, matching a
    // count over the full plain check.
    const CheckSummary summary = checker.Summary(), wholeSummary = Summarize(whole);
    EXPECT_EQ(summary.errors, wholeSummary.errors);
    EXPECT_EQ(summary.warnings, wholeSummary.warnings);
}

// Two checks side by side, each on a thread of its own, sharing one table of
// pointer ids (a file and its corrected file): each reports what it reports
// alone. The other check is made twice over (a corrected file written a
// second time): first on the same rows, then on a file that defines the ids
// this file lacks and repeats those it has; it starts afresh.
TEST_P(WholeFiles, TheSameProblemsWithIdsSharedWithAnotherCheck) {
    const auto& rows = GetParam().rows;
    // Defines S9, S0 and F9, which some cases point to without defining, so those dangling
    // pointers would resolve if one column saw the other's ids. It also defines U1 as an INDI and
    // defines I1, which the cases' files use. It has its own dangling FAMS @F2@.
    const std::vector<std::u16string> other = {
        u"0 HEAD",       u"1 SOUR X",    u"1 SUBM @S9@", u"1 GEDC",      u"2 VERS 5.5.1", u"2 FORM LINEAGE-LINKED",
        u"1 CHAR UTF-8", u"0 @S9@ SUBM", u"1 NAME B",    u"0 @S0@ SUBM", u"1 NAME C",     u"0 @F9@ FAM",
        u"0 @I1@ INDI",  u"1 FAMS @F2@", u"0 @U1@ INDI", u"0 TRLR"};
    // Each check uses no sink, so all its problems are expected back from Finish. The column
    // number selects which side of the shared table this check uses.
    const auto check = [](const std::vector<std::u16string>& lines, const std::shared_ptr<CheckIds>& ids, int column) {
        GedcomChecker checker({}, {}, ids, column);
        for (const auto& r : lines) checker.AddLine(r);
        return checker.Finish();
    };
    // A single table is used by all three checks below.
    const std::shared_ptr<CheckIds> ids = SharedCheckIds();
    std::vector<Problem> first, second;
    // The thread checks the case's rows and then the other file, both in column 1. second must
    // equal a plain check of the other file, so nothing the first run left in column 1 may carry
    // over into the second.
    std::thread corrected([&] {
        first = check(rows, ids, 1);
        second = check(other, ids, 1);
    });
    // Runs in column 0 at the same time as the thread's first check.
    const std::vector<Problem> source = check(rows, ids, 0);
    // The thread is joined before first and second are read, because they are written on the
    // thread.
    corrected.join();
    EXPECT_EQ(Describe(source), Describe(CheckRows(rows)));
    EXPECT_EQ(Describe(first), Describe(CheckRows(rows)));
    EXPECT_EQ(Describe(second), Describe(CheckRows(other)));
}

// Builds a file from the ten-row minimal file. An empty entry in replace, or an index past its
// end, keeps the base row; any other entry replaces it, and "-" drops it. Indices refer to base
// rows, so Header({u"", u"", u"-"}) drops "1 SUBM @U1@" and leaves nine rows. Every later row's
// number moves up by one in the expectations.
std::vector<std::u16string> Header(std::vector<std::u16string> replace) {
    // The minimal file, with "-" marking a row to leave out.
    std::vector<std::u16string> base = {
        u"0 HEAD",       u"1 SOUR X",    u"1 SUBM @U1@", u"1 GEDC", u"2 VERS 5.5.1", u"2 FORM LINEAGE-LINKED",
        u"1 CHAR UTF-8", u"0 @U1@ SUBM", u"1 NAME A",    u"0 TRLR"};
    std::vector<std::u16string> out;
    for (std::size_t i = 0; i < base.size(); ++i) {
        // A reference into either vector; both outlive its use in this iteration.
        const std::u16string& r = i < replace.size() && !replace[i].empty() ? replace[i] : base[i];
        if (r != u"-") out.push_back(r);
    }
    return out;
}

// Header and whole-file rules. A missing SOUR, SUBM link, GEDC or CHAR is reported on HEAD (row
// 1), and a missing VERS or FORM on the GEDC row (row 4), the row that opened the structure. A
// missing trailer is reported on the last row, and an empty file on row 0. SourMark20 and
// SourMark21 bracket the bound on SOUR's value.
INSTANTIATE_TEST_SUITE_P(
    Header, WholeFiles,
    ::testing::Values(
        FileCase{"Minimal", Header({}), {}},
        FileCase{"NoSubmLink", Header({u"", u"", u"-"}), {{K::MissingRow, 1}}},
        FileCase{"NoSour", Header({u"", u"-"}), {{K::MissingRow, 1}}},
        FileCase{"NoGedc", Header({u"", u"", u"", u"-", u"-", u"-"}), {{K::MissingRow, 1}}},
        FileCase{"NoVers", Header({u"", u"", u"", u"", u"-"}), {{K::MissingRow, 4}}},
        FileCase{"NoGedcForm", Header({u"", u"", u"", u"", u"", u"-"}), {{K::MissingRow, 4}}},
        FileCase{"NoChar", Header({u"", u"", u"", u"", u"", u"", u"-"}), {{K::MissingRow, 1}}},
        FileCase{"NoTrailer", Header({u"", u"", u"", u"", u"", u"", u"", u"", u"", u"-"}), {{K::MissingTrailer, 9}}},
        FileCase{"NoHead", {u"0 @U1@ SUBM", u"1 NAME A", u"0 TRLR"}, {{K::MissingHead, 1}}},
        FileCase{"FirstRowLevel1", {u"1 SOUR X"}, {{K::LevelJump, 1}, {K::MissingHead, 1}, {K::MissingTrailer, 1}}},
        FileCase{"RowAfterTrailer", [] {
                     // The ten minimal rows plus a row after TRLR, which becomes row 11.
                     auto r = Header({});
                     r.push_back(u"0 @N1@ NOTE sent");
                     return r;
                 }(),
                 {{K::AfterTrailer, 11}}},
        FileCase{"HeadWithXref", Header({u"0 @H1@ HEAD"}), {{K::XrefNotAllowed, 1}}},
        FileCase{"SubmLinkDangles", Header({u"", u"", u"1 SUBM @S0@"}), {{K::DanglingPointer, 3}}},
        FileCase{"SubmLinkToIndi", Header({u"", u"", u"1 SUBM @U1@", u"", u"", u"", u"", u"0 @U1@ INDI", u"-"}),
                 {{K::WrongTarget, 3}}},
        FileCase{"TwoSources",
                 {u"0 HEAD", u"1 SOUR X", u"1 SOUR Y", u"1 SUBM @U1@", u"1 GEDC", u"2 VERS 5.5.1",
                  u"2 FORM LINEAGE-LINKED", u"1 CHAR UTF-8", u"0 @U1@ SUBM", u"1 NAME A", u"0 TRLR"},
                 {{K::Repeated, 3}}},
        FileCase{"Version56", Header({u"", u"", u"", u"", u"2 VERS 5.6"}), {{K::BadVersion, 5}}},
        FileCase{"FormMixedCase", Header({u"", u"", u"", u"", u"", u"2 FORM Lineage-Linked"}), {{K::BadGedcForm, 6}}},
        FileCase{"CharAnsi", Header({u"", u"", u"", u"", u"", u"", u"1 CHAR ANSI"}), {{K::BadCharValue, 7}}},
        FileCase{"CharTwoBlanks", Header({u"", u"", u"", u"", u"", u"", u"1 CHAR  UTF-8"}), {{K::BadCharValue, 7}}},
        FileCase{"CharUtf8In55", Header({u"", u"", u"", u"", u"2 VERS 5.5"}), {{K::BadCharValue, 7}}},
        FileCase{"SubmRecordWithoutName", Header({u"", u"", u"", u"", u"", u"", u"", u"", u"-"}),
                 {{K::MissingRow, 8}}},
        FileCase{"SourMark21", Header({u"", u"1 SOUR " + std::u16string(21, u'S')}), {{K::ValueLength, 2}}},
        FileCase{"SourMark20", Header({u"", u"1 SOUR " + std::u16string(20, u'S')}), {}},
        FileCase{"Empty", {}, {{K::EmptyFile, 0}}},
        // Problems in several records, one about a row that opened a
        // structure, pointers resolved at the end among them.
        FileCase{"ProblemsAcrossRecords",
                 [] {
                     // The submitter link points to S9, which is never defined, so row 3 dangles.
                     auto r = Header({u"", u"", u"1 SUBM @S9@"});
                     // Inserted before the last row, so TRLR stays last. The inserted rows become
                     // rows 10 to 16. FAMS @F9@ on row 11 dangles. OBJE on row 12 has no FILE
                     // below it, so it is reported on its own row. _HDC is on row 14, the second
                     // @I1@ INDI on row 15, and BIRT Ja on row 16.
                     r.insert(r.end() - 1, {u"0 @I1@ INDI", u"1 FAMS @F9@", u"1 OBJE", u"2 TITL x", u"1 _HDC 1",
                                            u"0 @I1@ INDI", u"1 BIRT Ja"});
                     return r;
                 }(),
                 {{K::DanglingPointer, 3},
                  {K::DanglingPointer, 11},
                  {K::MissingRow, 12},
                  {K::UserTag, 14},
                  {K::DuplicateXref, 15},
                  {K::BadValue, 16}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file of case CharUtf8In55: its single BadCharValue is only a warning.
TEST(WholeFiles, Utf8CharIn55IsOnlyAWarning) {
    const auto problems = CheckRows(Header({u"", u"", u"", u"", u"2 VERS 5.5"}));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].severity, S::Warning);
}

// The header's own version decides the grammar from its first row on.
TEST(WholeFiles, VersionIsKnownBeforeTheVersionRow) {
    // Inserts a COPR row and a CONT below it right after HEAD, before the VERS row. This moves
    // VERS to index 6 and CHAR to index 8.
    auto rows = Header({});
    rows.insert(rows.begin() + 1, u"1 COPR Text");
    rows.insert(rows.begin() + 2, u"2 CONT mer");  // 5.5.1 only
    // Under the default 5.5.1 header, CONT under COPR is accepted.
    EXPECT_TRUE(CheckRows(rows).empty()) << Describe(CheckRows(rows));
    // Switching to 5.5 also needs CHAR ANSEL, so no CHAR problem is added and the single expected
    // problem is the CONT.
    rows[6] = u"2 VERS 5.5";
    rows[8] = u"1 CHAR ANSEL";
    const auto problems = CheckRows(rows);
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].kind, K::Misplaced);
    // Row 3 is the CONT, four rows before the VERS row. The checker must therefore know the
    // version when it reaches row 3.
    EXPECT_EQ(problems[0].row, 3);
}

// CHAR against the encoding and byte-order mark the caller read the file in.
struct EncodingCase {
    // Case name, used as the gtest name.
    const char* name;
    // Written into the header's CHAR row.
    std::u16string_view charValue;
    // Passed unchanged to CheckOptions::encoding; the NoEncodingGiven case uses -1.
    int encoding;
    // Passed to CheckOptions::byteOrderMark.
    bool mark;
    bool nonAscii;  // the file holds "Åsa"
    // Kinds only, in the order reported. An empty list means no problem at all.
    std::vector<ProblemKind> expected;
};

// Fixture for CHAR checks against the encoding the caller says the file was read in.
class CharAgainstEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(CharAgainstEncoding, Reports) {
    const EncodingCase& c = GetParam();
    // Index 6 replaces the CHAR row and index 8 the submitter's NAME row. The empty entry at index
    // 7 keeps "0 @U1@ SUBM". The choice between "Åsa" and "Asa" decides whether the file holds a
    // letter outside ASCII.
    auto rows = Header({u"", u"", u"", u"", u"", u"", u"1 CHAR " + std::u16string(c.charValue), u"",
                        c.nonAscii ? u"1 NAME Åsa" : u"1 NAME Asa"});
    CheckOptions options;
    options.encoding = c.encoding;
    options.byteOrderMark = c.mark;
    std::vector<ProblemKind> got;
    // The same rows are checked with options carrying the case's encoding and mark.
    const auto problems = CheckRows(rows, options);
    for (const Problem& p : problems) got.push_back(p.kind);
    EXPECT_EQ(got, c.expected) << Describe(problems);
}

// Each CHAR value meets an encoding code, with and without a mark, and with and without a
// non-ASCII letter. CHAR ASCII with plain text is accepted under several encoding codes. The same
// value with "Åsa" may become a CharMismatch.
INSTANTIATE_TEST_SUITE_P(
    Encodings, CharAgainstEncoding,
    ::testing::Values(EncodingCase{"Utf8WithMark", u"UTF-8", 3, true, true, {}},
                      EncodingCase{"AnselInUtf8WithMark", u"ANSEL", 3, true, false, {K::CharMismatch}},
                      EncodingCase{"AsciiTextInUtf8NoMark", u"ASCII", 3, false, false, {}},
                      EncodingCase{"AnselButUtf8Letters", u"ANSEL", 3, false, true, {K::CharMismatch}},
                      EncodingCase{"UnicodeLittleEndian", u"UNICODE", 4, true, true, {}},
                      EncodingCase{"Utf8ButUtf16", u"UTF-8", 4, true, false, {K::CharMismatch}},
                      EncodingCase{"BigEndianWithoutMark", u"UNICODE", 6, false, true, {K::NoByteOrderMark}},
                      EncodingCase{"AnsiAsciiText", u"ANSEL", 5, false, false, {}},
                      EncodingCase{"AnsiLetters", u"ANSEL", 5, false, true, {K::CharMismatch}},
                      EncodingCase{"UnknownAnsiLetters", u"UTF-8", 0, false, true, {K::CharMismatch}},
                      EncodingCase{"Ascii", u"ASCII", 1, false, false, {}},
                      EncodingCase{"Utf7Plain", u"ASCII", 2, false, false, {}},
                      EncodingCase{"Utf7Letters", u"ASCII", 2, false, true, {K::CharMismatch}},
                      EncodingCase{"AnselLetters", u"ANSEL", 7, false, true, {}},
                      EncodingCase{"AnselAsciiTextSaysAscii", u"ASCII", 7, false, false, {}},
                      EncodingCase{"AnselLettersSayUtf8", u"UTF-8", 7, false, true, {K::CharMismatch}},
                      // A CHAR value outside the standard is reported once, not also as a mismatch.
                      EncodingCase{"CharNamesUtf7", u"UTF-7", 2, false, false, {K::BadCharValue}},
                      EncodingCase{"NoEncodingGiven", u"ANSEL", -1, false, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Hand-written files that follow the standard give no problem at all.
class ValidFiles : public ::testing::TestWithParam<const char*> {};

// Reads a fixture file from the directory named by the KVISTRA_VALIDATOR_DATA macro.
TEST_P(ValidFiles, GiveNoProblem) {
    const auto rows = ReadUtf8File(std::string(KVISTRA_VALIDATOR_DATA) + "/" + GetParam());
    // Makes sure the fixture was really read and holds a substantial file, not a few rows.
    ASSERT_GT(rows.size(), 80u);
    CheckOptions options;
    options.encoding = 3;  // stored as UTF-8 without a mark
    // Only valid551.ged is checked with the encoding option set. valid55.ged is checked with
    // default options.
    auto problems = CheckRows(rows, std::string(GetParam()) == "valid551.ged" ? options : CheckOptions{});
    EXPECT_TRUE(problems.empty()) << Describe(problems);
}

// Without a name generator, gtest names these two instances by their index.
INSTANTIATE_TEST_SUITE_P(Fixtures, ValidFiles, ::testing::Values("valid551.ged", "valid55.ged"));

// A dangling pointer in the middle of the valid file is found on its row,
// and the problems stay in row order although pointers are resolved last.
TEST(ValidFiles, BrokenPointerIsReportedInRowOrder) {
    // The fixture whose WIFE row is changed below.
    auto rows = ReadUtf8File(std::string(KVISTRA_VALIDATOR_DATA) + "/valid551.ged");
    std::size_t wifeRow = 0;
    // Keeps the last row that matches exactly. If none matches, wifeRow stays 0, which the ASSERT
    // turns into a failure.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == u"1 WIFE @I2@") wifeRow = i;
    ASSERT_GT(wifeRow, 0u);
    // I7 is expected to be undefined in the fixture, so the WIFE pointer now dangles.
    rows[wifeRow] = u"1 WIFE @I7@";
    // Both rows go before the final row (TRLR), adding a user-tag warning on a row after the WIFE
    // row.
    rows.insert(rows.end() - 1, u"0 @I9@ INDI");
    rows.insert(rows.end() - 1, u"1 _X y");
    const auto problems = CheckRows(rows);
    ASSERT_EQ(problems.size(), 2u) << Describe(problems);
    EXPECT_EQ(problems[0].kind, K::DanglingPointer);
    // rows is 0-based and problem rows are 1-based, hence the +1.
    EXPECT_EQ(problems[0].row, static_cast<int>(wifeRow) + 1);
    // The dangling pointer is resolved only at the end, yet it is reported before the later row's
    // warning.
    EXPECT_EQ(problems[1].kind, K::UserTag);
}

// The lines of the problems, each after its row.
std::vector<std::string> LinesOf(const std::vector<Problem>& problems) {
    // Each line is converted to UTF-8, so it can be compared with expectations built as narrow
    // strings.
    std::vector<std::string> out;
    for (const Problem& p : problems) out.push_back(Utf8(FormatProblem(p)));
    return out;
}

// A file of many records, each pointing to the next: enough ids that the
// table of ids grows many times in every part. Every 4,999th person points
// to a family that does not exist, every 3,001st family names a family as
// its husband, and every 7,001st person is defined a second time at the end.
struct ManyRecords {
    // The generated file, ending in TRLR.
    std::vector<std::u16string> rows;
    // Each entry starts with "Rad " followed by the row number, which MakeManyRecords sorts on.
    std::vector<std::string> expected;  // the pointers' and ids' problems, in row order
};

// Builds the file for a given number of persons. Each person k gives four rows: INDI @Ik@, FAMS,
// FAM @Fk@ and HUSB. Then come repeated INDI records for every 7,001st person, and finally TRLR.
ManyRecords MakeManyRecords(int persons) {
    ManyRecords m;
    // An empty body gives the nine header rows plus TRLR.
    m.rows = Wrapped(u"5.5.1", {});
    m.rows.pop_back();  // 0 TRLR
    // The 1-based number of the row that add will write next. Each expected message is recorded
    // before its row is added.
    const auto row = [&m] { return std::to_string(m.rows.size() + 1); };
    // Widens each char into a char16_t, which is correct only for ASCII text. Every generated row
    // is ASCII.
    const auto add = [&m](const std::string& text) { m.rows.emplace_back(text.begin(), text.end()); };
    // Indexed by person number, so index 0 is unused. Each entry holds the row of that person's
    // INDI record for the duplicate messages.
    std::vector<std::string> firstRows(static_cast<std::size_t>(persons) + 1);
    for (int k = 1; k <= persons; ++k) {
        const std::string n = std::to_string(k);
        firstRows[static_cast<std::size_t>(k)] = row();
        add("0 @I" + n + "@ INDI");
        // Families are numbered 1 to persons only, so F(k + persons) never exists. Example: k =
        // 4999 with persons = 40000 gives @F44999@.
        const std::string family = k % 4999 == 0 ? "@F" + std::to_string(k + persons) + "@" : "@F" + n + "@";
        if (k % 4999 == 0)
            m.expected.push_back("Rad " + row() + ": fel: pekaren " + family + " leder till en post som inte finns");
        add("1 FAMS " + family);
        add("0 @F" + n + "@ FAM");
        // For every 3,001st person, the family's HUSB points to the family itself, a FAM where an
        // INDI is expected.
        const std::string husband = k % 3001 == 0 ? "@F" + n + "@" : "@I" + n + "@";
        if (k % 3001 == 0)
            m.expected.push_back("Rad " + row() + ": fel: pekaren " + husband +
                                 " leder till en FAM-post; här väntas en INDI-post");
        add("1 HUSB " + husband);
    }
    // Appended after all families, so each duplicate's row is higher than its first definition,
    // and the message names that first row.
    for (int k = 7001; k <= persons; k += 7001) {
        const std::string n = std::to_string(k);
        m.expected.push_back("Rad " + row() + ": fel: pekar-id:t @I" + n + "@ finns redan på rad " +
                             firstRows[static_cast<std::size_t>(k)]);
        add("0 @I" + n + "@ INDI");
    }
    add("0 TRLR");
    // Sorts by the row number: substr(4) skips "Rad ", and stoi reads digits up to the colon. Row
    // numbers are unique, so an unstable sort is enough.
    std::sort(m.expected.begin(), m.expected.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(4)) < std::stoi(b.substr(4));
    });
    return m;
}

// Every id is found again at its own row with its own record type, however
// much the table grew in between; alone, and in both columns of a shared
// table checked side by side (the other column a file of its own).
TEST(Ids, ManyRecordsKeepTheirRowsAndTypes) {
    // 40000 persons give 8 multiples of 4,999 (up to 39,992), 13 of 3,001 (up to 39,013) and 5 of
    // 7,001 (up to 35,005).
    const ManyRecords m = MakeManyRecords(40000);
    // 12000 persons give 2, 3 and 1 of the same problems. Its ids I1 to I12000 also appear in m.
    const ManyRecords other = MakeManyRecords(12000);
    ASSERT_EQ(m.expected.size(), 8u + 13u + 5u);
    EXPECT_EQ(LinesOf(CheckRows(m.rows)), m.expected);

    // A check on one column of a shared table, returning formatted lines.
    const auto check = [](const std::vector<std::u16string>& rows, const std::shared_ptr<CheckIds>& ids, int column) {
        GedcomChecker checker({}, {}, ids, column);
        for (const auto& r : rows) checker.AddLine(r);
        return LinesOf(checker.Finish());
    };
    const std::shared_ptr<CheckIds> ids = SharedCheckIds();
    std::vector<std::string> second;
    // The smaller file runs in column 1 on a thread while the larger runs in column 0. The ids
    // both files define must not show up as duplicates or wrong types in the other column.
    std::thread corrected([&] { second = check(other.rows, ids, 1); });
    const std::vector<std::string> first = check(m.rows, ids, 0);
    // The thread is joined before second is read.
    corrected.join();
    EXPECT_EQ(first, m.expected);
    EXPECT_EQ(second, other.expected);
}

// A pointer to a record of another type names that type, for every type of
// record a file defines, also when it defines more than a handful (the
// misplaced ones are errors of their own, not looked at here).
TEST(Ids, EveryRecordTypeIsNamed) {
    // Twenty-one tags, most of which are not record tags. Those defined at level 0 give their own
    // problems, which wrongTargets filters out.
    const std::u16string_view tags[] = {u"FAM",  u"SOUR", u"REPO", u"OBJE", u"NOTE", u"SUBM", u"SUBN",
                                        u"BIRT", u"DEAT", u"CHR",  u"BURI", u"MARR", u"PLAC", u"DATE",
                                        u"NAME", u"SEX",  u"TITL", u"OCCU", u"RESI", u"EVEN", u"_EGEN"};
    std::vector<std::u16string> body;
    // Defines @Xa@ to @Xu@, one for each tag in order, by adding k to the letter 'a'.
    for (std::size_t k = 0; k < std::size(tags); ++k)
        body.push_back(u"0 @X" + std::u16string(1, static_cast<char16_t>(u'a' + k)) + u"@ " + std::u16string(tags[k]));
    // One family holds every HUSB row. Each points to a record that is not an INDI.
    body.push_back(u"0 @F0@ FAM");
    for (std::size_t k = 0; k < std::size(tags); ++k)
        body.push_back(u"1 HUSB @X" + std::u16string(1, static_cast<char16_t>(u'a' + k)) + u"@");
    const std::vector<std::u16string> rows = Wrapped(u"5.5.1", body);
    // Keeps only WrongTarget messages, in row order.
    const auto wrongTargets = [](const std::vector<Problem>& problems) {
        std::vector<std::u16string> out;
        for (const Problem& p : problems)
            if (p.kind == K::WrongTarget) out.push_back(p.text);
        return out;
    };
    std::vector<std::u16string> expected;
    for (std::size_t k = 0; k < std::size(tags); ++k)
        expected.push_back(u"pekaren @X" + std::u16string(1, static_cast<char16_t>(u'a' + k)) + u"@ leder till en " +
                           std::u16string(tags[k] == u"_EGEN" ? u"okänd" : tags[k]) +
                           u"-post; här väntas en INDI-post");
    EXPECT_EQ(wrongTargets(CheckRows(rows)), expected);

    // The same in the second column of a shared table, after the first.
    const std::shared_ptr<CheckIds> ids = SharedCheckIds();
    // Column 0 and then column 1 run one after the other on one table. Column 1 must name the
    // types just as column 0 did.
    for (int column : {0, 1}) {
        GedcomChecker checker({}, {}, ids, column);
        for (const auto& r : rows) checker.AddLine(r);
        EXPECT_EQ(wrongTargets(checker.Finish()), expected) << "column " << column;
    }
}

TEST(Formatting, ProblemAndSummaryLines) {
    // Fields in order: row, severity, kind, text.
    Problem error{12, S::Error, K::UnknownTag, u"okänd tagg REMA"};
    Problem warning{3, S::Warning, K::UserTag, u"egen tagg _HDC"};
    Problem file{0, S::Error, K::EmptyFile, u"filen är tom"};
    EXPECT_EQ(FormatProblem(error), u"Rad 12: fel: okänd tagg REMA");
    EXPECT_EQ(FormatProblem(warning), u"Rad 3: varning: egen tagg _HDC");
    // Row 0 gives the "Filen:" head instead of a row number.
    EXPECT_EQ(FormatProblem(file), u"Filen: fel: filen är tom");
    // Row numbers of every length (a file of millions of rows).
    for (const auto& [row, head] :
         {std::pair{1, "Rad 1: fel: "}, std::pair{10, "Rad 10: fel: "}, std::pair{10452301, "Rad 10452301: fel: "},
          std::pair{2147483647, "Rad 2147483647: fel: "}}) {
        std::string line = "x";
        // Appends to the existing text, so the leading "x" must survive. The largest int row must
        // print in full.
        AppendProblemHead(line, row, S::Error);
        EXPECT_EQ(line, std::string("x") + head);
    }

    // Counts by severity alone, so the file-level problem counts as an error too.
    const CheckSummary s = Summarize({error, warning, file});
    EXPECT_EQ(s.errors, 2);
    EXPECT_EQ(s.warnings, 1);
    EXPECT_EQ(FormatSummary(s), u"2 fel, 1 varning");
    // Shows "before -> after", and the warning word changes form with the count: "1 varning" but
    // "2 varningar".
    EXPECT_EQ(FormatComparison(s, CheckSummary{0, 2}), u"2 fel, 1 varning -> 0 fel, 2 varningar");
}

TEST(Formatting, ValueLengthMessages) {
    // The rows become 10 INDI, 11 NAME (130 characters), 12 OBJE, 13 FILE (45 characters), 14
    // FORM, 15 ENDL and 16 TEMP (13 characters).
    const auto problems = CheckRows(
        Wrapped(u"5.5.1", {u"0 @I1@ INDI", u"1 NAME " + std::u16string(130, u'n'), u"1 OBJE",
                           u"2 FILE " + std::u16string(45, u'f'), u"3 FORM jpg", u"1 ENDL", u"2 TEMP Mormon Temple"}));
    ASSERT_EQ(problems.size(), 3u) << Describe(problems);
    // The message gives the value's actual length and the bound it broke.
    EXPECT_EQ(FormatProblem(problems[0]), u"Rad 11: fel: NAME-värdet är 130 tecken långt; högst 120 är tillåtet");
    EXPECT_EQ(FormatProblem(problems[1]),
              u"Rad 13: varning: FILE-värdet är 45 tecken långt; standarden tillåter högst 30 (en sökväg lämnas "
              u"som den är)");
    EXPECT_EQ(FormatProblem(problems[2]),
              u"Rad 16: varning: TEMP-värdet är 13 tecken långt; standarden tillåter högst 5 (en kod lämnas som den "
              u"är)");
}

TEST(Formatting, MessagesNameTheRowsTheyAreAbout) {
    // The rows become 10 INDI, 11 BIRT, 12 DATE, 13 NICK, 14 FAM and 15 HUSB.
    const auto problems = CheckRows(Wrapped(
        u"5.5.1", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 12 okt 1850", u"1 NICK Kalle", u"0 @F1@ FAM", u"1 HUSB @I9@"}));
    ASSERT_EQ(problems.size(), 3u) << Describe(problems);
    EXPECT_EQ(FormatProblem(problems[0]),
              u"Rad 12: fel: ogiltigt datum \"12 okt 1850\"; det följer inte GEDCOM:s datumformat");
    // The message names the parent tag and the file's version.
    EXPECT_EQ(FormatProblem(problems[1]), u"Rad 13: fel: NICK är inte tillåten under INDI i GEDCOM 5.5.1");
    // The dangling pointer is known only once the file ends, yet it is still reported on its own
    // row, 15.
    EXPECT_EQ(FormatProblem(problems[2]), u"Rad 15: fel: pekaren @I9@ leder till en post som inte finns");
}

}  // namespace
}  // namespace kvistra
