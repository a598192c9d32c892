// Table tests of the checker on GEDCOM 7.0 files: the value grammars (dates,
// times, ages, languages, media types, coordinates, names), each rule in the
// smallest rows, a hand-written valid family file that gives no problem and
// variants of it that give each problem once.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CheckTestSupport.h"
#include "Gedcom7Check.h"
#include "GedcomCheck.h"

namespace kvistra {
namespace {

using K = ProblemKind;
using S = Severity;
using View = std::u16string_view;
using checktest::CheckRows;
using checktest::Describe;
using checktest::Utf8;

// ---------------------------------------------------------------- values

struct ValueCase {
    const char* grammar;
    bool (*is)(View);
    std::vector<View> valid, invalid;
};

TEST(Gedcom7Values, GrammarsTakeTheirFormsOnly) {
    const ValueCase cases[] = {
        {"DateValue",
         v7value::IsDateValue,
         {u"",
          u"1850",
          u"MAR 1850",
          u"3 MAR 1850",
          u"GREGORIAN 3 MAR 1850",
          u"JULIAN 1 FEB 1700",
          u"44 BCE",
          u"15 MAR 44 BCE",
          u"HEBREW 1 TSH 5600",
          u"FRENCH_R 1 VEND 3",
          u"BET 1850 AND 1860",
          u"BEF 1850",
          u"AFT 3 MAR 1850",
          u"ABT 1850",
          u"CAL 1850",
          u"EST JUL 1850",
          u"FROM 1850",
          u"TO 1850",
          u"FROM 1850 TO 1860",
          u"_ROMAN 3 _MAR 753 _AUC",
          u"BET JULIAN 1700 AND GREGORIAN 1753"},
         {u"3 mar 1850", u"3 MARS 1850",  u"1850-03-03", u"3  MAR 1850",       u" 1850",
          u"1850 ",      u"ABT",          u"BET 1850",   u"BET 1850 TO 1860",  u"FROM 1850 AND 1860",
          u"INT 1850",   u"(vid 1850)",   u"1850 B.C.",  u"HEBREW 1 MAR 5600", u"HEBREW 100 BCE",
          u"3 MAR",      u"3 4 MAR 1850", u"GREGORIAN",  u"ABT 1850 TO 1860",  u"1850 _EPA"}},
        {"DatePeriod",
         v7value::IsDatePeriod,
         {u"", u"FROM 1850", u"TO 1850", u"FROM 3 MAR 1850 TO 1860"},
         {u"1850", u"BET 1850 AND 1860", u"ABT 1850", u"FROM", u"TO 1850 FROM 1840"}},
        {"DateExact",
         v7value::IsDateExact,
         {u"3 MAR 1850", u"31 DEC 2026"},
         {u"", u"MAR 1850", u"1850", u"ABT 3 MAR 1850", u"JULIAN 3 MAR 1850", u"3 MAR 1850 BCE", u"3 mar 1850"}},
        {"Time",
         v7value::IsTime,
         {u"7:05", u"21:05", u"21:05:09", u"21:05:09.25", u"21:05Z", u"23:59:59Z", u"0:00"},
         {u"", u"24:00", u"21", u"21:5", u"21:60", u"21:05:9", u"21:05:09.", u"21.05", u"21:05 Z", u"kl 21:05"}},
        {"Age",
         v7value::IsAge,
         {u"", u"35y", u"35y 11m", u"35y 11m 2w 3d", u"8w", u"21d", u"< 5y", u"> 68y", u"0y"},
         {u"35", u"35 år", u"11m 35y", u"35y  11m", u"<5y", u"< ", u"35y 35y", u"35Y", u"INFANT", u"ca 35y"}},
        {"Language",
         v7value::IsLanguage,
         {u"sv", u"en-GB", u"sv-SE", u"zh-Hant-TW", u"de-1901", u"x-holger", u"i-klingon", u"gsw"},
         {u"", u"Swedish", u"svenska", u"SWE1", u"s", u"sv_SE", u"sv-", u"-sv", u"en-GB-toolongsubtag"}},
        {"MediaType",
         v7value::IsMediaType,
         {u"image/jpeg", u"application/pdf", u"text/plain; charset=utf-8", u"text/html;charset=\"utf-8\"",
          u"image/svg+xml", u"application/vnd.ms-excel", u"image/jpeg;"},
         {u"", u"jpeg", u"JPG", u"image/", u"/jpeg", u"image jpeg", u"image/jpeg; charset"}},
        {"Latitude",
         v7value::IsLatitude,
         {u"N59.9500", u"S0", u"N90", u"N5.5"},
         {u"", u"59.95", u"N", u"N91", u"N100", u"X59", u"n59", u"N59.", u"N 59"}},
        {"Longitude",
         v7value::IsLongitude,
         {u"E17.8833", u"W180", u"E5", u"W099.5"},
         {u"", u"E181", u"E1800", u"17.88", u"E", u"N17"}},
        {"PersonalName",
         v7value::IsPersonalName,
         {u"Anna /Berg/", u"/Berg/", u"Anna", u"Anna Maria /Berg/ d.ä."},
         {u"", u"Anna /Berg", u"Anna/Berg/Lind/", u"Anna\t/Berg/"}},
        {"Xref", v7value::IsXref, {u"@I1@", u"@F_12@", u"@X@"}, {u"@VOID@", u"@i1@", u"@@", u"I1", u"@I 1@", u"@I1"}},
        {"ExtTag", v7value::IsExtTag, {u"_GODKAND", u"_1", u"__X"}, {u"_", u"GODKAND", u"_godkand", u"_A-B"}},
    };
    for (const ValueCase& c : cases) {
        for (View v : c.valid) EXPECT_TRUE(c.is(v)) << c.grammar << " takes \"" << Utf8(v) << "\"";
        for (View v : c.invalid) EXPECT_FALSE(c.is(v)) << c.grammar << " refuses \"" << Utf8(v) << "\"";
    }
}

// ---------------------------------------------------------------- rows

// A minimal valid 7.0 file around the body rows; the body starts at row 6.
constexpr int kBodyStart = 6;
std::vector<std::u16string> Wrapped7(const std::vector<std::u16string>& body) {
    return checktest::Wrapped(
        {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0", u"1 SCHMA", u"2 TAG _GODKAND https://kvistra.example.se/godkand"}, body);
}

struct RowCase {
    const char* name;
    std::vector<std::u16string> body;
    ProblemKind kind;
    int bodyRow;  // 1-based within the body
    Severity severity = S::Error;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class Rows7 : public ::testing::TestWithParam<RowCase> {};

// Each case shows exactly one problem, of its kind, on its row.
TEST_P(Rows7, ReportExactlyTheOneProblem) {
    const RowCase& c = GetParam();
    const auto problems = CheckRows(Wrapped7(c.body), {3, false});
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].kind, c.kind) << Describe(problems);
    EXPECT_EQ(problems[0].row, kBodyStart - 1 + c.bodyRow) << Describe(problems);
    EXPECT_EQ(problems[0].severity, c.severity) << Describe(problems);
}

const std::u16string kEscape = u"1 NOTE Ljud \u0007";  // a C0 control character

INSTANTIATE_TEST_SUITE_P(
    LineGrammar, Rows7,
    ::testing::Values(
        RowCase{"EmptyLine", {u"0 @I1@ INDI", u"", u"1 SEX M"}, K::EmptyLine, 2},
        RowCase{"LeadingBlank", {u"0 @I1@ INDI", u"1 SEX M", u" 1 NAME Anna"}, K::LeadingBlank, 3},
        RowCase{"LeadingZero", {u"0 @I1@ INDI", u"01 SEX M"}, K::BadLevel, 2},
        RowCase{"NoLevel", {u"0 @I1@ INDI", u"1 SEX M", u"NAME Anna"}, K::BadLevel, 3},
        RowCase{"TwoBlanksAfterLevel", {u"0 @I1@ INDI", u"1  SEX M"}, K::BadDelimiter, 2},
        RowCase{"TwoBlanksAfterXref", {u"0 @I1@  INDI", u"1 SEX M"}, K::BadDelimiter, 1},
        RowCase{"BlankWithoutValue", {u"0 @I1@ INDI", u"1 BIRT ", u"2 DATE 1850"}, K::BadDelimiter, 2},
        RowCase{"LowerCaseXref", {u"0 @i1@ INDI", u"1 SEX M"}, K::BadXref, 1},
        RowCase{"VoidAsXref", {u"0 @VOID@ INDI", u"1 SEX M"}, K::BadXref, 1},
        RowCase{"LowerCaseTag", {u"0 @I1@ INDI", u"1 sex M"}, K::BadTag, 2},
        RowCase{"XrefBelowLevel0", {u"0 @I1@ INDI", u"1 @X1@ SEX M"}, K::XrefNotAllowed, 2},
        RowCase{"LevelJump", {u"0 @I1@ INDI", u"1 BIRT Y", u"3 DATE 1850"}, K::LevelJump, 3},
        RowCase{"LoneAtInText", {u"0 @I1@ INDI", u"1 NOTE @karin på forumet"}, K::BadValue, 2},
        RowCase{"BannedCharacter", {u"0 @I1@ INDI", kEscape}, K::BadValue, 2},
        RowCase{"DuplicateXref", {u"0 @I1@ INDI", u"1 SEX M", u"0 @I1@ INDI", u"1 SEX F"}, K::DuplicateXref, 3}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Structures, Rows7,
    ::testing::Values(
        RowCase{"Conc", {u"0 @I1@ INDI", u"1 NOTE Född i Rasbo", u"2 CONC  socken"}, K::UnknownTag, 3},
        RowCase{"UnknownTag", {u"0 @I1@ INDI", u"1 REMA Text"}, K::UnknownTag, 2},
        RowCase{"NoteRecordOf55", {u"0 @N1@ NOTE Text"}, K::Misplaced, 1},
        RowCase{"SubstructureOfAnother", {u"0 @I1@ INDI", u"1 BIRT", u"2 PLAC Rasbo", u"3 DATE 1850"}, K::Misplaced, 4},
        RowCase{"ContUnderDate", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 1850", u"3 CONT x"}, K::Misplaced, 4},
        RowCase{"ContAfterSubstructure",
                {u"0 @I1@ INDI", u"1 NOTE Rad ett", u"2 LANG sv", u"2 CONT Rad två"},
                K::Misplaced,
                4},
        RowCase{"ContAtLevel0", {u"0 @N1@ SNOTE Rad ett", u"0 CONT Rad två"}, K::Misplaced, 2},
        RowCase{"ChildOfCont", {u"0 @I1@ INDI", u"1 NOTE Rad ett", u"2 CONT Rad två", u"3 LANG sv"}, K::Misplaced, 4},
        RowCase{"SexTwice", {u"0 @I1@ INDI", u"1 SEX M", u"1 SEX F"}, K::Repeated, 3},
        RowCase{"FileWithoutForm", {u"0 @M1@ OBJE", u"1 FILE bild.jpg"}, K::MissingRow, 2},
        RowCase{"ObjeWithoutFile", {u"0 @M1@ OBJE", u"1 RESN PRIVACY"}, K::MissingRow, 1},
        RowCase{"EventWithNothing", {u"0 @I1@ INDI", u"1 BIRT"}, K::ValueMissing, 2},
        RowCase{"RecordWithNothing", {u"0 @I1@ INDI"}, K::ValueMissing, 1},
        RowCase{"ExtensionBelowExtensionIsFree",
                {u"0 @I1@ INDI", u"1 _GODKAND Y", u"2 FOO bar", u"1 _EGEN 1"},
                K::UserTag,
                4,
                S::Warning}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Payloads, Rows7,
    ::testing::Values(
        RowCase{"ValueOnEmptyStructure", {u"0 @I1@ INDI", u"1 CHAN Idag", u"2 DATE 1 JAN 2026"}, K::ValueNotAllowed, 2},
        RowCase{"EventNotY", {u"0 @I1@ INDI", u"1 BIRT Ja"}, K::BadValue, 2},
        RowCase{"Date", {u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 1850-03-03"}, K::BadDate, 3},
        RowCase{"DateExact", {u"0 @I1@ INDI", u"1 CHAN", u"2 DATE ABT 2026"}, K::BadDate, 3},
        RowCase{"DatePeriod", {u"0 @I1@ INDI", u"1 NO MARR", u"2 DATE 1850"}, K::BadDate, 3},
        RowCase{"Time", {u"0 @I1@ INDI", u"1 CHAN", u"2 DATE 1 JAN 2026", u"3 TIME 25:00"}, K::BadValue, 4},
        RowCase{"Age", {u"0 @I1@ INDI", u"1 DEAT Y", u"2 AGE 68 år"}, K::BadValue, 3},
        RowCase{"Integer", {u"0 @I1@ INDI", u"1 NCHI tre"}, K::BadValue, 2},
        RowCase{"Enum", {u"0 @I1@ INDI", u"1 SEX MALE"}, K::BadValue, 2},
        RowCase{"EnumOfAnotherSet", {u"0 @I1@ INDI", u"1 RESN PARENT"}, K::BadValue, 2},
        RowCase{"ListEnum", {u"0 @I1@ INDI", u"1 SEX M", u"1 RESN PRIVACY, SECRET"}, K::BadValue, 3},
        RowCase{"Language", {u"0 @I1@ INDI", u"1 NOTE Text", u"2 LANG Swedish"}, K::BadValue, 3},
        RowCase{"MediaType", {u"0 @M1@ OBJE", u"1 FILE bild.jpg", u"2 FORM jpg"}, K::BadValue, 3},
        RowCase{"WindowsPath", {u"0 @M1@ OBJE", u"1 FILE C:\\Bilder\\bild.jpg", u"2 FORM image/jpeg"}, K::BadValue, 2},
        RowCase{"Name", {u"0 @I1@ INDI", u"1 NAME Anna /Berg"}, K::BadValue, 2},
        RowCase{"Latitude",
                {u"0 @I1@ INDI", u"1 BIRT", u"2 PLAC Rasbo", u"3 MAP", u"4 LATI 59.95", u"4 LONG E17.88"},
                K::BadValue,
                5},
        RowCase{"NotAPointer", {u"0 @I1@ INDI", u"1 FAMC Familjen Berg"}, K::NotAPointer, 2},
        RowCase{"PointerInText", {u"0 @I1@ INDI", u"1 NOTE @N1@", u"0 @N1@ SNOTE Text"}, K::BadValue, 2},
        RowCase{"DanglingPointer", {u"0 @I1@ INDI", u"1 SNOTE @N9@"}, K::DanglingPointer, 2},
        RowCase{"WrongTarget", {u"0 @I1@ INDI", u"1 FAMC @N1@", u"0 @N1@ SNOTE Text"}, K::WrongTarget, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The header: what 7.0 requires and what it no longer has.
struct FileCase {
    const char* name;
    std::vector<std::u16string> rows;
    ProblemKind kind;
    int row;
    Severity severity = S::Error;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class Files7 : public ::testing::TestWithParam<FileCase> {};

TEST_P(Files7, ReportExactlyTheOneProblem) {
    const FileCase& c = GetParam();
    const auto problems = CheckRows(c.rows, {3, false});
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].kind, c.kind) << Describe(problems);
    EXPECT_EQ(problems[0].row, c.row) << Describe(problems);
    EXPECT_EQ(problems[0].severity, c.severity) << Describe(problems);
}

INSTANTIATE_TEST_SUITE_P(
    Header, Files7,
    ::testing::Values(
        FileCase{"Char", {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0", u"1 CHAR UTF-8", u"0 TRLR"}, K::UnknownTag, 4},
        FileCase{
            "GedcForm", {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0", u"2 FORM LINEAGE-LINKED", u"0 TRLR"}, K::Misplaced, 4},
        FileCase{"VersionWithBlank", {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0 ", u"0 TRLR"}, K::BadVersion, 3},
        FileCase{"Trailer", {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0.14"}, K::MissingTrailer, 3},
        FileCase{"AfterTrailer",
                 {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0", u"0 TRLR", u"0 @I1@ INDI", u"1 SEX M"},
                 K::AfterTrailer,
                 5},
        FileCase{
            "HeadDateNotExact", {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0", u"1 DATE DEC 2026", u"0 TRLR"}, K::BadDate, 4},
        // An extension tag used in the header before SCHMA declares it.
        FileCase{"DeclaredLaterInHeader",
                 {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0", u"1 _KALLA Kvistra", u"1 SCHMA", u"2 TAG _KALLA https://k.se/k",
                  u"2 TAG _KALLA https://k.se/k", u"0 TRLR"},
                 K::BadValue,
                 7},
        FileCase{"TagTwoUris",
                 {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0", u"1 SCHMA", u"2 TAG _LOC https://k.se/plats",
                  u"2 TAG _LOC https://k.se/platspekare", u"0 TRLR"},
                 K::BadValue,
                 6,
                 S::Warning},
        FileCase{"UriTwoTags",
                 {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0", u"1 SCHMA", u"2 TAG _LOC https://k.se/plats",
                  u"2 TAG _PLATS https://k.se/plats", u"0 TRLR"},
                 K::BadValue,
                 6,
                 S::Warning},
        FileCase{"TagDefinitionForm",
                 {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0", u"1 SCHMA", u"2 TAG LOC https://k.se/plats", u"0 TRLR"},
                 K::BadValue,
                 5},
        FileCase{"UndeclaredEnumValue",
                 {u"0 HEAD", u"1 GEDC", u"2 VERS 7.0", u"0 @I1@ INDI", u"1 SEX _OKLAR", u"0 TRLR"},
                 K::UserTag,
                 5,
                 S::Warning}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the family file

std::vector<std::u16string> Family() {
    return checktest::ReadUtf8File(std::string(KVISTRA_VALIDATOR_DATA) + "/valid70.ged");
}

int RowOf(const std::vector<std::u16string>& rows, View text) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == text) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << Utf8(text);
    return 0;
}

TEST(Gedcom7Family, GivesNoProblem) {
    const auto rows = Family();
    ASSERT_GT(rows.size(), 120u);
    EXPECT_EQ(Describe(CheckRows(rows, {3, false})), Describe({}));
    EXPECT_EQ(Describe(CheckRows(rows, {3, true})), Describe({})) << "a byte-order mark is what 7.0 recommends";
    EXPECT_EQ(Describe(CheckRows(rows)), Describe({})) << "encoding not known";
}

// One row of the family file changed (or put before it, or taken out):
// exactly one problem, on that row.
struct Variant {
    const char* name;
    View row;          // a row of the file
    View replacement;  // what takes its place, or comes before it
    enum { Replace, InsertBefore } how;
    ProblemKind kind;
    Severity severity = S::Error;
    View at = {};  // the row the problem is on, when not the changed one
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class FamilyVariants : public ::testing::TestWithParam<Variant> {};

TEST_P(FamilyVariants, GiveTheirProblemOnce) {
    const Variant& v = GetParam();
    auto rows = Family();
    const int at = RowOf(rows, v.row);
    if (v.how == Variant::Replace) rows[static_cast<std::size_t>(at)] = v.replacement;
    else rows.insert(rows.begin() + at, std::u16string(v.replacement));
    const int row = (v.at.empty() ? at : RowOf(rows, v.at)) + 1;
    const auto problems = CheckRows(rows, {3, false});
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].kind, v.kind) << Describe(problems);
    EXPECT_EQ(problems[0].severity, v.severity) << Describe(problems);
    EXPECT_EQ(problems[0].row, row) << Describe(problems);
}

INSTANTIATE_TEST_SUITE_P(
    Family, FamilyVariants,
    ::testing::Values(
        Variant{"UndeclaredExtension", u"2 TAG _GODKAND https://kvistra.example.se/termer/godkand",
                u"2 TAG _ANNAN https://kvistra.example.se/termer/annan", Variant::Replace, K::UserTag, S::Warning,
                u"1 _GODKAND Y"},
        Variant{"DateWithInt", u"2 DATE ABT 1921", u"2 DATE INT 1921 (Våren 1921)", Variant::Replace, K::BadDate},
        Variant{"DateBC", u"2 DATE JULIAN 1 FEB 1883", u"2 DATE 1 FEB 1883 B.C.", Variant::Replace, K::BadDate},
        Variant{"AgeOf55", u"2 AGE > 68y", u"2 AGE >68", Variant::Replace, K::BadValue},
        Variant{"FormOf55", u"2 FORM image/jpeg", u"2 FORM jpg", Variant::Replace, K::BadValue},
        Variant{"WindowsPath", u"1 FILE bilder/erik-johan-1910.tif", u"1 FILE bilder\\erik-johan-1910.tif",
                Variant::Replace, K::BadValue},
        Variant{"NoteAsPointer", u"1 SNOTE @N1@", u"1 NOTE @N1@", Variant::Replace, K::BadValue},
        Variant{"SnoteToPerson", u"1 SNOTE @N1@", u"1 SNOTE @I3@", Variant::Replace, K::WrongTarget},
        Variant{"Conc", u"1 CONT husförhörslängder 1870-1895.", u"1 CONC husförhörslängder 1870-1895.",
                Variant::Replace, K::UnknownTag},
        Variant{"Char", u"1 SCHMA", u"1 CHAR UTF-8", Variant::InsertBefore, K::UnknownTag},
        Variant{"SecondSex", u"1 FAMS @F1@", u"1 SEX F", Variant::InsertBefore, K::Repeated},
        Variant{"EmailAtAt", u"1 EMAIL karin.lindqvist@example.se", u"1 EMAIL @karin", Variant::Replace, K::BadValue},
        Variant{"LangName", u"1 LANG sv", u"1 LANG Swedish", Variant::Replace, K::BadValue}),
    [](const auto& info) { return std::string(info.param.name); });

// A pointer to no record is written @VOID@.
TEST(Gedcom7Family, VoidPointerIsNoProblem) {
    auto rows = Family();
    rows[static_cast<std::size_t>(RowOf(rows, u"1 HUSB @I1@"))] = u"1 HUSB @VOID@";
    EXPECT_EQ(Describe(CheckRows(rows, {3, false})), Describe({}));
}

TEST(Gedcom7Family, OnlyUtf8) {
    const auto problems = CheckRows(Family(), {5, false});  // stored in the ANSI code page
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].kind, K::CharMismatch);
}

}  // namespace
}  // namespace kvistra
