// The row corrector on single rows: (version, row) -> (result, pending error
// text, corrections counted).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHelpers.h"

namespace kvistra {
namespace {

using test::Utf8;

struct RowCase {
    const char16_t* version;
    const char16_t* in;
    const char16_t* out;
    const char16_t* errors;                    // the error text the row adds
    int count;                                 // the corrections it counts
    std::vector<const char16_t*> before = {};  // rows corrected first, for their context
};

std::ostream& operator<<(std::ostream& os, const RowCase& c) { return os << Utf8(c.version) << " | " << Utf8(c.in); }

class RowCorrector : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowCorrector, GivesResultErrorTextAndCount) {
    const RowCase& c = GetParam();
    TGedCom_Converts engine(u"kvistra", "sv_SE");
    engine.SetFileVer(c.version);
    engine.SetSaveType(u"UTF-8");
    MemoryLineList errors, media;
    for (const char16_t* row : c.before) engine.CorrectaRow(row, &errors, &media);
    engine.TakeErrorCode();
    const int counted = engine.CorrectCount();
    const std::u16string out = engine.CorrectaRow(c.in, &errors, &media);
    EXPECT_EQ(Utf8(out), Utf8(c.out));
    EXPECT_EQ(Utf8(engine.ErrorCode()), Utf8(c.errors));
    EXPECT_EQ(engine.CorrectCount() - counted, c.count);
}

// clang-format off
const RowCase kHeaderAndRebuild[] = {
    // rebuild: a row without a value keeps no trailing blank in the result
    {u"1.0", u"1 BIRT", u"1 BIRT", u"", 0},
    {u"1.0", u"1   SEX    M  ", u"1 SEX M", u"", 0},
    {u"1.0", u"0 @I1@ INDI", u"0 @I1@ INDI", u"", 0},
    // tags shorter than three or longer than four characters keep every letter
    {u"5.5.1", u"2 _PRIM Y", u"2 _PRIM Y", u"", 0},
    {u"5.5.1", u"2 ADDR1 Storgatan 1", u"2 ADDR1 Storgatan 1", u"", 0},
    {u"5.5.1", u"1 EMAIL a@b.se", u"1 EMAIL a@b.se", u"", 0},
    // a level of two digits stays that level
    {u"5.5.1", u"10 CONT x", u"10 CONT x", u"", 0},
    {u"5.5.1", u"12 NOTE Text", u"12 NOTE Text", u"", 0},
    // header rules
    {u"1.0", u"0 @S1@ SUBM", u"1 SUBM @S0@\r\n0 @S0@ SUBM", u"Add missing header,  1 SUBM @S1@->@S0@ SUBM, ", 2},
    {u"1.0", u"1 SUBM @S1@", u"1 SUBM @S1@", u"", 0},
    {u"1.0", u"1 SOUR HOLGER", u"1 SOUR HOLGER_8.0_CORRECTION_kvistra", u" HOLGER 8.0->HOLGER_8.0_CORRECTION_kvistra, ", 1},
    {u"1.0", u"1 SOUR @S2@", u"1 SOUR @S2@", u"", 0},
    // below 1.0 (an engine without a version) not even the header rules run
    {u"", u"1 SOUR HOLGER", u"1 SOUR HOLGER", u"", 0},
    // the date rule waits for the version row
    {u"1.0", u"1 DATE 12 JAN 2024", u"1 DATE 12 JAN 2024", u"", 0},
    {u"1.0", u"1 MARR", u"1 MARR", u"", 0},
};
INSTANTIATE_TEST_SUITE_P(HeaderAndRebuild, RowCorrector, ::testing::ValuesIn(kHeaderAndRebuild));

const RowCase kRuleChain[] = {
    {u"5.5.1", u"2 TITL", u"", u" Tar bort  \"TITL\", ", 1},
    {u"5.5.1", u"2 TITL Foto", u"2 TITL Foto", u"", 0},
    {u"5.5.1", u"3 CONT", u"", u" Tar bort  \"CONT\", ", 1},
    {u"5.5.1", u"3 CONT and more", u"3 CONT and more", u"", 0},
    {u"5.5.1", u"3 CONT DATE 1850?", u"3 CONT DATE 1850?", u"", 0},
    {u"5.5.1", u"1 _HDC 4", u"", u" \"_HDC\" borttagen, ", 1},
    {u"5.5.1", u"1 _H8V", u"", u" \"_H8V\" borttagen, ", 1},
    {u"5.5.1", u"1 COMM Text", u"1 EMAIL Text", u" COMM -> EMAIL, ", 1},
    {u"5.5.1", u"1 FORE Karl", u"1 NICK Karl", u" FORE -> NICK, ", 1},
    {u"5.5.1", u"1 REMA Flyttade", u"1 NOTE Flyttade", u" REMA -> NOTE, ", 1},
    {u"5.5.1", u"1 MISC x", u"1 NOTE x", u" MISC -> NOTE, ", 1},
    {u"5.5.1", u"1 PARI Hjo", u"1 NOTE Hjo", u" PARI -> NOTE, ", 1},
    // a rename changes the tag alone; text in a value is people's text
    {u"5.5.1", u"1 INFO Mer info finns", u"1 NOTE Mer info finns", u" INFO -> NOTE, ", 1},
    {u"5.5.1", u"2 PLAC PARIS", u"2 PLAC PARIS", u"", 0},
    {u"5.5.1", u"2 NOTE UPDATE 1850", u"2 NOTE UPDATE 1850", u"", 0},
    {u"5.5.1", u"2 NOTE se _HDC", u"2 NOTE se _HDC", u"", 0},
    {u"5.5.1", u"2 NOTE Se REMA", u"2 NOTE Se REMA", u"", 0},
    {u"5.5.1", u"2 NOTE ingen TITL", u"2 NOTE ingen TITL", u"", 0},
    {u"5.5.1", u"2 FORM MA", u"2 FORM TIFF", u" FORM MA -> FORM TIFF, ", 1},
    {u"5.5", u"2 FORM MA", u"2 FORM TIFF", u" FORM MA -> FORM TIFF, ", 2},
    {u"5.5.1", u"1 MARR", u"1 MARR Y", u" 1 MARR -> 1 MARR Y, ", 1},
    {u"5.5.1", u"1 MARR Y", u"1 MARR Y", u"", 0},
    {u"5.5", u"1 BURI", u"1 BURI Y", u" 1 BURI -> 1 BURI Y, ", 1},
    {u"5.5", u"1 ENGA", u"1 ENGA Y", u" 1 ENGA -> 1 ENGA Y, ", 1},
    {u"5.5.1", u"1 BURI", u"1 BURI", u" 1 BURI -> 1 BURI Y,  1 BURI Y -> 1 BURI, ", 2},
    {u"5.5.1", u"1 ADOP", u"1 ADOP", u" 1 ADOP -> 1 ADOP Y,  1 ADOP Y -> 1 ADOP, ", 2},
    {u"5.5.1", u"1 BURI Y", u"1 BURI", u" 1 BURI Y -> 1 BURI, ", 1},
    // fill-ins
    {u"5.5.1", u"1 CHR", u"1 CHR Y", u",1 CHR -> 1 CHR Y ,", 1},
    {u"5.5.1", u"1 CHR Y", u"1 CHR Y", u"", 0},
    {u"5.5.1", u"1 BIRT", u"1 BIRT Y", u"", 1},
    {u"5.5.1", u"1 BIRT Y", u"1 BIRT Y", u"", 0},
    {u"5.5.1", u"1 DEAT", u"1 DEAT", u"", 0},
    {u"5.5.1", u"1 DEAT Y", u"1 DEAT Y", u"", 0},
    {u"5.5.1", u"2 TYPE", u"2 TYPE Kort text 1", u" \"2 TYPE\"->\"2 TYPE Kort text 1\"  , ", 1},
    {u"5.5.1", u"2 TYPE Flyttning", u"2 TYPE Flyttning", u"", 0},
    {u"5.5.1", u"1 EVEN", u"1 EVEN", u"", 0},
    {u"5.5.1", u"1 SEX M", u"1 SEX M", u"", 0},
    // the NAME stage: "?" and "+" go, and what it changes stays pending
    {u"5.5.1", u"1 NAME Anna? /Berg/", u"1 NAME Anna /Berg/", u" ? -> , ", 1},
    {u"5.5.1", u"1 NAME +Per+ /Ek/", u"1 NAME Per /Ek/", u" + -> , ", 1},
};

// Marks go from names without joining two names into one word and without
// leaving two blanks or a blank just inside the slashes; what the user wrote
// apart from the marks stays as written.
const RowCase kNameMarks[] = {
    {u"5.5.1", u"1 NAME Anna /Löfgren+Dahlgren/", u"1 NAME Anna /Löfgren Dahlgren/", u" + -> , ", 1},
    {u"5.5.1", u"1 NAME Per+Ola /Ek/", u"1 NAME Per Ola /Ek/", u" + -> , ", 1},
    {u"5.5.1", u"1 NAME Per++Ola /Ek/", u"1 NAME Per Ola /Ek/", u" + -> , ", 1},
    {u"5.5.1", u"1 NAME Per+ /Ek/", u"1 NAME Per /Ek/", u" + -> , ", 1},
    {u"5.5.1", u"1 NAME Per +Ola /Ek/", u"1 NAME Per Ola /Ek/", u" + -> , ", 1},
    {u"5.5.1", u"1 NAME Per /Ek/ + /Al/", u"1 NAME Per /Ek/ /Al/", u" + -> , ", 1},
    {u"5.5.1", u"1 NAME ? /Hägglund/", u"1 NAME /Hägglund/", u" ? -> , ", 1},
    {u"5.5.1", u"1 NAME Anna ? /Berg/", u"1 NAME Anna /Berg/", u" ? -> , ", 1},
    {u"5.5.1", u"1 NAME Anna ?? /Berg/", u"1 NAME Anna /Berg/", u" ? -> , ", 1},
    {u"5.5.1", u"1 NAME Anna /? Berg/", u"1 NAME Anna /Berg/", u" ? -> , ", 1},
    {u"5.5.1", u"1 NAME Anna /Berg ?/", u"1 NAME Anna /Berg/", u" ? -> , ", 1},
    {u"5.5.1", u"1 NAME Anna /Berg/ ?", u"1 NAME Anna /Berg/", u" ? -> , ", 1},
    {u"5.5.1", u"1 NAME Åsa?+Britt /Öberg/", u"1 NAME Åsa Britt /Öberg/", u" ? -> ,  + -> , ", 2},
    {u"5.5.1", u"1 NAME Anna ?+ Britt /Berg/", u"1 NAME Anna Britt /Berg/", u" ? -> ,  + -> , ", 2},
    // blanks the user wrote, without a mark beside them, stay
    {u"5.5.1", u"1 NAME Anna  /Berg/", u"1 NAME Anna  /Berg/", u"", 0},
    {u"5.5.1", u"1 NAME Anna? / Berg/", u"1 NAME Anna / Berg/", u" ? -> , ", 1},
};
INSTANTIATE_TEST_SUITE_P(NameMarks, RowCorrector, ::testing::ValuesIn(kNameMarks));
INSTANTIATE_TEST_SUITE_P(RuleChain, RowCorrector, ::testing::ValuesIn(kRuleChain));

const RowCase kMediaAndVersions[] = {
    {u"5.5", u"2 FORM TIF", u"2 FORM TIFF", u"", 1},
    {u"5.5", u"2 FORM JPG", u"2 FORM jpeg", u"", 1},
    {u"5.5", u"2 FORM jpg", u"2 FORM jpg", u"", 1},
    {u"5.5", u"3 FORM jpg", u"2 FORM jpeg", u"", 1},
    {u"5.5", u"3 FORM TIF", u"2 FORM TIFF", u"", 1},
    {u"5.5", u"3 MEDI PHOTO", u"", u" \"3 MEDI PHOTO\" borttagen, ", 1},
    {u"5.5", u"3 MEDI VIDEO", u"", u" \"3 MEDI VIDEO\" borttagen, ", 1},
    {u"5.5", u"2 TYPE VIDEO", u"", u" \"2 TYPE VIDEO\" borttagen, ", 1},
    {u"5.5", u"2 TYPE Flyttning", u"2 TYPE Flyttning", u"", 0},
    {u"5.5.1", u"3 FORM TIFF", u"3 FORM TIF", u"", 1},
    {u"5.5.1", u"3 FORM jpeg", u"3 FORM jpg", u"", 1},
    {u"5.5.1", u"2 TYPE PHOTO", u"", u" \"2 TYPE PHOTO\" borttagen, ", 1},
    {u"5.5.1", u"2 TYPE DOCUMENT", u"", u" \"2 TYPE DOCUMENT\" borttagen, ", 1},
    {u"5.5.1", u"2 TYPE VIDEO", u"2 TYPE VIDEO", u"", 0},
    {u"5.5.1", u"3 MEDI VIDEO", u"3 MEDI VIDEO", u"", 0},
    {u"5.5.1", u"3 MEDI PHOTO", u"", u" \"3 MEDI PHOTO\" borttagen, ", 1},
    // a version such as 7.0 gets the rules for 5.0 and 5.5.1 and later, none of the equal ones
    {u"7.0", u"3 FORM jpeg", u"3 FORM jpeg", u"", 0},
    {u"7.0", u"1 BURI", u"1 BURI", u" 1 BURI -> 1 BURI Y,  1 BURI Y -> 1 BURI, ", 2},
    {u"10.0", u"1 BURI", u"1 BURI", u"", 0},
};
INSTANTIATE_TEST_SUITE_P(MediaAndVersions, RowCorrector, ::testing::ValuesIn(kMediaAndVersions));

// The fill-ins give a value to events that have none; an event that carries
// text keeps it as written, and only the bare "1 BURI Y" loses its " Y".
const RowCase kBareEventsOnly[] = {
    {u"5.5", u"1 MARR 1st Presby Chur.,", u"1 MARR 1st Presby Chur.,", u"", 0},
    {u"5.5.1", u"1 MARR 1st Presby Chur.,", u"1 MARR 1st Presby Chur.,", u"", 0},
    {u"5.5", u"1 BURI Willis Cemetery", u"1 BURI Willis Cemetery", u"", 0},
    {u"5.5.1", u"1 BURI Willis Cemetery", u"1 BURI Willis Cemetery", u"", 0},
    {u"5.5.1", u"1 BURI Y Willis", u"1 BURI Y Willis", u"", 0},
    {u"5.5", u"1 ENGA Stockholm", u"1 ENGA Stockholm", u"", 0},
    {u"5.5.1", u"1 ADOP Y av farbror", u"1 ADOP Y av farbror", u"", 0},
    // bare rows as before
    {u"5.5", u"1 MARR", u"1 MARR Y", u" 1 MARR -> 1 MARR Y, ", 1},
    {u"5.5", u"1   MARR  ", u"1 MARR Y", u" 1 MARR -> 1 MARR Y, ", 1},
    {u"5.5", u"1 ADOP", u"1 ADOP Y", u" 1 ADOP -> 1 ADOP Y, ", 1},
    {u"5.5.1", u"1 ENGA Y", u"1 ENGA", u" 1 ENGA Y -> 1 ENGA, ", 1},
    {u"5.5.1", u"1 ENGA", u"1 ENGA", u" 1 ENGA -> 1 ENGA Y,  1 ENGA Y -> 1 ENGA, ", 2},
};
INSTANTIATE_TEST_SUITE_P(BareEventsOnly, RowCorrector, ::testing::ValuesIn(kBareEventsOnly));

// Dates that follow the GEDCOM grammar in another letter case are kept as
// written; what is no date is cut as before.
const RowCase kDatesInAnyCase[] = {
    {u"5.5.1", u"2 DATE 2 Oct 2019", u"2 DATE 2 Oct 2019", u"", 0},
    {u"5.5.1", u"2 DATE Abt 930", u"2 DATE Abt 930", u"", 0},
    {u"5.5.1", u"2 DATE bet 1850 and 1860", u"2 DATE bet 1850 and 1860", u"", 0},
    {u"5.5.1", u"2 DATE 1 jan 1700", u"2 DATE 1 jan 1700", u"", 0},
    {u"5.5.1", u"2 DATE Aft 12 Mar 1850", u"2 DATE Aft 12 Mar 1850", u"", 0},
    {u"5.5.1", u"2 DATE 44 b.c.", u"2 DATE 44 b.c.", u"", 0},
    {u"5.5.1", u"2 DATE ABT 1850", u"2 DATE ABT 1850", u"", 0},
    {u"5.5.1", u"2 DATE ca 1850", u"2 DATE 1850", u"2 DATE ca 1850-> 2 DATE 1850, ", 1},
    {u"5.5.1", u"2 DATE 1850?", u"2 DATE 1850?", u"", 1},
};
INSTANTIATE_TEST_SUITE_P(DatesInAnyCase, RowCorrector, ::testing::ValuesIn(kDatesInAnyCase));

// A rule whose text is a row takes a row whose level, tag and value are that
// text; the same words inside a note, a title or an occupation are the
// user's text. Each case corrects its rows of context first.
const std::vector<const char16_t*> kHeadGedc = {u"0 HEAD", u"1 GEDC"};
const std::vector<const char16_t*> kPerson = {u"0 @I1@ INDI", u"1 NAME Anna /Berg/"};
const std::vector<const char16_t*> kLinkTitle = {u"0 @I1@ INDI", u"1 OBJE", u"2 TITL Karta"};
const std::vector<const char16_t*> kLink = {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE karta.jpg"};

const RowCase kRowsNotText[] = {
    // the header's form row, and the same words in a text
    {u"5.5.1", u"2 FORM Lineage-Linked", u"2 FORM LINEAGE-LINKED", u" Lineage-Linked -> LINEAGE-LINKED, ", 1, kHeadGedc},
    {u"5.5.1", u"2 FORM LINEAGE-LINKED", u"2 FORM LINEAGE-LINKED", u"", 0, kHeadGedc},
    {u"5.5.1", u"2 FORM lineage-linked", u"2 FORM lineage-linked", u"", 0, kHeadGedc},
    {u"5.5.1", u"2 FORM Lineage-Linked", u"2 FORM Lineage-Linked", u"", 0, {u"0 HEAD", u"1 SOUR X"}},
    {u"5.5.1", u"2 CONT och Lineage-Linked stammar", u"2 CONT och Lineage-Linked stammar", u"", 0,
     {u"0 @I1@ INDI", u"1 NOTE Se"}},
    // the header's source row, and Holger named in a note
    {u"5.5.1", u"1 SOUR HOLGER", u"1 SOUR HOLGER_8.0_CORRECTION_kvistra", u" HOLGER 8.0->HOLGER_8.0_CORRECTION_kvistra, ", 1, {u"0 HEAD"}},
    {u"5.5.1", u"1 NOTE SOUR: HOLGER-boken", u"1 NOTE SOUR: HOLGER-boken", u"", 0, kPerson},
    // media types, by the whole row (5.5)
    {u"5.5", u"3 MEDI PHOTO", u"", u" \"3 MEDI PHOTO\" borttagen, ", 1, kLink},
    {u"5.5", u"2 TYPE DOCUMENT", u"", u" \"2 TYPE DOCUMENT\" borttagen, ", 1, kLink},
    {u"5.5", u"1 NOTE Bilderna: se 2 TYPE PHOTO i arkivet", u"1 NOTE Bilderna: se 2 TYPE PHOTO i arkivet", u"", 0, kPerson},
    {u"5.5", u"1 NOTE Se 3 MEDI VIDEO", u"1 NOTE Se 3 MEDI VIDEO", u"", 0, kPerson},
    {u"5.5", u"3 MEDI PHOTOS", u"3 MEDI PHOTOS", u"", 0, kLink},
    // ... and 5.5.1 outside a link
    {u"5.5.1", u"1 NOTE Se 3 MEDI PHOTO i albumet", u"1 NOTE Se 3 MEDI PHOTO i albumet", u"", 0, kPerson},
    {u"5.5.1", u"1 OCCU Präst, 2 TYPE PHOTO finns", u"1 OCCU Präst, 2 TYPE PHOTO finns", u"", 0, kPerson},
    {u"5.5.1", u"2 TYPE PHOTO", u"", u" \"2 TYPE PHOTO\" borttagen, ", 1, kPerson},
    // inside a 5.5.1 link: the title's continuation and the TYPE row
    {u"5.5.1", u"3 CONT Hjo", u"2 NOTE Hjo", u" 3 CONT -> 2 NOTE, ", 1, kLinkTitle},
    {u"5.5.1", u"3 CONT i 3 cont", u"2 NOTE i 3 cont", u" 3 CONT -> 2 NOTE, ", 1, kLinkTitle},
    {u"5.5.1", u"2 TITL Karta 3 CONT Hjo", u"2 TITL Karta 3 CONT Hjo", u"", 0, {u"0 @I1@ INDI", u"1 OBJE"}},
    {u"5.5.1", u"2 TYPE Foto", u"", u" \"2 TYPE\" borttagen, ", 1, kLinkTitle},
    {u"5.5.1", u"2 NOTE Se 2 TYPE Foto", u"2 NOTE Se 2 TYPE Foto", u"", 0, kLinkTitle},
    {u"7.0", u"3 FORM TIFF", u"3 FORM TIF", u" 3 FORM TIFF -> 3 FORM TIF, ", 1, kLink},
    {u"7.0", u"3 NOTE 3 FORM TIFF", u"3 NOTE 3 FORM TIFF", u"", 0, kLink},
    // the format MA, by the FORM row's value
    {u"5.5.1", u"1 FORM MA", u"1 FORM TIFF", u" FORM MA -> FORM TIFF, ", 1, kPerson},
    {u"5.5.1", u"1 NOTE FORM MA", u"1 NOTE FORM MA", u"", 0, kPerson},
    {u"5.5.1", u"1 FORM MAP", u"1 FORM MAP", u"", 0, kPerson},
    // a note row "1 NOTE  ": rows in shape have one blank after the tag
    {u"5.5.1", u"2 CONT se 1 NOTE  här", u"2 CONT se 1 NOTE  här", u"", 0, kPerson},
    // blanks around the tag and value: the row is put in shape before any
    // rule sees it, so the rules meet one blank after the tag; a row with
    // extra blanks is corrected as the same row in shape is
    {u"5.5.1", u"1 NOTE  här", u"1 NOTE här", u"", 0, kPerson},
    {u"5.5.1", u"1 NOTE   ", u"1 NOTE", u"", 0, kPerson},
    {u"5.5.1", u"1  NOTE  två blanka", u"1 NOTE två blanka", u"", 0, kPerson},
    {u"5.5.1", u"1 NOTE \t text", u"1 NOTE text", u"", 0, kPerson},
    {u"5.5.1", u"1 FORM  MA", u"1 FORM TIFF", u" FORM MA -> FORM TIFF, ", 1, kPerson},
    {u"5.5.1", u"2 FORM   MA  ", u"2 FORM TIFF", u" FORM MA -> FORM TIFF, ", 1, kPerson},
    // the fill-ins take the bare event and the level-2 TYPE row
    {u"5.5.1", u"2 NOTE Se 2 TYPE Flyttning", u"2 NOTE Se 2 TYPE Flyttning", u"", 0, {u"0 @I1@ INDI", u"1 EVEN"}},
    {u"5.5.1", u"2 TYPE Flyttning", u"2 TYPE Kort text 2",
     u" \"2 TYPE\"->\"2 TYPE Kort text 2\"  Föregående post EVEN , ", 1, {u"0 @I1@ INDI", u"1 EVEN"}},
    {u"5.5.1", u"2 CHR", u"2 CHR", u"", 0, kPerson},
    {u"5.5.1", u"2 NOTE 1 CHR", u"2 NOTE 1 CHR", u"", 0, kPerson},
    {u"5.5.1", u"2 BIRT", u"2 BIRT", u"", 0, kPerson},
};
INSTANTIATE_TEST_SUITE_P(RowsNotText, RowCorrector, ::testing::ValuesIn(kRowsNotText));
// clang-format on

TEST(RowCorrectorState, NameRowRemembersTheNameAsWritten) {
    TGedCom_Converts engine(u"kvistra", "sv_SE");
    engine.SetFileVer(u"5.5.1");
    engine.CorrectaRow(u"1 NAME Anna? /Berg/");
    EXPECT_EQ(Utf8(engine.LastName()), "Anna? /Berg/");
    EXPECT_EQ(engine.LastNameNumber(), 2);
}

TEST(RowCorrectorState, NameRowWithoutListStillClosesAndCounts) {
    TGedCom_Converts engine(u"kvistra", "sv_SE");
    engine.SetFileVer(u"5.5.1");
    engine.CorrectaRow(u"1 MARR");
    EXPECT_EQ(engine.CorrectCount(), 1);
    engine.CorrectaRow(u"1 NAME Per /Ek/");
    EXPECT_EQ(engine.CorrectCount(), 2);
    EXPECT_TRUE(engine.ErrorCode().empty());
}

TEST(RowCorrectorState, SplitGivesContextAndPostTags) {
    TGedCom_Converts engine(u"kvistra", "sv_SE");
    engine.SetFileVer(u"5.5.1");
    engine.CorrectaRow(u"1 EMAIL x@y.se");
    EXPECT_EQ(Utf8(engine.CMD_1()), "EMAI");
    engine.CorrectaRow(u"2 SEX M");
    EXPECT_EQ(Utf8(engine.CMD_2()), "SEX");
    engine.CorrectaRow(u"0 @I1@ INDI");
    EXPECT_EQ(Utf8(engine.LastPost()), "@I1@");
    EXPECT_EQ(Utf8(engine.CMD_1()), "EMAI");  // a level-0 row leaves the context
}

TEST(RowCorrectorState, CharRowNamesTheOutputEncoding) {
    struct {
        const char16_t* saveType;
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"UTF-8", u"1 CHAR ANSEL", u"1 CHAR UTF-8"},
        {u"UTF-8", u"1 CHAR UTF-8", u"1 CHAR UTF-8"},
        {u"okänd", u"1 CHAR ANSEL", u"1 CHAR okänd"},
        {u"Big-endian", u"1 CHAR ANSEL", u"1 CHAR Big-endian"},
        {u"", u"1 CHAR ANSEL", u"1 CHAR"},
    };
    for (const auto& c : cases) {
        TGedCom_Converts engine(u"kvistra", "sv_SE");
        engine.SetFileVer(u"5.5.1");
        engine.SetSaveType(c.saveType);
        EXPECT_EQ(Utf8(engine.CorrectaRow(c.in)), Utf8(c.out)) << Utf8(c.saveType);
        EXPECT_EQ(engine.CorrectCount(), 1);
        EXPECT_TRUE(engine.ErrorCode().empty());
    }
}

// Only the header's "1 CHAR" row names the encoding: the rows below it, a
// CHAR row in a record and the word CHAR in any text stay as written.
TEST(RowCorrectorState, CharRuleTakesTheHeadersCharRowOnly) {
    struct {
        std::vector<const char16_t*> before;
        const char16_t* in;
        const char16_t* out;
        int count;
    } cases[] = {
        {{u"0 HEAD"}, u"1 CHAR ANSEL", u"1 CHAR UTF-8", 1},
        {{u"0 HEAD", u"1 CHAR ANSEL"}, u"2 VERS CHARSET 1", u"2 VERS CHARSET 1", 0},
        {{u"0 HEAD", u"1 CHAR ANSEL"}, u"2 VERS ANSI Z39.47-1985", u"2 VERS ANSI Z39.47-1985", 0},
        {{u"0 HEAD", u"1 CHAR ANSEL"}, u"2 NOTE Holgers CHAR-rad", u"2 NOTE Holgers CHAR-rad", 0},
        {{u"0 HEAD", u"1 CHAR ANSEL"}, u"0 @N1@ NOTE CHARLOTTE", u"0 @N1@ NOTE CHARLOTTE", 0},
        {{u"0 HEAD"}, u"1 CHARSET ANSEL", u"1 CHARSET ANSEL", 0},
        {{u"0 @I1@ INDI"}, u"1 CHAR ANSEL", u"1 CHAR ANSEL", 0},
        {{u"0 @I1@ INDI", u"1 CHAR ANSEL"}, u"2 NOTE CHARLOTTE", u"2 NOTE CHARLOTTE", 0},
    };
    for (const auto& c : cases) {
        TGedCom_Converts engine(u"kvistra", "sv_SE");
        engine.SetFileVer(u"5.5.1");
        engine.SetSaveType(u"UTF-8");
        for (const char16_t* row : c.before) engine.CorrectaRow(row);
        const int counted = engine.CorrectCount();
        EXPECT_EQ(Utf8(engine.CorrectaRow(c.in)), Utf8(c.out)) << Utf8(c.in);
        EXPECT_EQ(engine.CorrectCount() - counted, c.count) << Utf8(c.in);
        EXPECT_TRUE(engine.ErrorCode().empty()) << Utf8(c.in);
    }
}

// The version row is the "2 VERS" row directly under the header's "1 GEDC"
// row, found by tag.
TEST(RowCorrectorState, VersionRowIsFoundByTag) {
    struct {
        std::vector<const char16_t*> rows;
        const char* version;
    } cases[] = {
        {{u"0 HEAD", u"1 SOUR HOLGER", u"2 VERS 8.0", u"1 GEDC", u"2 VERS 5.5.1"}, "5.5.1"},
        {{u"0 HEAD", u"1 SOUR GEDCOM-GO", u"2 VERS 1.0", u"1 GEDC", u"2 VERS 5.5"}, "5.5"},
        {{u"0 HEAD", u"1 GEDC", u"2 VERS 5.5", u"2 FORM LINEAGE-LINKED", u"3 VERS 5.5.1"}, "5.5"},
        {{u"0 HEAD", u"1 GEDCX", u"2 VERS 5.5.1"}, "1.0"},
        {{u"0 HEAD", u"1 GEDC", u"2 VERSION 5.5.1"}, "1.0"},
        {{u"0 HEAD", u"0 @N1@ NOTE", u"1 GEDC", u"2 VERS 5.5.1"}, "1.0"},
    };
    for (const auto& c : cases) {
        TGedCom_Converts engine(u"kvistra", "sv_SE");
        engine.SetFileVer(u"1.0");
        for (const char16_t* row : c.rows) engine.CorrectaRow(row);
        EXPECT_EQ(Utf8(engine.FileVer()), c.version) << Utf8(c.rows[1]);
    }
}

TEST(RowCorrectorState, VersionRowUnderGedcGovernsTheSameRow) {
    TGedCom_Converts engine(u"kvistra", "sv_SE");
    engine.SetFileVer(u"1.0");
    engine.CorrectaRow(u"1 SOUR HOLGER");
    engine.CorrectaRow(u"2 VERS 8.0");
    EXPECT_EQ(Utf8(engine.FileVer()), "1.0");  // the exporter's version is not the file's
    engine.CorrectaRow(u"1 GEDC");
    engine.CorrectaRow(u"2 VERS 5.5.1");
    EXPECT_EQ(Utf8(engine.FileVer()), "5.5.1");
}

TEST(RowCorrectorState, TypeRowDirectlyAfterEvenGetsSecondText) {
    TGedCom_Converts engine(u"kvistra", "sv_SE");
    engine.SetFileVer(u"5.5.1");
    engine.CorrectaRow(u"1 EVEN");
    EXPECT_EQ(Utf8(engine.CorrectaRow(u"2 TYPE Flyttning")), "2 TYPE Kort text 2");
    EXPECT_EQ(Utf8(engine.ErrorCode()), " \"2 TYPE\"->\"2 TYPE Kort text 2\"  Föregående post EVEN , ");
    EXPECT_EQ(Utf8(engine.CorrectaRow(u"2 TYPE Flyttning")), "2 TYPE Flyttning");
}

// Bad rows never crash or hang the engine, under any version.
TEST(RowCorrectorRobustness, BadRowsGiveAResult) {
    std::u16string huge(100000, u'A');
    std::u16string hugeDate = u"2 DATE " + std::u16string(100000, u'9');
    std::u16string hugeName = u"1 NAME " + std::u16string(100000, u'?');
    std::u16string nul = u"1 NOTE a";
    nul.push_back(u'\0');
    nul += u"b";
    const std::u16string rows[] = {u"",
                                   u" ",
                                   u"1",
                                   u"x",
                                   u"99",
                                   u"99 CONT x",
                                   u"x BIRT",
                                   u"@",
                                   u"1 @",
                                   u"0 @",
                                   u"1 @@@",
                                   u"\xD800",
                                   u"1 NAME \xDC00",
                                   nul,
                                   huge,
                                   hugeDate,
                                   hugeName,
                                   u"2 DATE \xD800\xD800",
                                   u"1 CHAR",
                                   u"3 FORM",
                                   u"2 FILE"};
    for (const char16_t* v : {u"", u"1.0", u"5.5", u"5.5.1", u"7.0"}) {
        TGedCom_Converts engine(u"kvistra", "sv_SE");
        engine.SetFileVer(v);
        MemoryLineList errors, media;
        for (const auto& r : rows) {
            const std::u16string out = engine.CorrectaRow(r, &errors, &media);
            EXPECT_LE(out.size(), r.size() + 64);
        }
    }
}

}  // namespace
}  // namespace kvistra
