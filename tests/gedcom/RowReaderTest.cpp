#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "RowReader.h"

namespace {

using namespace kvistra::gedcom;
using View = std::u16string_view;

std::string Utf8(View v) { return std::string(v.begin(), v.end()); }  // ASCII cases only

// Each row with what the reader must give: the level (-1: no GEDCOM line),
// the digits, cross-reference, tag, trimmed value, the standard's value (all
// after the one blank behind the tag) and the tag by the exporter's
// positions (from the third character to the next blank; the tag itself
// after one digit and one blank). A row that is no GEDCOM line still has a
// tag: the first word after its digits and blanks.
struct Case {
    View row;
    int level;
    View digits, xref, tag, value, lineValue, positional;
};

const Case kCases[] = {
    {u"1 NAME Anna /Berg/", 1, u"1", u"", u"NAME", u"Anna /Berg/", u"Anna /Berg/", u"NAME"},
    {u"0 @I12@ INDI", 0, u"0", u"@I12@", u"INDI", u"", u"", u"@I12@"},
    {u"0 HEAD", 0, u"0", u"", u"HEAD", u"", u"", u"HEAD"},
    {u"2 CONC  två blanka", 2, u"2", u"", u"CONC", u"två blanka", u" två blanka", u"CONC"},
    {u"3 CONT ", 3, u"3", u"", u"CONT", u"", u"", u"CONT"},
    {u"1 NOTE text  \t", 1, u"1", u"", u"NOTE", u"text", u"text  \t", u"NOTE"},
    {u"12 PLAC Båstad", 12, u"12", u"", u"PLAC", u"Båstad", u"Båstad", u""},
    {u"1   BURI   Y", 1, u"1", u"", u"BURI", u"Y", u"  Y", u""},
    {u"1 \tNOTE x", 1, u"1", u"", u"\tNOTE", u"x", u"x", u"\tNOTE"},
    {u"0  @S1@   SUBM", 0, u"0", u"@S1@", u"SUBM", u"", u"", u""},
    {u"0 @I1@", 0, u"0", u"@I1@", u"", u"", u"", u"@I1@"},
    {u"1", 1, u"1", u"", u"", u"", u"", u""},
    {u"1x NOTE a", -1, u"1", u"", u"x", u"NOTE a", u"NOTE a", u""},
    {u"NOTE fri text", -1, u"", u"", u"NOTE", u"fri text", u"fri text", u"TE"},
    {u" 1 NOTE a", -1, u"", u"", u"1", u"NOTE a", u"NOTE a", u""},
    {u"", -1, u"", u"", u"", u"", u"", u""},
    {u"1234567 NOTE a", 123456, u"1234567", u"", u"NOTE", u"a", u"a", u"34567"},
    {u"1 _HDC 3", 1, u"1", u"", u"_HDC", u"3", u"3", u"_HDC"},
};

TEST(RowReader, ReadsEveryPartAndWhereItStands) {
    for (const Case& c : kCases) {
        SCOPED_TRACE("row \"" + Utf8(c.row) + "\"");
        const RowRead r = ReadRow(c.row);
        EXPECT_EQ(r.level, c.level);
        EXPECT_EQ(r.Shaped(), c.level >= 0);
        EXPECT_EQ(LevelOf(c.row, r), c.digits);
        EXPECT_EQ(XrefOf(c.row, r), c.xref);
        EXPECT_EQ(TagOf(c.row, r), c.tag);
        EXPECT_EQ(ValueOf(c.row, r), c.value);
        EXPECT_EQ(LineValueOf(c.row, r), c.lineValue);
        EXPECT_EQ(PositionalTag(c.row, r), c.positional);
        // The views are the row's own characters at the positions given.
        EXPECT_EQ(TagOf(c.row, r).data(), c.row.data() + r.tagAt);
        EXPECT_EQ(ValueOf(c.row, r).data(), c.row.data() + r.valueAt);
        EXPECT_EQ(r.key, TagKey(c.tag)) << "the key packed while reading is the tag's TagKey";
    }
}

// The checker's reading (kReadLine) of the rows where it differs: blanks
// and tabs before the level and between the parts before the tag, and a
// cross-reference that runs to its closing "@". Each row with where its
// digits begin, and its level, digits, cross-reference and tag.
struct LineCase {
    View row;
    std::uint32_t levelAt;
    int level;
    View digits, xref, tag;
};

const LineCase kLineCases[] = {
    {u"1 NAME Anna", 0, 1, u"1", u"", u"NAME"},
    {u" \t2 DATE 1850", 2, 2, u"2", u"", u"DATE"},
    {u"1 \t NOTE x", 0, 1, u"1", u"", u"NOTE"},
    {u"1\tNOTE x", 0, -1, u"1", u"", u"NOTE"},
    {u"1 NOTE\tx y", 0, 1, u"1", u"", u"NOTE\tx"},
    {u"0 @I 1@ INDI", 0, 0, u"0", u"@I 1@", u"INDI"},
    {u"0 @I1@\t INDI", 0, 0, u"0", u"@I1@", u"INDI"},
    {u"0 @I1@INDI", 0, 0, u"0", u"@I1@", u"INDI"},
    {u"0 @I1 INDI", 0, 0, u"0", u"@I1 INDI", u""},
    {u"0 @@ INDI", 0, 0, u"0", u"@@", u"INDI"},
    {u"0 @", 0, 0, u"0", u"@", u""},
    {u"  ", 2, -1, u"", u"", u""},
    {u"12 PLAC Båstad", 0, 12, u"12", u"", u"PLAC"},
    // Tags of other characters than the grammar's (a letter beyond ASCII
    // whose low bits read as "A" too).
    {u"1 _UID 12", 0, 1, u"1", u"", u"_UID"},
    {u"1 NA-ME x", 0, 1, u"1", u"", u"NA-ME"},
    {u"1 NÅME x", 0, 1, u"1", u"", u"NÅME"},
    {u"1 N\x0141ME x", 0, 1, u"1", u"", u"N\x0141ME"},
    {u"1 ABCDEFGHIJ+ x", 0, 1, u"1", u"", u"ABCDEFGHIJ+"},
};

TEST(RowReader, ReadsAsTheCheckerWithReadLine) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE("row \"" + Utf8(c.row) + "\"");
        const RowRead r = ReadRow<kReadLine>(c.row);
        EXPECT_EQ(r.levelAt, c.levelAt);
        EXPECT_EQ(r.level, c.level);
        EXPECT_EQ(LevelOf(c.row, r), c.digits);
        EXPECT_EQ(XrefOf(c.row, r), c.xref);
        EXPECT_EQ(TagOf(c.row, r), c.tag);
        // The key and value are read beside it when asked for.
        const RowRead all = ReadRow<kReadLine | kReadAll>(c.row);
        EXPECT_EQ(all.key, TagKey(c.tag));
        EXPECT_EQ(all.tagAt, r.tagAt);
        // Whether the tag holds only tag characters, read with the key or without.
        const bool tagChars = std::all_of(c.tag.begin(), c.tag.end(), IsTagChar);
        EXPECT_EQ(r.tagChars, tagChars);
        EXPECT_EQ(all.tagChars, tagChars);
    }
}

TEST(RowReader, ReadsAtCompileTime) {
    constexpr RowRead r = ReadRow(u"2 DATE ABT 1850");
    static_assert(r.level == 2 && r.tagAt == 2 && r.tagLength == 4 && r.valueAt == 7 && r.valueLength == 8);
    static_assert(r.key == TagKey(u"DATE"));
    SUCCEED();
}

}  // namespace
