#include "ErrorText.h"
#include "TextFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include <unicode/ucnv.h>

#include "TempDir.h"
#include "CorrectChain.h"
#include "ReadChecks.h"

namespace kvistra {
namespace {

using testing::ReadAll;
using testing::TempDir;
using Lines = std::vector<std::u16string_view>;
using namespace std::string_literals;

std::vector<std::u16string> Copy(const Lines& lines) { return {lines.begin(), lines.end()}; }

// ---------------------------------------------------------------- table

TEST(EncodingTable, EntriesMarksAndEndings) {
    struct Row {
        int index;
        std::u16string_view text;
        std::string_view bom;
        std::u16string_view ending;
    };
    const Row rows[] = {
        {0, u"okänd", "", u"Corr_Default.ged"},
        {1, u"ASCII", "", u"Corr_ASCII.ged"},
        {2, u"UTF-7", "", u"Corr_UTF-7.ged"},
        {3, u"UTF-8", "\xEF\xBB\xBF", u"Corr_UTF-8.ged"},
        {4, u"UNICODE", "\xFF\xFE", u"Corr_UNICODE.ged"},
        {5, u"ANSI", "", u"Corr_ANSI.ged"},
        {6, u"Big-endian", "\xFE\xFF", u"Corr_Big_e.ged"},
        {7, u"ANSEL", "", u"Corr_ANSEL.ged"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(Encoding(r.index).text, r.text);
        EXPECT_EQ(Encoding(r.index).bom, r.bom);
        EXPECT_EQ(Encoding(r.index).ending, r.ending);
    }
    // No selection reads and writes like "okänd".
    EXPECT_EQ(&Encoding(-1), &Encoding(0));
    EXPECT_EQ(&Encoding(8), &Encoding(0));
    EXPECT_STREQ(Encoding(0).converter, kAnsiCodePage);
    EXPECT_STREQ(Encoding(5).converter, kAnsiCodePage);
}

TEST(EncodingTable, FindsEntryTextsAndAliasesIgnoringCase) {
    const std::pair<const char*, int> cases[] = {
        {"okänd", 0},        {"OKÄND", 0},      {"ascii", 1},    {"us-ascii", 1}, {"Utf-7", 2}, {"utf7", 2},
        {"UTF-8", 3},        {"utf8", 3},       {"unicode", 4},  {"UTF-16LE", 4}, {"ANSI", 5},  {"cp1252", 5},
        {"Windows-1252", 5}, {"big-endian", 6}, {"utf-16be", 6}, {"ANSEL", 7},    {"ansel", 7}, {"Z39.47", 7},
        {"latin1", -1},      {"", -1},          {"utf-16", -1},
    };
    for (const auto& [name, index] : cases) EXPECT_EQ(FindEncoding(name), index) << name;
}

// ---------------------------------------------------------------- writing and reading back

TEST(Encoding, SwedishTextRoundTripsInEveryEncodingThatHoldsIt) {
    const Lines lines = {u"0 HEAD", u"1 NAME Åsa /Öberg/", u"2 PLAC Ängelholm", u""};
    for (int e : {0, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(e);
        EncodeReport report{99, 99};
        const std::string bytes = EncodeLines(lines, e, &report);
        EXPECT_EQ(report.unmappable, 0);
        EXPECT_EQ(report.firstRow, 0);
        EXPECT_EQ(bytes.substr(0, Encoding(e).bom.size()), Encoding(e).bom);
        const DecodedText back = DecodeBytes(bytes, e);
        EXPECT_EQ(Copy(back.lines), Copy(lines));
    }
}

TEST(Encoding, ExactBytesOfEachEncoding) {
    const Lines lines = {u"Åb"};
    const std::pair<int, std::string> cases[] = {
        {0,
         "\xC5"
         "b\r\n"},
        {1, "?b\r\n"},
        {2, "+AMU-b\r\n"},
        {3,
         "\xEF\xBB\xBF\xC3\x85"
         "b\r\n"},
        {4, "\xFF\xFE\xC5\0b\0\r\0\n\0"s},
        {5,
         "\xC5"
         "b\r\n"},
        {6, "\xFE\xFF\0\xC5\0b\0\r\0\n"s},
    };
    for (const auto& [e, expected] : cases) EXPECT_EQ(EncodeLines(lines, e), expected) << e;
}

TEST(Encoding, ReportsWhatTheEncodingCannotHold) {
    struct Case {
        int encoding;
        Lines lines;
        int unmappable, firstRow;
        std::string bytes;  // without the mark
    };
    const Case cases[] = {
        // The window picks ASCII for 5.5 files: every å, ä, ö is counted.
        {kEncAscii, {u"0 HEAD", u"1 NAME Åsa Öberg, Ängelholm"}, 3, 2, "0 HEAD\r\n1 NAME ?sa ?berg, ?ngelholm\r\n"},
        // Polish letters outside windows-1252; ó and € are inside it.
        {kEncAnsi,
         {u"a", u"b", u"Łódź €"},
         2,
         3,
         "a\r\nb\r\n?\xF3"
         "d? \x80\r\n"},
        {kEncUnknown,
         {u"Łódź"},
         2,
         1,
         "?\xF3"
         "d?\r\n"},
        // A character outside the BMP is one character, whatever its two halves.
        {kEncAnsi, {u"x\U0001D11Ey"}, 1, 1, "x?y\r\n"},
        {kEncUtf8, {u"x\U0001D11Ey"}, 0, 0, "x\xF0\x9D\x84\x9Ey\r\n"},
        // A lone surrogate fits no encoding.
        {kEncUtf8,
         {u"ok",
          u"a\xD800"
          u"b"},
         1,
         2,
         "ok\r\na\xEF\xBF\xBD"
         "b\r\n"},
        {kEncUnicode, {u"\xDC00"}, 1, 1, "\xFD\xFF\r\0\n\0"s},
        // Long rows: a pair is fine wherever it falls, a lone half is not.
        {kEncUtf8,
         {u"1 NOTE \U0001D11E abcdefgh", u"1 NOTE \U0001D11E Åsa \xDBFF slut"},
         1,
         2,
         "1 NOTE \xF0\x9D\x84\x9E abcdefgh\r\n1 NOTE \xF0\x9D\x84\x9E \xC3\x85sa \xEF\xBF\xBD slut\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EncodeReport report;
        const std::string bytes = EncodeLines(c.lines, c.encoding, &report);
        EXPECT_EQ(report.unmappable, c.unmappable);
        EXPECT_EQ(report.firstRow, c.firstRow);
        EXPECT_EQ(bytes.substr(Encoding(c.encoding).bom.size()), c.bytes);
        const EncodeReport checked = CheckEncodable(c.lines, c.encoding);
        EXPECT_EQ(checked.unmappable, c.unmappable);
        EXPECT_EQ(checked.firstRow, c.firstRow);
    }
}

TEST(Encoding, UtfRowsAreWrittenAsTheConverterWritesThem) {
    // UTF-8 and UTF-16 are written without ICU: rows of ASCII runs, letters of
    // two and three bytes, pairs, and lone halves anywhere, against ICU's bytes.
    std::mt19937 rng(1850);
    const char16_t kUnits[] = {u'a',      u'Z',      u' ',      u'\x7F',   u'\x80',   u'å',
                               u'\x7FF',  u'\x800',  u'€',      u'\xFFFD', u'\xFFFF', u'\xD800',
                               u'\xDBFF', u'\xDC00', u'\xDFFF', u'\xD83D', u'\xDE00'};
    for (const int e : {int{kEncUtf8}, int{kEncUnicode}, int{kEncBigEndian}}) {
        for (int round = 0; round < 300; ++round) {
            std::vector<std::u16string> rows(rng() % 4);
            std::u16string joined;
            for (auto& row : rows) {
                const std::size_t n = rng() % 24;
                for (std::size_t i = 0; i < n; ++i) row += rng() % 3 ? u'x' : kUnits[rng() % std::size(kUnits)];
                joined += row + u"\r\n";
            }
            UErrorCode err = U_ZERO_ERROR;
            UConverter* cnv = ucnv_open(Encoding(e).converter, &err);
            std::string expected(joined.size() * 4 + 8, '\0');
            expected.resize(
                static_cast<std::size_t>(ucnv_fromUChars(cnv, expected.data(), static_cast<int32_t>(expected.size()),
                                                         joined.data(), static_cast<int32_t>(joined.size()), &err)));
            ucnv_close(cnv);
            ASSERT_TRUE(U_SUCCESS(err));
            EncodeReport report;
            const std::string bytes = EncodeLines(Lines(rows.begin(), rows.end()), e, &report);
            SCOPED_TRACE(::testing::Message() << "encoding " << e << " round " << round);
            ASSERT_EQ(bytes, std::string(Encoding(e).bom) + expected);
            EXPECT_EQ(report.unmappable, CheckEncodable(Lines(rows.begin(), rows.end()), e).unmappable);
        }
    }
}

TEST(Encoding, ErrorListIsAnsiWithoutMark) {
    EXPECT_EQ(EncodeAnsi({u"Rättade rader", u"Åsa"}), "R\xE4ttade rader\r\n\xC5sa\r\n");
    EXPECT_EQ(EncodeAnsi({}), "");
}

TEST(Encoding, LargeTextIsEncodedWhole) {
    // Many rows, so the converter is fed in several pieces; UTF-7 keeps its
    // state between them.
    std::vector<std::u16string> rows;
    for (int i = 0; i < 20000; ++i) rows.push_back(u"2 PLAC Ängelholm " + std::u16string(i % 7, u'ö'));
    const Lines lines(rows.begin(), rows.end());
    for (int e : {2, 3, 4, 5}) {
        SCOPED_TRACE(e);
        EXPECT_EQ(Copy(DecodeBytes(EncodeLines(lines, e), e).lines), rows);
    }
}

// ---------------------------------------------------------------- reading

TEST(Decoding, SkipsOnlyTheMarkOfTheChosenEncoding) {
    struct Case {
        std::string bytes;
        int encoding;
        std::u16string first;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "a",
         kEncUtf8, u"a"},
        {"\xEF\xBB\xBF"
         "a",
         kEncAnsi, u"ï»¿a"},
        {"\xEF\xBB\xBF"
         "a",
         kEncUnknown, u"ï»¿a"},
        {"\xFF\xFE"
         "a\0"s,
         kEncUnicode, u"a"},
        {"\xFE\xFF\0a"s, kEncBigEndian, u"a"},
        {"\xFE\xFF"
         "a\0"s,
         kEncUnicode,
         u"\xFFFE"
         u"a"},
        {"\xFF\xFE"
         "a\0"s,
         kEncAnsi, u"ÿþa\0"s},
        {"a\xEF\xBB\xBF", kEncUtf8, u"a\xFEFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const DecodedText d = DecodeBytes(c.bytes, c.encoding);
        ASSERT_EQ(d.lines.size(), 1u);
        EXPECT_EQ(std::u16string(d.lines[0]), c.first);
    }
}

TEST(Decoding, SplitsRowsAtEveryKindOfBreak) {
    const std::pair<std::string, std::vector<std::u16string>> cases[] = {
        {"", {}},
        {"a", {u"a"}},
        {"a\r\n", {u"a"}},
        {"a\n", {u"a"}},
        {"a\r", {u"a"}},
        {"a\r\nb\rc\nd", {u"a", u"b", u"c", u"d"}},
        {"a\r\n\r\n", {u"a", u""}},
        {"\r\n", {u""}},
        {"a\n\rb", {u"a", u"", u"b"}},
        {"a\r\r\nb", {u"a", u"", u"b"}},
        {"\n\n", {u"", u""}},
    };
    for (const auto& [bytes, rows] : cases) EXPECT_EQ(Copy(DecodeBytes(bytes, kEncAnsi).lines), rows) << bytes;
}

TEST(Decoding, InvalidBytesBecomeReplacementCharacters) {
    const std::tuple<std::string, int, std::u16string> cases[] = {
        {"a\xFF"
         "b",
         kEncUtf8,
         u"a\xFFFD"
         u"b"},
        {"a\xC3", kEncUtf8, u"a\xFFFD"},  // cut off at the end
        {"\xC5"
         "sa",
         kEncAscii,
         u"\xFFFD"
         u"sa"},
        {"a\0b"s, kEncUnicode, u"a\xFFFD"},  // odd trailing byte
        {"\0ab"s, kEncBigEndian, u"a\xFFFD"},
        {"\xC5"
         "sa",
         kEncAnsi, u"Åsa"},
        {"\x80", kEncAnsi, u"€"},
    };
    for (const auto& [bytes, e, text] : cases) {
        SCOPED_TRACE(e);
        EXPECT_EQ(DecodeBytes(bytes, e).text, text);
    }
}

// Only bytes that are not valid in the encoding count as replaced: a U+FFFD
// that the file holds itself does not, in any way the text is read.
TEST(Decoding, CountsTheCharactersThatCouldNotBeRead) {
    const std::tuple<const char*, std::string, int, std::size_t> cases[] = {
        {"valid UTF-8", "\xC3\xA5sa\n", kEncUtf8, 0},
        {"U+FFFD written in UTF-8",
         "a\xEF\xBF\xBD"
         "b",
         kEncUtf8, 0},
        {"windows-1252 read as UTF-8", "S\xE4tra \xC5sa\n\xD6", kEncUtf8, 3},
        {"cut off at the end", "a\xC3", kEncUtf8, 1},
        {"windows-1252 read as ASCII", "\xC5sa", kEncAscii, 1},
        {"windows-1252 read as UTF-7", "Sl\xE4kten \xC5sa", kEncUtf7, 2},
        {"UTF-7 read as UTF-7", "Sl+AOQ-kten", kEncUtf7, 0},
        {"U+FFFD written in UTF-7", "a+//0-b", kEncUtf7, 0},
        {"odd trailing byte in UTF-16", "a\0b"s, kEncUnicode, 1},
        {"U+FFFD written in UTF-16",
         "\xFD\xFF"
         "a\0"s,
         kEncUnicode, 0},
        {"windows-1252 read as windows-1252", "\xC5sa \x80", kEncAnsi, 0},
        {"a byte ANSEL does not define",
         "a\xAF"
         "b",
         kEncAnsel, 1},
    };
    for (const auto& [what, bytes, e, replaced] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(DecodeBytes(bytes, e).replaced, replaced);
        // Piece by piece, a byte at a time: the same count.
        TextDecoder decoder(e);
        std::u16string buffer;
        std::size_t used = 0;
        for (std::size_t i = 0; i <= bytes.size(); ++i) {
            const bool last = i == bytes.size();
            const std::string_view piece = last ? std::string_view{} : std::string_view(bytes).substr(i, 1);
            buffer.resize(used + TextDecoder::MaxUnits(piece.size()));
            decoder.Decode(piece, last, buffer, used);
        }
        EXPECT_EQ(decoder.Replaced(), replaced);
    }
    // The count reaches the file's reader, and a moved text keeps it.
    TempDir dir;
    const std::string path = dir.Write("s.ged", "0 HEAD\n1 NOTE \xE5\xE4\n0 TRLR\n");
    DecodedText read;
    std::string error;
    ASSERT_TRUE(ReadTextFile(path, kEncUtf8, read, error));
    const DecodedText moved = std::move(read);
    EXPECT_EQ(moved.replaced, 2u);
    EXPECT_EQ(UndecodableRows(moved.replaced, moved.lines), 1);
}

TEST(Decoding, SingleBytePagesDecodeEveryByteAsTheConverterDoes) {
    // Every byte value, in runs of ASCII long enough for the quick path and
    // alone: the converter's character, or U+FFFD where it has none.
    for (const int e : {int{kEncAnsi}, int{kEncUnknown}, int{kEncAscii}}) {
        UErrorCode err = U_ZERO_ERROR;
        UConverter* cnv = ucnv_open(Encoding(e).converter, &err);
        ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        std::string bytes;
        std::u16string expected;
        for (int b = 0; b < 256; ++b) {
            if (b == '\r' || b == '\n') continue;
            const char byte = static_cast<char>(b);
            UChar unit = 0;
            err = U_ZERO_ERROR;
            ucnv_reset(cnv);
            const int32_t n = ucnv_toUChars(cnv, &unit, 1, &byte, 1, &err);
            const std::string run = b % 3 ? std::string(1, byte) : std::string(17, 'x') + byte;
            bytes += run;
            expected += std::u16string(run.size() - 1, u'x') + (U_SUCCESS(err) && n == 1 ? unit : u'\xFFFD');
        }
        ucnv_close(cnv);
        SCOPED_TRACE(e);
        EXPECT_EQ(DecodeBytes(bytes, e).text, expected);
    }
}

TEST(Decoding, MovedTextKeepsItsRowsValid) {
    // A short text lives inside the string object and moves by copy.
    DecodedText a = DecodeBytes("ab\r\ncd", kEncAnsi);
    DecodedText b = std::move(a);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(b.lines[1], u"cd");
    EXPECT_GE(b.lines[1].data(), b.text.data());
    EXPECT_LE(b.lines[1].data() + 2, b.text.data() + b.text.size());
}

// Bytes that meet every boundary case of reading in pieces: breaks of each
// kind in one and two bytes, letters of one to four bytes, bytes that are
// invalid in some encodings, UTF-7 that writes a break in base64, and marks.
std::string MixedBytes(std::mt19937& rng, int encoding) {
    static const std::string_view kParts[] = {
        "\r",       "\n",       "\r\n",  "a",        "1 NAME ", "\xC3\xA5", "\xF0\x9D\x84\x9E", "\xFF",     "\xE4",
        "\xC3",     "\x81",     "\0\r",  "\r\0",     "\0\n",    "\n\0",     "\r\0\n\0",         "\0\r\0\n", "\x00\xD8",
        "\xD8\x00", "\x00\xDC", "+AA0-", "+AAoADQ-", "+",       "-",        "\xEF\xBB\xBF",     "\xFF\xFE", "\xFE\xFF"};
    std::string bytes;
    if (rng() % 2) bytes = Encoding(encoding).bom;
    const std::size_t parts = rng() % 120;
    for (std::size_t i = 0; i < parts; ++i) {
        const std::string_view p = kParts[rng() % std::size(kParts)];
        bytes.append(p.data(), p.size());
    }
    return bytes;
}

// Cuts bytes into pieces of 1 to 17 bytes, or of up to 200.
std::vector<std::string_view> Pieces(std::mt19937& rng, std::string_view bytes) {
    std::vector<std::string_view> pieces;
    while (!bytes.empty()) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), 1 + rng() % (rng() % 2 ? 17 : 200));
        pieces.push_back(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
    return pieces;
}

TEST(Pieces, CountingAndDecodingInPiecesGiveTheRowsOfTheWhole) {
    std::mt19937 rng(20231210);
    for (int round = 0; round < 3000; ++round) {
        const int e = round % kEncodingCount;
        const std::string bytes = MixedBytes(rng, e);
        const std::vector<std::u16string> whole = Copy(DecodeBytes(bytes, e).lines);
        const std::vector<std::string_view> pieces = Pieces(rng, bytes);
        SCOPED_TRACE(::testing::Message() << "encoding " << e << " bytes " << ::testing::PrintToString(bytes));

        RowCounter counter(e);
        for (auto p : pieces) counter.Feed(p);
        ASSERT_EQ(counter.Finish(), whole.size());

        // What SplitCompleteRows does not take waits at the front of the buffer.
        TextDecoder decoder(e);
        std::u16string buffer;
        std::size_t used = 0;
        std::vector<std::u16string> rows;
        for (std::size_t i = 0; i <= pieces.size(); ++i) {
            const bool last = i == pieces.size();
            const std::string_view piece = last ? std::string_view{} : pieces[i];
            buffer.resize(used + TextDecoder::MaxUnits(piece.size()));
            decoder.Decode(piece, last, buffer, used);
            Lines lines;
            const std::size_t taken = SplitCompleteRows({buffer.data(), used}, last, lines);
            rows.insert(rows.end(), lines.begin(), lines.end());
            buffer.erase(0, taken);
            used -= taken;
        }
        ASSERT_EQ(used, 0u);
        ASSERT_EQ(rows, whole);
    }
}

TEST(Pieces, CountsBreaksAtEveryPositionOfAWord) {
    // The counter looks at eight bytes at a time: a CR LF pair, or a CR and
    // a LF, may fall on both sides of a word's end.
    for (int e : {kEncAnsi, kEncUtf8, kEncUnicode, kEncBigEndian, kEncUtf7}) {
        for (int lead = 0; lead < 9; ++lead) {
            std::u16string text(static_cast<std::size_t>(lead), u'a');
            for (int i = 0; i < 6; ++i) text += u"\r\n\r\r\n\nå";
            const std::string bytes = EncodeLines({text}, e);
            SCOPED_TRACE(::testing::Message() << "encoding " << e << " lead " << lead);
            const std::size_t rows = DecodeBytes(bytes, e).lines.size();
            for (std::size_t piece : {std::size_t{1} << 20, std::size_t{16}, std::size_t{9}}) {
                RowCounter counter(e);
                for (std::size_t at = 0; at < bytes.size(); at += piece)
                    counter.Feed(std::string_view(bytes).substr(at, piece));
                EXPECT_EQ(counter.Finish(), rows);
            }
        }
    }
}

TEST(Pieces, NextBreakFindsTheFirstCrOrLfAtEveryPosition) {
    // Sixteen bytes at a time: the break before, at and after a block's
    // end, a CR and a LF in one block (the first counts), letters of UTF-8
    // and windows-1252 (bytes of 0x80 and more) before it, none at all.
    for (const std::string_view fill : {"a", "\xC3\xA5", "\xE5", "\x8D"}) {
        for (std::size_t lead = 0; lead < 40; ++lead) {
            std::string bytes;
            while (bytes.size() < lead) bytes.append(fill);
            bytes.resize(lead);
            for (const std::string_view tail : {"\r\n1 TAG", "\n\r", "\n", "\r"}) {
                const std::string row = bytes + std::string(tail);
                SCOPED_TRACE(::testing::Message() << "lead " << lead << " " << ::testing::PrintToString(row));
                const char* const begin = row.data();
                EXPECT_EQ(NextBreak(begin, begin + row.size()) - begin, static_cast<std::ptrdiff_t>(lead));
                // Up to the break only: none found, the end given back.
                EXPECT_EQ(NextBreak(begin, begin + lead), begin + lead);
            }
        }
    }
}

TEST(Pieces, CrAtTheEndOfAPieceWaitsForItsLf) {
    Lines lines;
    EXPECT_EQ(SplitCompleteRows(u"a\r\nb\r", false, lines), 3u);
    EXPECT_EQ(Copy(lines), (std::vector<std::u16string>{u"a"}));
    lines.clear();
    EXPECT_EQ(SplitCompleteRows(u"b\r", true, lines), 2u);
    EXPECT_EQ(Copy(lines), (std::vector<std::u16string>{u"b"}));
    lines.clear();
    EXPECT_EQ(SplitCompleteRows(u"no break", false, lines), 0u);
    EXPECT_TRUE(lines.empty());
}

TEST(ReadTextFile, ReadsLargeFilesAcrossReadBlocks) {
    TempDir dir;
    // Rows of windows-1252 and UTF-8 text long enough for several read
    // blocks; in the UTF-8 file a two-byte letter straddles the first block end.
    std::string ansi, utf8;
    while (ansi.size() < 3'000'000)
        ansi +=
            "1 NAME \xC5sa /\xD6"
            "berg/\r\n";
    utf8 = std::string((1 << 20) - 1, 'a') + "\xC3\xA5\n" + "tail";
    const std::string ansiPath = dir.Write("ansi.ged", ansi);
    const std::string utf8Path = dir.Write("utf8.ged", utf8);

    DecodedText d;
    std::string error;
    ASSERT_TRUE(ReadTextFile(ansiPath, kEncAnsi, d, error)) << error;
    EXPECT_EQ(d.lines.size(), ansi.size() / 20);
    for (auto l : d.lines) ASSERT_EQ(l, u"1 NAME Åsa /Öberg/");

    ASSERT_TRUE(ReadTextFile(utf8Path, kEncUtf8, d, error)) << error;
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].substr(d.lines[0].size() - 2), u"aå");
    EXPECT_EQ(d.lines[1], u"tail");
}

TEST(ReadTextFile, FailureNamesTheFileAndTheReason) {
    TempDir dir;
    DecodedText d;
    std::string error;
    const std::string missing = dir.File("saknas.ged");
    EXPECT_FALSE(ReadTextFile(missing, kEncUtf8, d, error));
    EXPECT_EQ(error, "Kan inte läsa " + missing + ": " + SystemErrorText(ENOENT));
    EXPECT_FALSE(ReadTextFile(dir.path(), kEncUtf8, d, error));
    EXPECT_EQ(error, "Kan inte läsa " + dir.path() + ": " + SystemErrorText(EISDIR));
}

// ---------------------------------------------------------------- the UTF-8 guess

TEST(Utf8Guess, TrueExactlyForValidUtf8) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"a", true},
        {"0 HEAD\r\n1 CHAR ANSEL\r\n", true},
        {"\xE5", false},  // one byte: å in windows-1252
        {"\xC5"
         "m\xE5"
         "l",
         false},  // "Åmål" in windows-1252
        {"1 PLAC \xC5m\xE5l, \xC4ngelholm", false},
        {"\xC3\x85m\xC3\xA5l", true},                // "Åmål" in UTF-8
        {"\xEF\xBB\xBF\xC3\x85m\xC3\xA5l", true},    // with its mark
        {std::string(127, 'a') + "\xC3\xA5", true},  // across a 128-byte boundary
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\x80", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"a\xC3", false},             // cut off
        {"\xA5", false},              // stray continuation byte
        {"\xFF\xFE"
         "a\0"s,
         false},  // UTF-16 mark
    };
    TempDir dir;
    int n = 0;
    for (const auto& [bytes, valid] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(IsUtf8Bytes(bytes), valid);
        EXPECT_EQ(IsUtf8File(dir.Write(std::string("f") + std::to_string(n++), bytes)), valid);
    }
}

TEST(Utf8Guess, LooksAtTheWholeFile) {
    TempDir dir;
    const std::string head((1 << 20) - 1, 'a');
    EXPECT_TRUE(IsUtf8File(dir.Write("straddle", head + "\xC3\xA5" + "b")));
    EXPECT_FALSE(IsUtf8File(dir.Write("late", head + head + "\xE5")));
    EXPECT_FALSE(IsUtf8File(dir.File("missing")));
    EXPECT_FALSE(IsUtf8File(dir.path()));
}

TEST(Utf8Guess, OpenCommandGuess) {
    TempDir dir;
    const std::pair<std::string, int> cases[] = {
        {"\xFF\xFE"
         "0\0"s,
         kEncUnicode},
        {"\xFE\xFF\0"
         "0"s,
         kEncBigEndian},
        {"\xEF\xBB\xBF"
         "0",
         kEncUtf8},
        {"0 HEAD", kEncUtf8},
        {"\xC5sa", kEncUnknown},
        {"", kEncUtf8},
    };
    int n = 0;
    for (const auto& [bytes, e] : cases) {
        EXPECT_EQ(GuessReadEncoding(dir.Write(std::string("g") + std::to_string(n++), bytes)), e) << bytes;
        EXPECT_EQ(GuessReadEncodingOfBytes(bytes), e) << bytes;
    }
    EXPECT_EQ(GuessReadEncoding(dir.File("missing")), kEncUnknown);
}

// UTF-16 without a mark shows in where its NUL bytes are.
TEST(Utf8Guess, Utf16WithoutMarkByItsNulBytes) {
    TempDir dir;
    const auto le = [](const std::string& latin1) {
        std::string out;
        for (char c : latin1) out += std::string{c, '\0'};
        return out;
    };
    const auto be = [](const std::string& latin1) {
        std::string out;
        for (char c : latin1) out += std::string{'\0', c};
        return out;
    };
    const std::string text =
        "0 HEAD\r\n1 NOTE \xC5sa \xD6"
        "berg\r\n0 TRLR\r\n";
    std::string oneNul = "0 HEAD\r\n1 NOTE a";
    oneNul += '\0';
    oneNul += "b\r\n0 TRLR\r\n";
    const std::pair<std::string, int> cases[] = {
        {le(text), kEncUnicode},
        {be(text), kEncBigEndian},
        {le(std::string(1500, 'a')) + std::string(4000, 'x'), kEncUnicode},  // only the first 4 KB count
        {le("0 "), kEncUnicode},
        {le("0"), kEncUtf8},                // one character is too little to tell
        {oneNul, kEncUtf8},                 // a NUL here and there is no UTF-16
        {std::string(64, '\0'), kEncUtf8},  // NULs on both sides
    };
    int n = 0;
    for (const auto& [bytes, e] : cases) {
        EXPECT_EQ(GuessReadEncoding(dir.Write("u" + std::to_string(n++), bytes)), e) << n;
        EXPECT_EQ(GuessReadEncodingOfBytes(bytes), e) << n;
        FileSurvey survey;
        std::string error;
        ASSERT_TRUE(SurveyFile(dir.File("u" + std::to_string(n - 1)), -1, survey, error)) << error;
        EXPECT_EQ(survey.encoding, e) << n;
    }
}

TEST(SurveyFile, GivesTheGuessAndTheRowsOfReadingTheFile) {
    TempDir dir;
    // Large enough for several read blocks: valid UTF-8 up to a windows-1252
    // letter in the last block, which makes the guess "okänd".
    std::string late(3'000'000, 'a');
    for (std::size_t i = 100; i < late.size(); i += 100) late[i] = '\n';
    late += "\xC5sa";
    const std::string cases[] = {
        "\xFF\xFE"
        "0\0\r\0\n\0"
        "1\0"s,
        "\xFE\xFF\0"
        "0\0\r"s,
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF"
        "a\r\nb",
        "0 HEAD\r\n1 CHAR ANSI\r\n",
        "\xC5sa\r\r\n",
        "",
        "\xFF",
        late,
        late.substr(0, late.size() - 4),
        // Nothing but breaks: every byte counts, far more than a byte can hold.
        std::string(5000, '\n'),
        std::string(5001, '\r'),
        // UTF-7: a plain "+", and "Å" in base64.
        "a+-b\r\n",
        "+AMU-sa\r\n",
    };
    int n = 0;
    for (const std::string& bytes : cases) {
        const std::string path = dir.Write("s" + std::to_string(n++), bytes);
        SCOPED_TRACE(bytes.substr(0, 20));
        for (const int e : {-1, int{kEncUtf8}, int{kEncAnsi}, int{kEncUnicode}, int{kEncBigEndian}, int{kEncUtf7}}) {
            FileSurvey survey;
            std::string error;
            ASSERT_TRUE(SurveyFile(path, e, survey, error)) << error;
            const int expected = e < 0 ? GuessReadEncoding(path) : e;
            EXPECT_EQ(survey.encoding, expected) << e;
            EXPECT_EQ(survey.rows, DecodeBytes(bytes, expected).lines.size()) << e;
            EXPECT_EQ(survey.bytes, bytes.size());
            EXPECT_TRUE(survey.regular);
            EXPECT_EQ(survey.ascii, IsAsciiText(DecodeBytes(bytes, expected).text)) << e;
        }
    }
}

TEST(SurveyFile, FailsAsReadingDoesAndLeavesAPipeUnread) {
    TempDir dir;
    FileSurvey survey;
    std::string error;
    const std::string missing = dir.File("saknas.ged");
    EXPECT_FALSE(SurveyFile(missing, -1, survey, error));
    EXPECT_EQ(error, "Kan inte läsa " + missing + ": " + SystemErrorText(ENOENT));
    EXPECT_FALSE(SurveyFile(dir.path(), kEncUtf8, survey, error));
    EXPECT_EQ(error, "Kan inte läsa " + dir.path() + ": " + SystemErrorText(EISDIR));

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "0 HEAD\r\n", 8), 8);
    ASSERT_TRUE(SurveyFile("/dev/fd/" + std::to_string(fds[0]), -1, survey, error)) << error;
    EXPECT_FALSE(survey.regular);
    char got[8];
    EXPECT_EQ(::read(fds[0], got, 8), 8);  // still there for the real read
    ::close(fds[0]);
    ::close(fds[1]);
}

// ---------------------------------------------------------------- saving

TEST(WriteFileReplacing, ReplacesTheOldFileAndKeepsItsPermissions) {
    TempDir dir;
    const std::string path = dir.Write("out.ged", "old");
    ::chmod(path.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(path, "new", error)) << error;
    EXPECT_EQ(ReadAll(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.EntryCount(), 1);

    const std::string fresh = dir.File("fresh.ged");
    ASSERT_TRUE(WriteFileReplacing(fresh, "", error)) << error;
    EXPECT_EQ(ReadAll(fresh), "");
    EXPECT_EQ(dir.EntryCount(), 2);
}

TEST(WriteFileReplacing, FailureLeavesNothingBehind) {
    TempDir dir;
    std::string error;
    const std::string inMissingFolder = dir.File("saknas/out.ged");
    EXPECT_FALSE(WriteFileReplacing(inMissingFolder, "x", error));
    EXPECT_EQ(error, "Kan inte skriva " + inMissingFolder + ": " + SystemErrorText(ENOENT));

    // A folder in the way: the write fails at the rename, the temporary file goes.
    std::filesystem::create_directory(dir.File("out.ged"));
    EXPECT_FALSE(WriteFileReplacing(dir.File("out.ged"), "x", error));
    EXPECT_EQ(error.rfind("Kan inte skriva " + dir.File("out.ged") + ": ", 0), 0u) << error;
    EXPECT_EQ(dir.EntryCount(), 1);
}

TEST(WriteFileReplacing, UnfinishedFileLeavesTheOldOneAlone) {
    TempDir dir;
    const std::string path = dir.Write("out.ged", "old");
    {
        ReplacingFile f;
        std::string error;
        ASSERT_TRUE(f.Open(path, error));
        ASSERT_TRUE(f.Write("half", error));
    }
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(dir.EntryCount(), 1);
}

// ---------------------------------------------------------------- names

TEST(OutputName, ReplacesGedInTheFileNameOnly) {
    const std::tuple<std::string, std::u16string_view, std::string> cases[] = {
        {"/home/a/Gedcom 20231210.ged", u"Corr_UTF-8.ged", "/home/a/Gedcom20231210Corr_UTF-8.ged"},
        {"/home/a/Gedcom 20231210.ged", kErrorlistEnding, "/home/a/Gedcom20231210_Errorlist.txt"},
        {"Tree.GED", u"Corr_ASCII.ged", "TreeCorr_ASCII.ged"},
        {"/my docs/Tree.Ged", u"Corr_Big_e.ged", "/my docs/TreeCorr_Big_e.ged"},
        {"/data.ged/släkt.ged", u"Corr_ANSI.ged", "/data.ged/släktCorr_ANSI.ged"},
        {"/a b.ged/c d.ged", u"Corr_UTF-8.ged", "/a b.ged/cdCorr_UTF-8.ged"},
        // No ".ged": the ending is appended, the source is never the target.
        {"/home/a/Tree", u"Corr_UTF-8.ged", "/home/a/TreeCorr_UTF-8.ged"},
        {"/home/a/my tree.txt", kErrorlistEnding, "/home/a/mytree.txt_Errorlist.txt"},
        {"x.ged.ged", u"Corr_UTF-7.ged", "xCorr_UTF-7.gedCorr_UTF-7.ged"},
    };
    for (const auto& [source, ending, out] : cases) EXPECT_EQ(OutputName(source, ending), out) << source;
}

}  // namespace
}  // namespace kvistra
