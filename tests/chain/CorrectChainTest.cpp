#include "CorrectChain.h"

#include <gtest/gtest.h>

#include "TextFile.h"

namespace kvistra {
namespace {

std::vector<std::u16string> Rows(ViewLineList& list) { return {list.Views().begin(), list.Views().end()}; }

TEST(VersionOfRow, ReadsTheValueFromTheSeventhCharacter) {
    const std::pair<std::u16string_view, int> cases[] = {
        {u"2 VERS 5.5.1", kVersion551},
        {u"2 VERS 5.5", kVersion55},
        {u"2 VERS  5.5\t ", kVersion55},
        {u"2 VERS5.5.1", kVersion551},  // the value starts at the 7th character whatever comes before
        {u"2 VERS 8.0", -1},
        {u"2 vers 5.5", -1},
        {u"2 VERS 5.5.2", -1},
        {u"2 VERS", -1},
        {u"1 GEDC", -1},
    };
    for (const auto& [row, v] : cases) EXPECT_EQ(VersionOfRow(row), v) << std::string(row.begin(), row.end());
}

// The header's version row: "2 VERS" below the header's GEDC row, read by
// level and tag; a tab ends the tag too.
TEST(FindHeaderRow, TakesTheVersionRowBelowGedcByLevelAndTag) {
    struct Case {
        std::vector<std::u16string_view> rows;
        int at;
        const char* why;
    };
    const Case cases[] = {
        {{u"0 HEAD", u"1 SOUR HOLGER", u"2 VERS 8.0", u"1 GEDC", u"2 VERS 5.5.1"}, 4, "not the source's VERS"},
        {{u"0 HEAD", u"1 GEDC", u"2  VERS 5.5"}, 2, "blanks after the level"},
        {{u"0 HEAD", u"1 GEDC", u"2 VERS\t5.5"}, 2, "a tab after the tag"},
        {{u"0 HEAD", u"1 GEDC", u"2 @V1@ VERS 5.5"}, -1, "a row with a cross-reference"},
        {{u"0 HEAD", u"1 GEDC", u"2 NOTE VERS 5.5"}, -1, "VERS in a value"},
        {{u"0 HEAD", u"1 GEDC", u"3 VERS 5.5"}, -1, "another level"},
        {{u"0 HEAD", u"1 GEDC", u"0 TRLR", u"2 VERS 5.5"}, -1, "after the header"},
        {{u"0 @H1@ HEAD", u"1 GEDC", u"2 VERS 5.5"}, -1, "no header: a record"},
        {{u"0 HEAD", u"1 GEDC", u"02 VERS 5.5"}, 2, "the level's number counts"},
    };
    for (const Case& c : cases) EXPECT_EQ(FindHeaderRow(ViewLineList(c.rows), u"2 VERS"), c.at) << c.why;
}

// The row in which the correction wrote the save encoding's name (the
// header's CHAR row), and that row naming ANSEL instead; CHAR rows a user
// wrote elsewhere are not the correction's.
TEST(CharRowsNaming, FindsTheHeadersCharRowOnly) {
    struct Case {
        std::vector<std::u16string_view> rows;
        int encoding;
        std::vector<int> found;
        const char* why;
    };
    const Case cases[] = {
        {{u"0 HEAD", u"1 SOUR HOLGER", u"1 CHAR ASCII", u"0 TRLR"}, kEncAscii, {2}, "the header's CHAR row"},
        {{u"0 HEAD", u"1 CHAR UTF-8", u"0 TRLR"}, kEncAscii, {}, "another encoding"},
        {{u"0 HEAD", u"1 CHAR ASCIIX"}, kEncAscii, {}, "more after the name"},
        {{u"0 HEAD", u"1 CHAR ASCII "}, kEncAscii, {}, "a blank after the name"},
        {{u"0 HEAD", u"1 NOTE CHAR ASCII"}, kEncAscii, {}, "the words in a value"},
        {{u"0 HEAD", u"2 CHAR ASCII"}, kEncAscii, {}, "level 2 in the header"},
        {{u"0 HEAD", u"1 CHAR ASCII", u"0 @I1@ INDI", u"1 CHAR ASCII", u"2 CHAR ASCII", u"0 CHAR ASCII"},
         kEncAscii,
         {1},
         "rows of a record are the user's"},
        {{u"0 HEAD", u"1 CHAR UTF-8"}, kEncUtf8, {1}, "UTF-8"},
    };
    for (const Case& c : cases) EXPECT_EQ(CharRowsNaming(ViewLineList(c.rows), c.encoding), c.found) << c.why;
    EXPECT_EQ(CharRowRenamed(u"1 CHAR ASCII", kEncAnsel), u"1 CHAR ANSEL");
}

struct HeaderCase {
    const char* name;
    std::vector<std::u16string_view> rows;
    int explicitVersion;  // -1: none, as when nobody clicks the version group
    int selected, saveEncoding;
    std::vector<std::u16string> after;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderVersionTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderVersionTest, SelectsVersionRewritesRowAndPicksSaveEncoding) {
    const HeaderCase& c = GetParam();
    ViewLineList list(c.rows);
    HeaderVersion version(list);
    if (c.explicitVersion >= 0) version.Select(c.explicitVersion);
    version.ReadFromHeader();
    EXPECT_EQ(version.Selected(), c.selected);
    EXPECT_EQ(version.SaveEncoding(), c.saveEncoding);
    EXPECT_EQ(Rows(list), c.after);
}


INSTANTIATE_TEST_SUITE_P(
    Chain, HeaderVersionTest,
    ::testing::Values(
        HeaderCase{"v551",
                   {u"0 HEAD", u"1 SOUR HOLGER", u"2 VERS 8.0", u"1 GEDC", u"2 VERS 5.5.1", u"2 FORM LINEAGE-LINKED"},
                   -1,
                   kVersion551,
                   kEncUtf8,
                   {u"0 HEAD", u"1 SOUR HOLGER", u"2 VERS 8.0", u"1 GEDC", u"2 VERS 5.5.1", u"2 FORM LINEAGE-LINKED"}},
        HeaderCase{"v55_trailing_blank",
                   {u"0 HEAD", u"1 GEDC", u"2 VERS 5.5 "},
                   -1,
                   kVersion55,
                   kEncAscii,
                   {u"0 HEAD", u"1 GEDC", u"2 VERS 5.5"}},
        HeaderCase{"explicit_55_rewrites_551",
                   {u"0 HEAD", u"2 VERS 8.0", u"1 GEDC", u"2 VERS 5.5.1"},
                   kVersion55,
                   kVersion55,
                   kEncAscii,
                   {u"0 HEAD", u"2 VERS 8.0", u"1 GEDC", u"2 VERS 5.5"}},
        HeaderCase{"explicit_551_without_gedc_row",
                   {u"0 HEAD", u"1 SOUR HOLGER", u"0 TRLR"},
                   kVersion551,
                   kVersion551,
                   kEncUtf8,
                   {u"0 HEAD", u"1 SOUR HOLGER", u"0 TRLR"}},
        HeaderCase{"no_version_row",
                   {u"0 HEAD", u"1 GEDC", u"2 FORM LINEAGE-LINKED"},
                   -1,
                   -1,
                   -1,
                   {u"0 HEAD", u"1 GEDC", u"2 FORM LINEAGE-LINKED"}},
        HeaderCase{"twelfth_row_is_not_looked_at",
                   {u"0 HEAD", u"1 GEDC", u"1 A", u"1 B", u"1 C", u"1 D", u"1 E", u"1 F", u"1 G", u"1 H", u"1 I",
                    u"2 VERS 5.5.1"},
                   -1,
                   -1,
                   -1,
                   {u"0 HEAD", u"1 GEDC", u"1 A", u"1 B", u"1 C", u"1 D", u"1 E", u"1 F", u"1 G", u"1 H", u"1 I",
                    u"2 VERS 5.5.1"}},
        // The version row is the "2 VERS" row under the header's GEDC row,
        // found by tag: a product's "2 VERS" under a SOUR row that holds
        // "GEDC" is neither read nor rewritten.
        HeaderCase{"product_version_row_is_not_the_files",
                   {u"0 HEAD", u"1 SOUR GEDCOM-GO", u"2 VERS 5.5", u"1 GEDC", u"2 VERS 5.5.1"},
                   -1,
                   kVersion551,
                   kEncUtf8,
                   {u"0 HEAD", u"1 SOUR GEDCOM-GO", u"2 VERS 5.5", u"1 GEDC", u"2 VERS 5.5.1"}},
        HeaderCase{"product_row_kept_when_a_version_is_chosen",
                   {u"0 HEAD", u"1 SOUR GEDCOM-GO", u"2 VERS 1.0", u"1 GEDC", u"2 VERS 5.5.1"},
                   kVersion55,
                   kVersion55,
                   kEncAscii,
                   {u"0 HEAD", u"1 SOUR GEDCOM-GO", u"2 VERS 1.0", u"1 GEDC", u"2 VERS 5.5"}},
        HeaderCase{"only_the_version_row_directly_under_gedc",
                   {u"0 HEAD", u"1 GEDC", u"2 FORM LINEAGE-LINKED", u"3 VERS 5.5", u"2 VERS 5.5.1"},
                   -1,
                   kVersion551,
                   kEncUtf8,
                   {u"0 HEAD", u"1 GEDC", u"2 FORM LINEAGE-LINKED", u"3 VERS 5.5", u"2 VERS 5.5.1"}},
        HeaderCase{"a_gedc_row_outside_the_header_is_none",
                   {u"0 HEAD", u"1 SOUR X", u"0 @N1@ NOTE", u"1 GEDC", u"2 VERS 5.5"},
                   kVersion551,
                   kVersion551,
                   kEncUtf8,
                   {u"0 HEAD", u"1 SOUR X", u"0 @N1@ NOTE", u"1 GEDC", u"2 VERS 5.5"}},
        // Only the first "2 VERS" row under the GEDC row is replaced.
        HeaderCase{"first_match_under_gedc_only",
                   {u"0 HEAD", u"2 VERS 9", u"1 GEDC", u"2 VERS 1", u"2 VERS 2"},
                   kVersion551,
                   kVersion551,
                   kEncUtf8,
                   {u"0 HEAD", u"2 VERS 9", u"1 GEDC", u"2 VERS 5.5.1", u"2 VERS 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file is a GEDCOM file when its first row that is not blank is a level-0
// row: "0", a blank, and a tag or a cross-reference.
TEST(KindOfSource, ByTheFirstRowThatIsNotBlank) {
    const std::pair<std::vector<std::u16string_view>, SourceKind> cases[] = {
        {{u"0 HEAD", u"1 GEDC"}, SourceKind::Gedcom},
        {{u"", u"  ", u"0 HEAD"}, SourceKind::Gedcom},
        {{u"\uFEFF0 HEAD"}, SourceKind::Gedcom},
        {{u"\u00EF\u00BB\u00BF0 HEAD"}, SourceKind::Gedcom},  // a UTF-8 mark read as windows-1252
        {{u"0 @I1@ INDI"}, SourceKind::Gedcom},
        {{u"  0 _PLAC"}, SourceKind::Gedcom},
        {{}, SourceKind::Empty},
        {{u"", u" \t", u""}, SourceKind::Empty},
        {{u"\u0089PNG", u"0 HEAD"}, SourceKind::NotGedcom},
        {{u"1 HEAD"}, SourceKind::NotGedcom},
        {{u"0"}, SourceKind::NotGedcom},
        {{u"0 "}, SourceKind::NotGedcom},
        {{u"00 HEAD"}, SourceKind::NotGedcom},
        {{u"0 1 HEAD"}, SourceKind::NotGedcom},
        {{u"0\tHEAD"}, SourceKind::NotGedcom},
        {{u"Namn;Född;Död"}, SourceKind::NotGedcom},
    };
    for (const auto& [rows, kind] : cases) {
        EXPECT_EQ(KindOfSource(ViewLineList(rows)), kind)
            << (rows.empty() ? "" : std::string(rows[0].begin(), rows[0].end()));
    }
}

TEST(HeaderVersion, SelectingTheSameVersionAgainChangesNothing) {
    ViewLineList list({u"0 HEAD", u"1 GEDC", u"2 VERS 5.5.1"});
    HeaderVersion version(list);
    EXPECT_TRUE(version.Select(kVersion55));
    EXPECT_FALSE(version.Select(kVersion55));
    EXPECT_FALSE(version.Select(7));
    EXPECT_EQ(list.Line(2), u"2 VERS 5.5");
    EXPECT_TRUE(version.Select(kVersion551));
    EXPECT_EQ(list.Line(2), u"2 VERS 5.5.1");
    EXPECT_EQ(version.SaveEncoding(), kEncUtf8);
}

}  // namespace
}  // namespace kvistra
