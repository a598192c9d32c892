// The corrected row and the bits of its characters change together: after
// every kind of change the bits hold every character of the row, so a search
// that the bits rule out can never have found anything.
#include <gtest/gtest.h>

#include <functional>

#include "RowText.h"

namespace kvistra {
namespace {

using namespace std::string_view_literals;

bool BitsHoldRow(const RowText& row) { return (row.Mask() & CharMask(row)) == CharMask(row); }

TEST(RowText, EveryChangeKeepsTheBitsOfTheRow) {
    struct Step {
        const char* name;
        std::function<void(RowText&)> change;
        std::u16string_view after;
    };
    const Step steps[] = {
        {"Assign", [](RowText& r) { r.Assign(u"1 NAME Karl /Svensson/"sv); }, u"1 NAME Karl /Svensson/"},
        {"AssignPlusBlank", [](RowText& r) { r.AssignPlusBlank(u"1 BURI Y"sv); }, u"1 BURI Y "},
        {"Rewrite", [](RowText& r) { r.Rewrite([](std::u16string& s) { s.append(u"\r\n0 @S0@ SUBM"); }); },
         u"1 BURI Y \r\n0 @S0@ SUBM"},
        {"Trim", [](RowText& r) { r.Trim(); }, u"1 BURI Y \r\n0 @S0@ SUBM"},
        {"Assign with blanks", [](RowText& r) { r.Assign(u"  2 DATE 1850?  "sv); }, u"  2 DATE 1850?  "},
        {"Trim", [](RowText& r) { r.Trim(); }, u"2 DATE 1850?"},
        {"TrimPlusBlank", [](RowText& r) { r.TrimPlusBlank(); }, u"2 DATE 1850? "},
        {"RewriteWithin", [](RowText& r) { r.RewriteWithin(r.Mask(), [](std::u16string& s) { s.resize(6); }); },
         u"2 DATE"},
        {"Clear", [](RowText& r) { r.Clear(); }, u""},
        {"Rewrite after Clear", [](RowText& r) { r.Rewrite([](std::u16string& s) { s = u"3 FORM TIF"; }); },
         u"3 FORM TIF"},
    };
    RowText row;
    for (const Step& step : steps) {
        step.change(row);
        EXPECT_EQ(std::u16string_view(row), step.after) << step.name;
        EXPECT_TRUE(BitsHoldRow(row)) << step.name;
    }
}

TEST(RowText, NewTextGetsItsOwnBits) {
    // A row that loses characters may keep their bits; a new text does not
    // carry the old row's bits along.
    RowText row;
    row.Assign(u"1 REMA Flyttade"sv);
    row.Assign(u"0 TRLR"sv);
    EXPECT_EQ(row.Mask(), CharMask(u"0 TRLR"));
    row.AssignPlusBlank(u"1 NOTE"sv);
    EXPECT_EQ(row.Mask(), CharMask(u"1 NOTE "));
}

}  // namespace
}  // namespace kvistra
