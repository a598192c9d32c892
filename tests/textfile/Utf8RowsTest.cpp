// Rows kept in UTF-8 and read back as UTF-16 a block at a time: what goes in
// comes out, whatever the letters, the breaks and the row's block; and a
// file read one row at a time gives the rows of the whole read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ExporterFile.h"
#include "TempDir.h"
#include "TextFile.h"
#include "CorrectChain.h"
#include "ReadChecks.h"

namespace kvistra {
namespace {

using testing::TempDir;

std::vector<std::u16string> LinesOf(const LineSource& rows) {
    std::vector<std::u16string> out;
    for (int i = 0; i < rows.Count(); ++i) out.emplace_back(rows.Line(i));
    return out;
}

// Rows as a pane holds them: letters of one to four bytes, empty rows, a NUL,
// a lone surrogate (which UTF-8 cannot hold: U+FFFD).
TEST(Utf8Rows, RowsComeBackAsTheyWent) {
    const struct {
        std::u16string in, out;
    } rows[] = {
        {u"0 HEAD", u"0 HEAD"},
        {u"", u""},
        {u"1 NAME Åsa /Öhrström/", u"1 NAME Åsa /Öhrström/"},
        {u"2 PLAC Västra Karup, Skåne, Sverige, Europa", u"2 PLAC Västra Karup, Skåne, Sverige, Europa"},
        {u"1 NOTE € and 𝄞 and \u00e9", u"1 NOTE € and 𝄞 and \u00e9"},
        {std::u16string(u"1 NOTE a\0b", 10), std::u16string(u"1 NOTE a\0b", 10)},
        {u"1 NOTE \xD800 alone", u"1 NOTE \uFFFD alone"},
        {u"", u""},
    };
    Utf8Rows kept;
    for (const auto& r : rows) kept.AppendLine(r.in);
    ASSERT_EQ(kept.Count(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < kept.Count(); ++i) EXPECT_EQ(kept.Line(i), rows[i].out) << "row " << i;
    EXPECT_EQ(kept.Row(2), "1 NAME \xc3\x85sa /\xc3\x96hrstr\xc3\xb6m/");
    EXPECT_EQ(kept.Bytes().substr(0, 8), "0 HEAD\n\n");
}

// Every break a decoded file knows ends a row; one at the very end adds none.
TEST(Utf8Rows, AttachedTextSplitsAsAFileDoes) {
    const struct {
        std::string text;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"", {}},
        {"0 HEAD", {u"0 HEAD"}},
        {"0 HEAD\n", {u"0 HEAD"}},
        {"0 HEAD\r\n1 CHAR UTF-8\r\n", {u"0 HEAD", u"1 CHAR UTF-8"}},
        {"a\rb\r\rc", {u"a", u"b", u"", u"c"}},
        {"a\n\nb\n\n", {u"a", u"", u"b", u""}},
        {"\n", {u""}},
        {"1 NAME J\xc3\xb6ns\r\n2 SURN \xc3\x85", {u"1 NAME Jöns", u"2 SURN Å"}},
    };
    for (const auto& c : cases) {
        Utf8Rows rows;
        rows.Attach(c.text);
        EXPECT_EQ(LinesOf(rows), c.rows) << c.text;
        std::vector<std::u16string_view> split;
        const std::u16string decoded = DecodeBytes(c.text, kEncUtf8).text;
        SplitLines(decoded, split);
        EXPECT_EQ(rows.Count(), static_cast<int>(split.size())) << c.text;
    }
}

// Bytes that are not UTF-8 become U+FFFD each, the rest of the row stays.
TEST(Utf8Rows, InvalidBytesBecomeReplacements) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"J\xf6ns", u"J\uFFFDns"},                          // windows-1252 ö
        {"\xc3", u"\uFFFD"},                                // cut off
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                      // overlong
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"abcdefgh\xc3\xa5", u"abcdefghå"},
        // Long rows are read sixteen bytes at a time: a byte beyond ASCII at
        // the front, inside and at the end of such a run.
        {"\xf6"
         "0123456789abcdefghij",
         u"\uFFFD0123456789abcdefghij"},
        {"0123456789abcde\xc3\xa5"
         "fghijklmnopqrstu\xc3",
         u"0123456789abcdeåfghijklmnopqrstu\uFFFD"},
        {"0123456789abcdef\xe2\x82", u"0123456789abcdef\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        std::u16string out(c.bytes.size(), u'\0');
        out.resize(DecodeUtf8(c.bytes, out.data()));
        EXPECT_EQ(out, c.text) << c.bytes;
    }
}

// A pass reads rows in order and looks a few rows ahead and back, across the
// blocks' borders; views it holds meanwhile keep their text.
TEST(Utf8Rows, LookAheadAcrossBlocksKeepsViews) {
    const int count = 3 * Utf8Rows::kBlockRows + 17;
    std::vector<std::u16string> expected;
    Utf8Rows rows;
    for (int i = 0; i < count; ++i) {
        expected.push_back(u"2 NOTE rad " + std::u16string(i % 7, u'ä') + u" " +
                           std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
        rows.AppendLine(expected.back());
    }
    for (int i = 0; i < count; ++i) {
        const std::u16string_view current = rows.Line(i);
        for (int j = std::max(0, i - kLookAhead); j < std::min(count, i + kLookAhead + 1); ++j)
            ASSERT_EQ(rows.Line(j), expected[static_cast<std::size_t>(j)]) << j;
        ASSERT_EQ(current, expected[static_cast<std::size_t>(i)]) << i;
    }
    // Asked for at random, and appended to after a read, rows are still right.
    EXPECT_EQ(rows.Line(count - 1), expected.back());
    EXPECT_EQ(rows.Line(5), expected[5]);
    rows.AppendLine(u"0 TRLR");
    EXPECT_EQ(rows.Line(count), u"0 TRLR");
    EXPECT_EQ(rows.Line(count - 1), expected.back());
}

// A copy of the bytes held elsewhere takes the own buffer's place.
TEST(Utf8Rows, RebasedRowsReadTheCopy) {
    Utf8Rows rows;
    rows.AppendLine(u"0 HEAD");
    rows.AppendLine(u"1 NOTE Göta älv");
    const std::string copy(rows.Bytes());
    rows.Rebase(copy);
    EXPECT_EQ(rows.Bytes().data(), copy.data());
    EXPECT_EQ(LinesOf(rows), (std::vector<std::u16string>{u"0 HEAD", u"1 NOTE Göta älv"}));
    EXPECT_THROW(rows.Rebase("0 HEAD"), std::logic_error);
}

TEST(Utf8Rows, AppendUtf8GivesWhatToUtf8Gives) {
    // Texts of every kind of unit, lone halves included, appended one after
    // the other into one string, against ToUtf8 (ICU) of each.
    std::mt19937 rng(1851);
    const char16_t kUnits[] = {u'a',      u' ',      u'\x7F',   u'\x80',   u'ö',      u'\x7FF',  u'\x800', u'€',
                               u'\xFFFD', u'\xD800', u'\xDBFF', u'\xDC00', u'\xDFFF', u'\xD83D', u'\xDE00'};
    std::string appended = "Rad 1: ", expected = appended;
    for (int round = 0; round < 500; ++round) {
        std::u16string text;
        const std::size_t n = rng() % 40;
        for (std::size_t i = 0; i < n; ++i) text += rng() % 3 ? u'x' : kUnits[rng() % std::size(kUnits)];
        AppendUtf8(appended, text);
        expected += ToUtf8(text);
        ASSERT_EQ(appended, expected) << "round " << round;
    }
}

// Texts of every length and mix, letters of one to four bytes at any place
// against the sixteen bytes read at a time, come back as they went.
TEST(Utf8Rows, DecodeUtf8GivesBackWhatAppendUtf8Wrote) {
    std::mt19937 rng(1852);
    const std::u16string kLetters[] = {u"\x7F", u"\x80", u"ö", u"\x7FF", u"\x800", u"€", u"\xFFFD", u"\U0001D11E"};
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        const std::size_t n = rng() % 70;
        for (std::size_t i = 0; i < n; ++i)
            text += rng() % 8 ? std::u16string(1, u'a' + rng() % 26) : kLetters[rng() % std::size(kLetters)];
        std::string bytes;
        AppendUtf8(bytes, text);
        std::u16string back(bytes.size(), u'\0');
        back.resize(DecodeUtf8(bytes, back.data()));
        ASSERT_EQ(back, text) << "round " << round;
    }
}

// The strict save choice looks at the pane's UTF-8 as it did at the decoded text.
TEST(Utf8Rows, AsciiTestAgreesWithTheDecodedText) {
    for (const std::u16string text : {u"", u"0 HEAD\n1 CHAR ASCII", u"\uFEFF0 HEAD", u"1 NAME Åsa", u"\uFEFF\uFEFF",
                                      u"1 NOTE ~\x7f", u"1 NOTE \x80", u"𝄞"}) {
        std::string utf8;
        AppendUtf8(utf8, text);
        EXPECT_EQ(IsAsciiBytes(utf8), IsAsciiText(text)) << utf8;
    }
}

// Row by row, a file gives the rows of the whole read, in every encoding, and
// the count of characters not valid in it.
TEST(ReadTextRows, RowsOfTheWholeRead) {
    TempDir dir;
    MemoryLineList file;
    bench::WriteExporterFile(file, 3000, u"5.5.1");
    std::vector<std::u16string_view> rows;
    for (int i = 0; i < file.Count(); ++i) rows.push_back(file.Line(i));
    const std::string ansi = EncodeLines(rows, kEncAnsi);
    const struct {
        int encoding;
        std::string bytes;
    } cases[] = {
        {kEncUtf8, EncodeLines(rows, kEncUtf8)},
        {kEncAnsi, ansi},
        {kEncUtf8, ansi},  // the wrong encoding: replacements counted
        {kEncUnicode, EncodeLines(rows, kEncUnicode)},
        {kEncUtf8, "0 HEAD\r\n1 NOTE \r"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write("in.ged", c.bytes);
        DecodedText whole;
        std::string error;
        ASSERT_TRUE(ReadTextFile(path, c.encoding, whole, error)) << error;
        std::vector<std::u16string> got;
        std::size_t replaced = 99;
        ASSERT_TRUE(ReadTextRows(
            path, c.encoding, [&](std::u16string_view r) { got.emplace_back(r); }, error, &replaced))
            << error;
        EXPECT_EQ(got, std::vector<std::u16string>(whole.lines.begin(), whole.lines.end()));
        EXPECT_EQ(replaced, whole.replaced);
    }
    std::string error;
    EXPECT_FALSE(ReadTextRows(
        dir.File("saknas.ged"), kEncUtf8, [](std::u16string_view) {}, error));
    EXPECT_NE(error.find("Kan inte läsa"), std::string::npos) << error;
}

// Into rows kept in UTF-8, a file gives the rows of the whole read, whether it
// is taken as it is (UTF-8 that is UTF-8) or decoded, with the same counts of
// rows holding NUL and U+FFFD.
TEST(ReadFileRows, RowsAndCountsOfTheWholeRead) {
    TempDir dir;
    const struct {
        int encoding;
        std::string bytes;
    } cases[] = {
        {kEncUtf8, "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xc3\x85sa /Str\xc3\xb6m/\r\n0 TRLR\r\n"},
        {kEncUtf8,
         "\xef\xbb\xbf"
         "0 HEAD\n1 NOTE \xef\xbf\xbd i filen\n\n0 TRLR"},  // a mark, a U+FFFD of the file's own
        {kEncUtf8, std::string("0 HEAD\r1 NOTE a\0b\r\r\n0 TRLR\r", 27)},
        {kEncUtf8, "0 HEAD\r\n1 NAME J\xf6ns\r\n1 NOTE \xe5\xe4\r\n"},  // windows-1252 read as UTF-8
        {kEncAnsi, "0 HEAD\r\n1 NAME J\xf6ns\r\n"},
        {kEncUnicode, std::string("\xff\xfe"
                                  "0\0 \0H\0\r\0\n\0",
                                  12)},
        {kEncUtf8, ""},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write("in.ged", c.bytes);
        DecodedText whole;
        std::string error;
        ASSERT_TRUE(ReadTextFile(path, c.encoding, whole, error)) << error;
        Utf8Rows rows;
        RowsRead found;
        int points = 0;
        ASSERT_TRUE(ReadFileRows(path, c.encoding, rows, found, error, [&] { ++points; })) << error;
        EXPECT_EQ(LinesOf(rows), std::vector<std::u16string>(whole.lines.begin(), whole.lines.end())) << c.bytes;
        EXPECT_EQ(found.replaced, whole.replaced) << c.bytes;
        EXPECT_EQ(found.nulRows, RowsWithNul(whole.lines)) << c.bytes;
        EXPECT_EQ(UndecodableRows(found.replaced, found.replacedRows), UndecodableRows(whole.replaced, whole.lines))
            << c.bytes;
    }
    Utf8Rows rows;
    RowsRead found;
    std::string error;
    EXPECT_FALSE(ReadFileRows(dir.File("saknas.ged"), kEncUtf8, rows, found, error, [] {}));
    EXPECT_NE(error.find("Kan inte läsa"), std::string::npos) << error;
}

}  // namespace
}  // namespace kvistra
