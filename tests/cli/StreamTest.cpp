// A file read block by block as the pass goes must give exactly what reading
// the whole file first gives: the same corrected file, error list, media list
// and summary, in every encoding, whatever falls on a block's edge (a letter
// of several bytes, a CR LF, the header, the header row the version choice
// rewrites).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../textfile/TempDir.h"
#include "CorrectFile.h"
#include "FileCheck.h"
#include "LineList.h"
#include "RowStream.h"
#include "TextFile.h"

namespace kvistra::cli {
namespace {

using kvistra::testing::ReadAll;
using kvistra::testing::TempDir;

// Everything one correction leaves: the files beside the source and what it
// printed.
struct Outcome {
    bool ok = false;
    std::string info, messages;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
};

std::string ReadStream(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Corrects source and collects what appeared in folder (then removes it, so
// that the next run starts from the same folder).
Outcome Correct(const std::string& folder, const std::string& source, std::vector<std::string> args,
                const Tuning& tuning) {
    args.push_back(source);
    const ParseResult parsed = ParseArguments(args);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    const std::vector<std::string> before = Entries(folder);
    std::FILE* info = std::tmpfile();
    std::FILE* messages = std::tmpfile();
    Outcome o;
    o.ok = CorrectFile(source, parsed.options, u"kvistra-cli", {info, messages, false}, tuning) == FileResult::Done;
    o.info = ReadStream(info);
    o.messages = ReadStream(messages);
    for (const std::string& path : Entries(folder)) {
        if (std::binary_search(before.begin(), before.end(), path)) continue;
        o.files.emplace_back(path, ReadAll(path));
        std::filesystem::remove(path);
    }
    return o;
}

void ExpectSame(const Outcome& streamed, const Outcome& whole) {
    EXPECT_EQ(streamed.ok, whole.ok);
    EXPECT_EQ(streamed.info, whole.info);
    EXPECT_EQ(streamed.messages, whole.messages);
    ASSERT_EQ(streamed.files.size(), whole.files.size());
    for (std::size_t i = 0; i < whole.files.size(); ++i) {
        EXPECT_EQ(streamed.files[i].first, whole.files[i].first);
        // Not printed: a difference in a large file would fill the screen.
        EXPECT_TRUE(streamed.files[i].second == whole.files[i].second) << whole.files[i].first << " differs";
    }
}

// The text of the sample with its rows ended in turn by CR LF, LF and a lone CR.
std::u16string MixedBreaks(std::u16string_view text) {
    std::vector<std::u16string_view> rows;
    SplitLines(text, rows);
    std::u16string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out.append(rows[i]);
        out.append(i % 3 == 0 ? u"\r\n" : i % 3 == 1 ? u"\n" : u"\r");
    }
    return out;
}

// The text in an encoding, with or without its mark (EncodeLines adds one
// CR LF at the end).
std::string Bytes(std::u16string_view text, int encoding, bool mark = true) {
    std::string bytes = EncodeLines({text}, encoding);
    if (!mark) bytes.erase(0, Encoding(encoding).bom.size());
    return bytes;
}

const Tuning kWhole{false};

class Streaming : public ::testing::Test {
protected:
    std::u16string SampleText() const { return DecodeBytes(ReadAll(KVISTRA_EXAMPLE), kEncAnsi).text; }
    TempDir dir_;
};

TEST_F(Streaming, EveryEncodingAndBlockSizeGivesTheFilesOfTheWholeRead) {
    const std::u16string text = MixedBreaks(SampleText());
    struct Way {
        const char* name;
        Tuning tuning;
    };
    const Way ways[] = {
        {"1-byte blocks", {true, 1, false}},
        {"7-byte blocks", {true, 7, false}},
        {"64-byte blocks on a reading thread", {true, 64, true}},
        {"default", {}},
    };
    const std::vector<std::string> optionSets[] = {
        {},
        {"--gedcom-version", "5.5", "--errorlist", "--media"},
        {"--gedcom-version", "5.5.1", "--save-encoding", "utf-16be"},
        // The check of the source as its blocks are read and of the corrected
        // file as its bytes go out.
        {"--check", "--gedcom-version", "5.5"},
        // 7.0's extension tags found by a read before the pass.
        {"--gedcom-version", "7.0"},
    };
    for (int e = 0; e < kEncodingCount; ++e) {
        for (const bool mark : {true, false}) {
            if (!mark && Encoding(e).bom.empty()) continue;
            const std::string source = dir_.Write("Släkt " + std::to_string(e) + ".ged", Bytes(text, e, mark));
            for (const auto& options : optionSets) {
                std::vector<std::string> args = options;
                args.insert(args.end(), {"--read-encoding", ToUtf8(Encoding(e).text)});
                const Outcome whole = Correct(dir_.path(), source, args, kWhole);
                ASSERT_TRUE(whole.ok) << whole.messages;
                for (const Way& way : ways) {
                    SCOPED_TRACE(::testing::Message() << ToUtf8(Encoding(e).text) << (mark ? "" : " without mark")
                                                      << ", " << ::testing::PrintToString(options) << ", " << way.name);
                    ExpectSame(Correct(dir_.path(), source, args, way.tuning), whole);
                }
            }
            std::filesystem::remove(source);
        }
    }
}

TEST_F(Streaming, TheGuessedEncodingIsTheOneTheWholeReadGuesses) {
    const std::u16string text = SampleText();
    for (const int e : {int{kEncAnsi}, int{kEncUtf8}, int{kEncUnicode}, int{kEncBigEndian}}) {
        SCOPED_TRACE(e);
        const std::string source = dir_.Write("auto.ged", Bytes(text, e));
        ExpectSame(Correct(dir_.path(), source, {}, {true, 5, true}), Correct(dir_.path(), source, {}, kWhole));
    }
}

TEST_F(Streaming, LargeFileWithRowsAcrossTheBlockEdges) {
    // Several default blocks, in every encoding. The rows are of many lengths
    // and hold two-byte letters, so the block edges fall inside rows and
    // inside letters.
    std::u16string body;
    const std::u16string sample = MixedBreaks(SampleText());
    const std::size_t headEnd = sample.find(u"0 @I1@");
    std::u16string text = sample.substr(0, headEnd);
    for (int copy = 0; text.size() < 3 * kBlockBytes; ++copy) {
        text += sample.substr(headEnd, sample.find(u"0 TRLR") - headEnd);
        text += u"1 NOTE " + std::u16string(static_cast<std::size_t>(copy % 97), u'ö') + u"\r\n";
    }
    text += u"0 TRLR\r\n";
    for (int e = 0; e < kEncodingCount; ++e) {
        SCOPED_TRACE(ToUtf8(Encoding(e).text));
        const std::string bytes = Bytes(text, e);
        // The first block ends inside a row.
        const char end = bytes[kBlockBytes - 1], next = bytes[kBlockBytes];
        ASSERT_FALSE(end == '\n' || (end == '\r' && next != '\n')) << "choose another size";
        const std::string source = dir_.Write("stor.ged", bytes);
        const std::vector<std::string> args = {"--read-encoding", ToUtf8(Encoding(e).text), "--errorlist"};
        ExpectSame(Correct(dir_.path(), source, args, {}), Correct(dir_.path(), source, args, kWhole));
    }
}

TEST_F(Streaming, HeaderRowFarBeyondTheFirstBlocks) {
    // The version choice rewrites the "2 VERS" row under the GEDC row; here
    // it comes after thousands of rows, so the blocks up to it are kept and
    // the pass still starts at row 0.
    std::u16string text = u"0 HEAD\r\n1 SOUR HOLGER\r\n2 VERS 8.0\r\n";
    for (int i = 0; i < 3000; ++i) text += u"1 NOTE rad " + FromUtf8(std::to_string(i)) + u" Åsa\r\n";
    text += u"1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n0 @I1@ INDI\r\n1 NAME Åsa /Öberg/\r\n0 TRLR\r\n";
    const std::string source = dir_.Write("lång.ged", Bytes(text, kEncAnsi));
    for (const char* version : {"5.5", "5.5.1"}) {
        SCOPED_TRACE(version);
        const std::vector<std::string> args = {"--gedcom-version", version};
        const Outcome whole = Correct(dir_.path(), source, args, kWhole);
        ExpectSame(Correct(dir_.path(), source, args, {true, 100, false}), whole);
        ExpectSame(Correct(dir_.path(), source, args, {true, 100, true}), whole);
    }
}

TEST_F(Streaming, RowsThePassLooksAheadToLieInLaterBlocks) {
    // The pass looks at the rows after each row (a CONC row keeps the blanks
    // at the end of the row before it; a dropped row takes the rows below
    // it). With blocks of a row or two those rows are always in later blocks.
    std::u16string text = u"0 HEAD\r\n1 GEDC\r\n2 VERS 5.5.1\r\n1 CHAR UTF-8\r\n";
    for (int i = 0; i < 40; ++i) {
        text += u"0 @I" + FromUtf8(std::to_string(i)) + u"@ INDI\r\n1 NAME Åsa /Öberg/\r\n";
        text += u"1 NOTE den andra Robert \r\n2 CONC  de Bruce \r\n\r\n\r\n2 CONC och  hans \r\n2 CONT   bror\r\n";
        text += u"1 _HDC 4\r\n2 DATE 1850\r\n2 _H8S x\r\n3 NOTE under\r\n1 TITL\r\n2 PLAC Hjo\r\n";
    }
    text += u"0 TRLR\r\n";
    const std::string source = dir_.Write("konc.ged", Bytes(text, kEncUtf8));
    const std::vector<std::string> args = {"--read-encoding", "utf-8", "--errorlist"};
    const Outcome whole = Correct(dir_.path(), source, args, kWhole);
    ASSERT_TRUE(whole.ok) << whole.messages;
    for (const Tuning& tuning : {Tuning{true, 1, false}, Tuning{true, 1, true}, Tuning{true, 40, true}})
        ExpectSame(Correct(dir_.path(), source, args, tuning), whole);
}

// 7.0's header declares every extension tag the file keeps. A streamed pass
// finds them by a read of their own before it (from the bytes in UTF-8 and
// the single-byte encodings, from the decoded rows in the others) and must
// find just the ones the whole read finds: not a tag in a value, one of
// Holger's own, a row that is no GEDCOM line ("1\t_TAB"); but a tag after a
// cross-reference or two blanks, after a lone CR, on an indented row
// (read after its blanks, as the correction reads it), another program's tag
// ("WAND" as "_WAND"), one with small or other letters (as 7.0 writes it),
// one too long for a packed key, and one beside rows longer than the
// megabyte the bytes are read by.
TEST_F(Streaming, Gedcom7DeclaresTheExtensionTagsTheWholeReadFinds) {
    const std::u16string head = u"0 HEAD\r\n1 SOUR HOLGER\r\n1 GEDC\r\n2 VERS 5.5.1\r\n1 CHAR UTF-8\r\n";
    const std::u16string rows =
        u"0 @I1@ INDI\r\n1 NAME Åsa /Öberg/\r\n1 _GODKAND Y\r\n1 NOTE _INTE en tagg\r\n2 CONC  _INTE_HELLER\r\n"
        u"1 _små x\r\n1 _ÅR 1850\r\n1 _HDC 4\r\n \t1 _INDRAGEN x\r\n1  _TVA_BLANKA x\r\n1\t_TAB x\r\n"
        u"0 @L1@ _LISTA\r\n1 _PUNKT a\r1 NOTE ö_ö\n1 WAND Stockholm\r\n1 _EN_MYCKET_LANG_TAGG x\r\n";
    std::u16string longRows = u"1 NOTE ";
    for (int i = 0; i < 600000; ++i) longRows += u"ö_";
    longRows += u"\r\n1 _EFTER_LANG x\r\n1 _LANG_RAD " + std::u16string(std::size_t{1} << 21, u'x') + u"\r\n";
    const std::u16string end = u"0 TRLR\r\n";
    const std::vector<std::string> args = {"--gedcom-version", "7.0"};
    const auto expectTags = [](const Outcome& o, std::u16string_view tags) {
        ASSERT_EQ(o.files.size(), 1u);
        const std::string& saved = o.files[0].second;
        const std::size_t from = saved.find("1 SCHMA\r\n"), to = saved.find("\r\n1 ", from + 1);
        ASSERT_NE(from, std::string::npos);
        std::string declared;
        for (std::size_t at = saved.find("2 TAG ", from); at < to; at = saved.find("2 TAG ", at + 1))
            declared += saved.substr(at + 6, saved.find(' ', at + 6) - at - 6) + " ";
        EXPECT_EQ(declared, ToUtf8(tags));
    };
    for (int e = 0; e < kEncodingCount; ++e) {
        // The rows longer than a megabyte in the encodings read by their bytes.
        const bool bytes = e == kEncUtf8 || e == kEncUnknown;
        SCOPED_TRACE(ToUtf8(Encoding(e).text));
        const std::string source = dir_.Write("sju.ged", Bytes(head + rows + (bytes ? longRows : u"") + end, e));
        std::vector<std::string> withEncoding = args;
        withEncoding.insert(withEncoding.end(), {"--read-encoding", ToUtf8(Encoding(e).text)});
        const Outcome whole = Correct(dir_.path(), source, withEncoding, kWhole);
        ASSERT_TRUE(whole.ok) << whole.messages;
        expectTags(whole, bytes ? u"_EFTER_LANG _EN_MYCKET_LANG_TAGG _GODKAND _INDRAGEN _LANG_RAD _LISTA _PUNKT "
                                  u"_SM_ _TVA_BLANKA _WAND __R "
                                : u"_EN_MYCKET_LANG_TAGG _GODKAND _INDRAGEN _LISTA _PUNKT _SM_ _TVA_BLANKA _WAND __R ");
        // (Blocks of a few bytes only without the long rows: a row is looked
        // for in the whole block again each time a block reads on.)
        for (const Tuning& tuning : {Tuning{}, Tuning{true, bytes ? kBlockBytes : 5, false}})
            ExpectSame(Correct(dir_.path(), source, withEncoding, tuning), whole);
    }
}

TEST_F(Streaming, EmptyAndUnreadableFilesAreReportedAsBefore) {
    const std::string cases[] = {dir_.Write("tom.ged", ""), dir_.Write("märke.ged", "\xEF\xBB\xBF"),
                                 dir_.File("saknas.ged"), dir_.path()};
    for (const std::string& source : cases) {
        SCOPED_TRACE(source);
        const Outcome whole = Correct(dir_.path(), source, {"--read-encoding", "utf-8"}, kWhole);
        EXPECT_FALSE(whole.ok);
        ExpectSame(Correct(dir_.path(), source, {"--read-encoding", "utf-8"}, {true, 3, true}), whole);
    }
}

// A source that gives blocks of two rows each and then fails.
class FailingSource final : public BlockSource {
public:
    explicit FailingSource(int blocks) : left_(blocks) {}
    RowBlock* Next() override {
        if (left_-- <= 0) {
            error_ = "Kan inte läsa f.ged: Input/output error";
            return nullptr;
        }
        auto& b = blocks_.emplace_back(std::make_unique<RowBlock>());
        b->text = u"ab";
        b->rows = {std::u16string_view(b->text).substr(0, 1), std::u16string_view(b->text).substr(1)};
        b->first = next_;
        next_ += 2;
        return b.get();
    }
    void GiveBack(RowBlock*) override { ++givenBack; }
    const std::string& Error() const override { return error_; }
    std::uint64_t BytesRead() const override { return 4; }
    int givenBack = 0;

private:
    int left_, next_ = 0;
    std::vector<std::unique_ptr<RowBlock>> blocks_;
    std::string error_;
};

TEST(StreamedRows, ReportsAFileThatEndsEarlyFailsOrGoesOn) {
    {  // all rows there: complete
        FailingSource source(2);
        StreamedRows rows(source, 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rows.Line(i), i % 2 ? u"b" : u"a");
        EXPECT_FALSE(rows.Complete(4));  // the source failed when asked for more
    }
    {  // fewer rows than counted
        FailingSource source(1);
        StreamedRows rows(source, 4);
        rows.ReleaseBehind();
        EXPECT_EQ(rows.Line(1), u"b");
        EXPECT_EQ(rows.Line(2), u"");
        EXPECT_FALSE(rows.Complete(4));
    }
}

TEST(StreamedRows, KeepsBlocksForTheHeaderStepsAndGivesThemBackInThePass) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += "1 NOTE " + std::to_string(i) + "\r\n";
    const std::string path = dir.Write("f.ged", bytes);
    BlockReader reader(path, kEncAnsi, 16);
    std::string error;
    ASSERT_TRUE(reader.Open(error)) << error;
    DirectBlocks source(reader);
    StreamedRows rows(source, 100);
    // The header steps look far ahead, then the pass starts over.
    EXPECT_EQ(rows.Line(60), u"1 NOTE 60");
    rows.Rewrite(3, u"2 VERS 5.5");
    rows.ReleaseBehind();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(rows.Line(i), i == 3 ? u"2 VERS 5.5" : FromUtf8("1 NOTE " + std::to_string(i))) << i;
    EXPECT_TRUE(rows.Complete(bytes.size()));
    EXPECT_FALSE(rows.Complete(bytes.size() + 1));  // the file was longer when it was counted
}

// The corrected file's check takes the bytes as they are written, in pieces
// that may cut a character anywhere: whatever the cuts, its lines are those
// of a check of the whole file as the decoder reads it, in each encoding;
// letters of two, three and four bytes and a lone half (written as U+FFFD)
// stand in the values the messages quote.
TEST(WrittenCheck, PiecesCutAnywhereGiveTheLinesOfTheWholeFile) {
    const std::u16string rows[] = {u"0 HEAD",
                                   u"1 SOUR Kvistra",
                                   u"1 GEDC",
                                   u"2 VERS 5.5.1",
                                   u"2 FORM LINEAGE-LINKED",
                                   u"1 CHAR UTF-8",
                                   u"0 @I1@ INDI",
                                   u"1 NAME Åsa /Öberg/",
                                   u"1 BIRT",
                                   u"2 DATE Midsommar €",
                                   u"2 DATE 𝄞 1850",
                                   u"2 PLAC x\xD800y",
                                   u"1 NICK Ärla",
                                   u"2 DATE \xDC00",
                                   u"0 TRLR"};
    const std::vector<std::u16string_view> views(std::begin(rows), std::end(rows));
    for (const int encoding : {int{kEncUtf8}, int{kEncUnicode}, int{kEncAnsi}}) {
        const std::string bytes = EncodeLines(views, encoding);
        const DecodedText whole = DecodeBytes(bytes, encoding);
        const std::string_view mark = Encoding(encoding).bom;
        MemoryLineList list;
        for (const auto line : whole.lines) list.AppendLine(line);
        std::vector<std::string> expected;
        for (const Problem& p : CheckGedcom(list, {encoding, !mark.empty() && bytes.starts_with(mark)}))
            expected.push_back(ToUtf8(FormatProblem(p)));
        ASSERT_GE(expected.size(), 5u);
        const auto linesOf = [&](const std::vector<std::size_t>& cuts) {
            WrittenCheck check(encoding);
            std::size_t at = 0;
            for (const std::size_t cut : cuts) {
                check.Bytes(std::string_view(bytes).substr(at, cut - at));
                at = cut;
            }
            check.Bytes(std::string_view(bytes).substr(at));
            check.Finish();
            std::vector<std::string> lines;
            check.Rows().ForEach([&](const Spool::Line& l) { lines.emplace_back(l.text); });
            return lines;
        };
        SCOPED_TRACE(::testing::Message() << "encoding " << encoding);
        EXPECT_EQ(linesOf({}), expected);
        for (std::size_t cut = 1; cut < bytes.size(); ++cut) ASSERT_EQ(linesOf({cut}), expected) << "cut " << cut;
        std::vector<std::size_t> everyByte(bytes.size() - 1);
        for (std::size_t k = 0; k < everyByte.size(); ++k) everyByte[k] = k + 1;
        EXPECT_EQ(linesOf(everyByte), expected);
    }
}

// The source's rows go to their check on a thread of its own, copied in
// pieces: whatever a piece's edge cuts (an empty row, a row longer than a
// piece, a block of rows given at once whose rows fill more than a piece),
// the check finds what it finds given the rows one by one.
TEST(RowsOnThread, ChecksTheRowsAsGivenOneByOne) {
    std::vector<std::u16string> rows = {u"0 HEAD", u"1 GEDC", u"2 VERS 5.5.1", u"1 CHAR UTF-8"};
    for (int k = 1; k <= 3000; ++k) {
        const std::u16string id = u"@I" + std::u16string(1, static_cast<char16_t>(u'0' + k % 10)) + u"x" +
                                  std::u16string(static_cast<std::size_t>(k % 7), u'z') + u"@";
        rows.push_back(u"0 " + id + u" INDI");
        rows.push_back(u"1 NAME Åsa /Öberg/");
        rows.push_back(k % 11 == 0 ? u"" : u"1 BIRT");
        rows.push_back(u"2 DATE " + std::u16string(k == 1500 ? 40000 : static_cast<std::size_t>(k % 13), u'9'));
        rows.push_back(u"1 FAMS @F" + std::u16string(1, static_cast<char16_t>(u'0' + k % 9)) + u"@");
    }
    rows.push_back(u"0 TRLR");
    // blockRows: the rows given in blocks of that many, joined by breaks
    // in one text as a block read from a file holds them; 0: one by one.
    const auto linesOf = [&](bool onThread, std::size_t blockRows = 0) {
        CheckedRows check({kEncUtf8, false});
        if (onThread) {
            RowsOnThread thread(check);
            for (std::size_t first = 0; first < rows.size(); first += std::max<std::size_t>(blockRows, 1)) {
                if (blockRows == 0) {
                    thread.AddLine(rows[first]);
                    continue;
                }
                std::u16string text;
                std::vector<std::size_t> starts;
                const std::size_t end = std::min(rows.size(), first + blockRows);
                for (std::size_t k = first; k < end; ++k) {
                    starts.push_back(text.size());
                    text += rows[k] + u"\r\n";
                }
                std::vector<std::u16string_view> views;
                for (std::size_t k = first; k < end; ++k)
                    views.emplace_back(text.data() + starts[k - first], rows[k].size());
                thread.AddLines(views);
            }
            thread.Finish();
        } else {
            for (const std::u16string& row : rows) check.AddLine(row);
        }
        check.Finish();
        std::vector<std::string> lines;
        check.ForEach([&](const Spool::Line& l) { lines.emplace_back(l.text); });
        return lines;
    };
    const std::vector<std::string> direct = linesOf(false);
    ASSERT_GT(direct.size(), 3000u);
    EXPECT_EQ(linesOf(true), direct);
    for (const std::size_t blockRows : {2u, 37u, 1000u, 20000u})
        EXPECT_EQ(linesOf(true, blockRows), direct) << blockRows;
}

// The problems wait in a spool that is written and read back in pieces of
// 64 KB: records across a piece's edge, one longer than a piece, and the
// problems found at the end (each put before the first spooled one of a
// later row) come back as FormatProblem writes them, in row order, and the
// same when read a second time (the JSON report reads them after the lines).
TEST(Spool, GivesBackEveryLineAcrossItsPiecesInRowOrder) {
    std::vector<Problem> spooled;
    for (int row = 1; row <= 3000; ++row) {
        std::u16string text = u"datumet \"" + std::u16string(static_cast<std::size_t>(row % 97), u'Å') +
                              u"\" är ogiltigt";
        if (row == 1500) text.append(70000, u'x');
        spooled.push_back({row, row % 3 == 0 ? Severity::Warning : Severity::Error, ProblemKind::BadDate, text});
    }
    const std::vector<Problem> late = {{10, Severity::Error, ProblemKind::DanglingPointer, u"pekaren @I9@ leder bort"},
                                       {2999, Severity::Error, ProblemKind::WrongTarget, u"pekaren @F1@ fel"},
                                       {4000, Severity::Warning, ProblemKind::NoByteOrderMark, u"sist"}};
    std::vector<const Problem*> expected;
    std::size_t next = 0;
    for (const Problem& p : spooled) {
        for (; next < late.size() && late[next].row < p.row; ++next) expected.push_back(&late[next]);
        expected.push_back(&p);
    }
    for (; next < late.size(); ++next) expected.push_back(&late[next]);

    Spool spool;
    for (const Problem& p : spooled) spool.Add({p.row, p.severity, p.kind, p.text});
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(::testing::Message() << "reading " << reading);
        std::size_t k = 0;
        spool.ForEach(late, [&](const Spool::Line& l) {
            ASSERT_LT(k, expected.size());
            const Problem& p = *expected[k++];
            EXPECT_EQ(l.row, p.row);
            EXPECT_EQ(l.severity, p.severity);
            EXPECT_EQ(l.kind, p.kind);
            EXPECT_EQ(l.text, ToUtf8(FormatProblem(p)));
            EXPECT_EQ(l.text.substr(l.textAt), ToUtf8(p.text));
        });
        EXPECT_EQ(k, expected.size());
    }
}

// The lines printed for one file are those the spool gives, each after the
// file's name when one is given, also a line longer than the room they are
// copied through.
TEST(CheckedRows, CopyToPrintsTheLinesOneAfterTheOther) {
    CheckedRows check({kEncUtf8, false});
    for (const std::u16string& row :
         {std::u16string(u"0 HEAD"), std::u16string(u"1 GEDC"), std::u16string(u"2 VERS 5.5.1")})
        check.AddLine(row);
    for (int k = 0; k < 3000; ++k)
        check.AddLine(k == 1500 ? u"1 " + std::u16string(70000, u'Å') + u" x"
                                : u"1 _HDC " + std::u16string(static_cast<std::size_t>(k % 50), u'y'));
    check.AddLine(u"0 TRLR");
    check.Finish();
    std::string expected;
    check.ForEach([&](const Spool::Line& l) { expected.append(l.text).push_back('\n'); });
    ASSERT_GT(expected.size(), std::size_t{140000});
    for (const std::string_view name : {std::string_view(), std::string_view("Min Släkt.ged")}) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        check.CopyTo(out, name);
        const std::string printed = ReadStream(out);
        std::string named;
        for (std::size_t at = 0; at < expected.size();) {
            const std::size_t end = expected.find('\n', at) + 1;
            if (!name.empty()) named.append(name).append(": ");
            named.append(expected, at, end - at);
            at = end;
        }
        EXPECT_EQ(printed, named) << name;
    }
}

}  // namespace
}  // namespace kvistra::cli
