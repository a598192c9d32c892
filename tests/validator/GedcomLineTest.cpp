// The checker's reading of one line: the parts it finds and every syntax
// problem it names, for the rows whose blanks, tabs and pointer ids sit where
// the standard's grammar does not put them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "GedcomLine.h"
#include "TestText.h"

namespace kvistra {
namespace {

using View = std::u16string_view;

using test::Utf8;

const std::u16string kLongTag = u"1 " + std::u16string(32, u'X') + u" a";

// A row, whether it takes part in the structure, its parts, and the texts of
// its problems in the order they are named.
struct Case {
    View row;
    bool read;
    int level;
    View xref, tag, value;
    std::vector<std::u16string> problems;
};

const Case kCases[] = {
    {u"1 NAME Anna /Berg/", true, 1, u"", u"NAME", u"Anna /Berg/", {}},
    {u"2 CONC  två blanka", true, 2, u"", u"CONC", u" två blanka", {}},
    {u"1 NOTE", true, 1, u"", u"NOTE", u"", {}},
    {u"1 SEX M\t", true, 1, u"", u"SEX", u"M\t", {}},
    {u"12 PLAC Båstad", true, 12, u"", u"PLAC", u"Båstad", {}},
    {u"", false, 0, u"", u"", u"", {u"tom rad"}},
    {u" \t ", false, 0, u"", u"", u"", {u"raden innehåller bara blanktecken"}},
    {u"\t1 SEX M", true, 1, u"", u"SEX", u"M", {u"blanktecken före nivånumret"}},
    {u"SEX M", false, 0, u"", u"", u"", {u"raden börjar inte med ett nivånummer"}},
    {u"100 SEX M", false, 0, u"", u"", u"", {u"nivånumret 100 är större än 99"}},
    {u"01 SEX M", true, 1, u"", u"SEX", u"M", {u"nivånumret 01 har en inledande nolla"}},
    {u"1", false, 1, u"", u"", u"", {u"taggen saknas"}},
    {u"1 ", false, 1, u"", u"", u"", {u"taggen saknas"}},
    {u"1\tSEX M", false, 1, u"", u"", u"", {u"ett blanktecken ska skilja nivånumret från taggen"}},
    {u"1x SEX M", false, 1, u"", u"", u"", {u"ett blanktecken ska skilja nivånumret från taggen"}},
    {u"1 \t SEX M", true, 1, u"", u"SEX", u"M", {u"mer än ett blanktecken efter nivånumret"}},
    {u"1  ", false, 1, u"", u"", u"", {u"mer än ett blanktecken efter nivånumret", u"taggen saknas"}},
    {u"1 SEX\tM", false, 1, u"", u"SEX\tM", u"", {u"taggen SEX\tM innehåller andra tecken än A-Z, 0-9 och _"}},
    {u"1 SE-X M", false, 1, u"", u"SE-X", u"", {u"taggen SE-X innehåller andra tecken än A-Z, 0-9 och _"}},
    {kLongTag,
     true,
     1,
     u"",
     View(kLongTag).substr(2, 32),
     u"a",
     {u"taggen " + std::u16string(32, u'X') + u" är längre än 31 tecken"}},
    // A pointer id runs to its closing "@", blanks and all.
    {u"0 @I 1@ INDI", true, 0, u"@I 1@", u"INDI", u"", {}},
    {u"0 @I1 INDI", false, 0, u"", u"", u"", {u"pekar-id:t @I1 INDI saknar avslutande @"}},
    {u"0 @", false, 0, u"", u"", u"", {u"pekar-id:t @ saknar avslutande @"}},
    {u"0 @@ INDI", true, 0, u"@@", u"INDI", u"", {u"pekar-id:t @@ är ogiltigt"}},
    {u"0 @#D1@ INDI", true, 0, u"@#D1@", u"INDI", u"", {u"pekar-id:t @#D1@ är ogiltigt"}},
    {u"0 @I12345678901234567890@ INDI",
     true,
     0,
     u"@I12345678901234567890@",
     u"INDI",
     u"",
     {u"pekar-id:t @I12345678901234567890@ är längre än 20 tecken"}},
    {u"0 @I1234567890123456789@ INDI", true, 0, u"@I1234567890123456789@", u"INDI", u"", {}},
    {u"0 @I1@", false, 0, u"@I1@", u"", u"", {u"taggen saknas efter pekar-id:t"}},
    {u"0 @I1@INDI", false, 0, u"@I1@", u"", u"", {u"ett blanktecken ska skilja pekar-id:t från taggen"}},
    {u"0 @I1@\tINDI", false, 0, u"@I1@", u"", u"", {u"ett blanktecken ska skilja pekar-id:t från taggen"}},
    {u"0 @I1@ \tINDI", true, 0, u"@I1@", u"INDI", u"", {u"mer än ett blanktecken efter pekar-id:t"}},
    {u"0 @I1@  ", false, 0, u"@I1@", u"", u"", {u"mer än ett blanktecken efter pekar-id:t", u"taggen saknas"}},
    {u"0 @I1@ @X@ NOTE", false, 0, u"@I1@", u"@X@", u"", {u"taggen @X@ innehåller andra tecken än A-Z, 0-9 och _"}},
    // At most four problems of one line are named.
    {u" 01 \t@@\tINDI",
     false,
     1,
     u"@@",
     u"",
     u"",
     {u"blanktecken före nivånumret", u"nivånumret 01 har en inledande nolla",
      u"mer än ett blanktecken efter nivånumret", u"pekar-id:t @@ är ogiltigt"}},
};

TEST(LineReading, FindsThePartsAndNamesEverySyntaxProblem) {
    for (const Case& c : kCases) {
        SCOPED_TRACE("row \"" + Utf8(c.row) + "\"");
        gedcom::Line line;
        gedcom::LineIssues issues;
        EXPECT_EQ(gedcom::ReadLine(c.row, line, &issues), c.read);
        std::vector<std::u16string> texts;
        for (int k = 0; k < issues.count; ++k) {
            const gedcom::LineIssue& is = issues.items[k];
            texts.push_back(std::u16string(is.text) + std::u16string(is.detail) + std::u16string(is.tail));
        }
        EXPECT_EQ(texts, c.problems);
        if (!c.read) continue;
        EXPECT_EQ(line.level, c.level);
        EXPECT_EQ(line.xref, c.xref);
        EXPECT_EQ(line.tag, c.tag);
        EXPECT_EQ(line.value, c.value);
        // Without a list of problems the line reads the same.
        gedcom::Line quiet;
        EXPECT_TRUE(gedcom::ReadLine(c.row, quiet, nullptr));
        EXPECT_EQ(quiet.tag, line.tag);
        EXPECT_EQ(quiet.value, line.value);
    }
}

}  // namespace
}  // namespace kvistra
