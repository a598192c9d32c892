#include <gtest/gtest.h>

#include "EngineHelpers.h"
#include "GedcomDate.h"

namespace kvistra {
namespace {

TEST(GedcomDateGrammar, ValidValues) {
    const char16_t* valid[] = {
        u"12 OCT 1850",
        u"OCT 1850",
        u"1850",
        u"850",
        u" 1850 ",
        u"ABT 1850",
        u"CAL 1850",
        u"EST 12 JAN 1850",
        u"BEF 1850",
        u"AFT 12 JAN 1850",
        u"BET 1850 AND 1860",
        u"BET JAN 1850 AND 3 MAR 1860",
        u"FROM 1850",
        u"TO 1850",
        u"FROM 1850 TO 1860",
        u"INT 1850 (ungefär)",
        u"INT 12 JAN 1850 (tolkat från text)",
        u"(okänt datum)",
        u"1699/00",
        u"12 JAN 1699/00",
        u"44 B.C.",
        u"15 MAR 44 B.C.",
        u"@#DJULIAN@ 12 JAN 1700",
        u"@#DGREGORIAN@ 1850",
        u"@#DHEBREW@ 1 TSH 5600",
        u"@#DFRENCH R@ 1 VEND 10",
        u"@#DFRENCH R@ 5 COMP 11",
        u"29 FEB 1852",
        u"29 FEB 2000",
        u"@#DJULIAN@ 29 FEB 1700",
        u"ABT @#DJULIAN@ 1700",
        u"31 DEC 1850",
    };
    for (auto v : valid) EXPECT_TRUE(IsGedcomDateValue(v)) << test::Utf8(v);
}

TEST(GedcomDateGrammar, InvalidValues) {
    const char16_t* invalid[] = {
        u"",
        u"ca 1850",
        u"1850?",
        u"Döpt",
        u"12.10.1850",
        u"okänt",
        u"12 oct 1850",
        u"12 Oct 1850",
        u"31 FEB 1850",
        u"29 FEB 1850",
        u"29 FEB 1900",
        u"32 JAN 1850",
        u"0 JAN 1850",
        u"31 APR 1850",
        u"BET 1850",
        u"BET 1850 AND",
        u"FROM",
        u"FROM 1850 TO",
        u"12 OCT",
        u"1850/1",
        u"1850/001",
        u"@#DFOO@ 1850",
        u"@#DJULIAN@ 1699/00",
        u"ABT",
        u"INT 1850",
        u"12 TSH 1850",
        u"12345",
        u"ABT ABT 1850",
        u"1850 1860",
        u"(öppen",
        u"@#DFRENCH",
        u"6 COMP 11",
    };
    for (auto v : invalid) EXPECT_FALSE(IsGedcomDateValue(v)) << test::Utf8(v);
}

// In any letter case the month names and keywords may be written as people
// write them; the rest of the grammar still holds.
TEST(GedcomDateGrammar, AnyLetterCase) {
    const char16_t* valid[] = {
        u"2 Oct 2019",         u"Abt 930", u"bet 1850 and 1860",      u"1 jan 1700", u"From 1850 To 1860",
        u"int 1850 (ungefär)", u"44 b.c.", u"@#Djulian@ 29 feb 1700", u"12 OCT 1850"};
    for (auto v : valid) {
        EXPECT_TRUE(IsGedcomDateValue(v, DateLetters::AnyCase)) << test::Utf8(v);
        if (test::Utf8(v) != "12 OCT 1850") EXPECT_FALSE(IsGedcomDateValue(v)) << test::Utf8(v);
    }
    const char16_t* invalid[] = {u"ca 1850", u"31 feb 1850", u"abt", u"bet 1850", u"Oct", u"okt 1850", u"1850?"};
    for (auto v : invalid) EXPECT_FALSE(IsGedcomDateValue(v, DateLetters::AnyCase)) << test::Utf8(v);
}

}  // namespace
}  // namespace kvistra
