// ANSEL, GEDCOM's own character set: the byte table both ways, marks before
// their letters, bytes ANSEL does not define, and the open command's guess.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ExporterFile.h"
#include "LineList.h"
#include "TempDir.h"
#include "TextFile.h"

namespace kvistra {
namespace {

using testing::TempDir;
using namespace std::string_literals;

std::u16string Decoded(std::string_view bytes) {
    DecodedText d = DecodeBytes(bytes, kEncAnsel);
    return d.text;
}

std::string Encoded(std::u16string_view row, EncodeReport* report = nullptr) {
    std::string bytes = EncodeLines({row}, kEncAnsel, report);
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    bytes.resize(bytes.size() - 2);
    return bytes;
}

// Every byte ANSEL gives a character of its own, both ways.
TEST(Ansel, CharactersOfTheirOwnBothWays) {
    const std::pair<char, char16_t> table[] = {
        {'\xA1', u'Ł'},
        {'\xA2', u'Ø'},
        {'\xA3', u'Đ'},
        {'\xA4', u'Þ'},
        {'\xA5', u'Æ'},
        {'\xA6', u'Œ'},
        {'\xA7', u'ʹ'},
        {'\xA8', u'·'},
        {'\xA9', u'♭'},
        {'\xAA', u'®'},
        {'\xAB', u'±'},
        {'\xAC', u'Ơ'},
        {'\xAD', u'Ư'},
        {'\xAE', u'ʼ'},
        {'\xB0', u'ʻ'},
        {'\xB1', u'ł'},
        {'\xB2', u'ø'},
        {'\xB3', u'đ'},
        {'\xB4', u'þ'},
        {'\xB5', u'æ'},
        {'\xB6', u'œ'},
        {'\xB7', u'ʺ'},
        {'\xB8', u'ı'},
        {'\xB9', u'£'},
        {'\xBA', u'ð'},
        {'\xBC', u'ơ'},
        {'\xBD', u'ư'},
        {'\xC0', u'°'},
        {'\xC1', u'ℓ'},
        {'\xC2', u'℗'},
        {'\xC3', u'©'},
        {'\xC4', u'♯'},
        {'\xC5', u'¿'},
        {'\xC6', u'¡'},
        {'\xC8', u'€'},
        // The GEDCOM additions: the empty and the black box, ß.
        {'\xBE', u'□'},
        {'\xBF', u'■'},
        {'\xCF', u'ß'},
    };
    for (const auto& [byte, c] : table) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(byte)));
        EXPECT_EQ(Decoded(std::string(1, byte)), std::u16string(1, c));
        EXPECT_EQ(Encoded(std::u16string(1, c)), std::string(1, byte));
    }
    // Read only: an older ß and GEDCOM's midline e and o.
    EXPECT_EQ(Decoded("\xC7\xCD\xCE"), u"ßeo");
    // ASCII is itself (the breaks split rows).
    std::string ascii;
    std::u16string wide;
    for (int b = 1; b < 0x80; ++b) {
        if (b == '\r' || b == '\n') continue;
        ascii += static_cast<char>(b);
        wide += static_cast<char16_t>(b);
    }
    EXPECT_EQ(Decoded(ascii), wide);
    EXPECT_EQ(Encoded(wide), std::string(wide.begin(), wide.end()));
}

// Every mark with a letter: read as the letter with the mark, composed where
// one character holds both; written back as the same two bytes.
TEST(Ansel, MarksBothWays) {
    const std::pair<char, char16_t> marks[] = {
        {'\xE0', u'\u0309'}, {'\xE1', u'\u0300'}, {'\xE2', u'\u0301'}, {'\xE3', u'\u0302'}, {'\xE4', u'\u0303'},
        {'\xE5', u'\u0304'}, {'\xE6', u'\u0306'}, {'\xE7', u'\u0307'}, {'\xE8', u'\u0308'}, {'\xE9', u'\u030C'},
        {'\xEA', u'\u030A'}, {'\xEB', u'\uFE20'}, {'\xEC', u'\uFE21'}, {'\xED', u'\u0315'}, {'\xEE', u'\u030B'},
        {'\xEF', u'\u0310'}, {'\xF0', u'\u0327'}, {'\xF1', u'\u0328'}, {'\xF2', u'\u0323'}, {'\xF3', u'\u0324'},
        {'\xF4', u'\u0325'}, {'\xF5', u'\u0333'}, {'\xF6', u'\u0332'}, {'\xF7', u'\u0326'}, {'\xF8', u'\u031C'},
        {'\xF9', u'\u032E'}, {'\xFA', u'\uFE22'}, {'\xFB', u'\uFE23'}, {'\xFC', u'\u0338'}, {'\xFE', u'\u0313'},
    };
    for (const auto& [byte, mark] : marks) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(byte)));
        const std::string bytes = std::string(1, byte) + "q";
        EXPECT_EQ(Decoded(bytes), std::u16string(u"q") + mark);  // no q has a mark of its own
        EXPECT_EQ(Encoded(std::u16string(u"q") + mark), bytes);
    }
    const std::pair<std::string, std::u16string_view> composed[] = {
        {"\xE8"
         "a",
         u"ä"},
        {"\xEA"
         "a",
         u"å"},
        {"\xE8"
         "o",
         u"ö"},
        {"\xE8"
         "A",
         u"Ä"},
        {"\xEA"
         "A",
         u"Å"},
        {"\xE8"
         "O",
         u"Ö"},
        {"\xE2"
         "e",
         u"é"},
        {"\xF0"
         "c",
         u"ç"},
        {"\xE4"
         "n",
         u"ñ"},
        {"\xE9"
         "s",
         u"š"},
        {"\xE2\xA2", u"Ǿ"},  // a mark on a letter of the table
        {"\xF2\xE3"
         "e",
         u"ệ"},  // two marks on one letter
        {"\xE8\xE2"
         "u",
         u"ǘ"},  // two marks, in the order they stand
        {"\xE2\xE8"
         "u",
         u"ú\u0308"},
        {"J\xE8"
         "org \xEA"
         "Asa",
         u"Jörg Åsa"},
    };
    for (const auto& [bytes, text] : composed) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(Decoded(bytes), text);
        EXPECT_EQ(Encoded(text), bytes);
    }
    // A mark already written apart from its letter goes before it too.
    EXPECT_EQ(Encoded(u"a\u0308"),
              "\xE8"
              "a");
    // Decomposed one step at a time: Ơ keeps its own byte under an acute.
    EXPECT_EQ(Encoded(u"Ớ"), "\xE2\xAC");
    EXPECT_EQ(Decoded("\xE2\xAC"), u"Ớ");
}

// A mark with no letter after it stands over a blank; marks at the end of a
// piece wait for the next one.
TEST(Ansel, MarksWithoutALetter) {
    EXPECT_EQ(DecodeBytes("1 NOTE a\xE8\r\n2 CONT b", kEncAnsel).text, u"1 NOTE a \u0308\r\n2 CONT b");
    EXPECT_EQ(Decoded("ab\xE8"), u"ab \u0308");
    EXPECT_EQ(Decoded("\xE8\xE2\n"), u" \u0308\u0301\n");
    EXPECT_EQ(Encoded(u"a \u0308"), "a\xE8 ");
    EXPECT_EQ(Encoded(u"\u0308a"), "\xE8 a");  // a mark at the start of a row: over a blank

    const std::string bytes =
        "0 \xE8"
        "a\xE2\xE8"
        "u\r\n1 \xEA\n\xEA"
        "A";
    const std::u16string whole = Decoded(bytes);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        TextDecoder decoder(kEncAnsel);
        std::u16string buffer(4, u'\0');
        std::size_t used = 0;
        decoder.Decode(std::string_view(bytes).substr(0, cut), false, buffer, used);
        decoder.Decode(std::string_view(bytes).substr(cut), true, buffer, used);
        EXPECT_EQ(buffer.substr(0, used), whole);
    }
    EXPECT_EQ(whole, u"0 äú\u0308\r\n1  \u030A\nÅ");
}

TEST(Ansel, BytesAnselDoesNotDefineAndCharactersItCannotHold) {
    for (int b : {0x80, 0x8D, 0x9F, 0xA0, 0xAF, 0xBB, 0xC9, 0xCC, 0xD0, 0xDF, 0xFD, 0xFF}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(Decoded(std::string("a") + static_cast<char>(b) + "b"), u"a\uFFFDb");
    }
    EXPECT_EQ(Decoded("\xE8\xFF"), u"\uFFFD\u0308");  // a mark keeps even an undefined letter

    EncodeReport report;
    EXPECT_EQ(Encoded(u"Ωμέγα “x” 😀 \xD800!", &report), "????? ?x? ? ?!");
    EXPECT_EQ(report.unmappable, 9);
    EXPECT_EQ(report.firstRow, 1);
    const std::vector<std::u16string_view> rows = {u"Åsa", u"Zoë", u"Ω", u"\u0342", u"ok"};
    const EncodeReport checked = CheckEncodable(rows, kEncAnsel);
    EXPECT_EQ(checked.unmappable, 2);
    EXPECT_EQ(checked.firstRow, 3);
    EncodeLines(rows, kEncAnsel, &report);
    EXPECT_EQ(report.unmappable, checked.unmappable);
    EXPECT_EQ(report.firstRow, checked.firstRow);
}

TEST(Ansel, SwedishAndWesternEuropeanLettersRoundTrip) {
    const std::u16string letters =
        u"Åsa Öberg Märta Ängelholm åäö ÅÄÖ éèêë ÉÈÊË àáâãäå ÀÁÂÃÄÅ ìíîï ÌÍÎÏ òóôõö ÒÓÔÕÖ ùúûü ÙÚÛÜ ýÿ Ý "
        u"ñÑ çÇ šŠ žŽ ŸŒœ æÆ øØ ßðþÞ łŁ ąę čř ő ű £ © ° ¿¡ ± ·";
    EncodeReport report;
    const std::string bytes = Encoded(letters, &report);
    EXPECT_EQ(report.unmappable, 0);
    EXPECT_EQ(Decoded(bytes), letters);
    EXPECT_EQ(Encoded(u"Åsa Öberg"),
              "\xEA"
              "Asa \xE8"
              "Oberg");
    // The capital eth is written as the D with stroke, which ANSEL has for both.
    EXPECT_EQ(Encoded(u"Ð"), "\xA3");
}

// ---------------------------------------------------------------- the guess

const std::string kAnselHead =
    "0 HEAD\r\n1 SOUR SLAKT\r\n1 GEDC\r\n2 VERS 5.5\r\n2 FORM LINEAGE-LINKED\r\n1 CHAR ANSEL\r\n"
    "1 COPR \xC3 1997 Anna Hedstr\xE8"
    "om\r\n";
const std::string kAnselPersons =
    "0 @I1@ INDI\r\n1 NAME \xEA"
    "Asa /\xE8"
    "Oberg/\r\n1 BIRT\r\n2 PLAC V\xE8"
    "aster\xEA"
    "as\r\n"
    "0 @I2@ INDI\r\n1 NAME Ren\xE2"
    "ee /Lef\xE8"
    "evre/\r\n2 NOTE Fr\xE5"
    "an Bj\xE8"
    "orkn\xE8"
    "as\r\n"
    "0 @I3@ INDI\r\n1 NAME Bj\xB2"
    "rn /M\xE8"
    "uller/\r\n0 TRLR\r\n";

TEST(AnselGuess, AFileDeclaringAnselReadsAsAnselWhenItsBytesDo) {
    TempDir dir;
    const std::string file = kAnselHead + kAnselPersons;
    EXPECT_EQ(GuessReadEncodingOfBytes(file), kEncAnsel);
    const std::string path = dir.Write("ansel.ged", file);
    EXPECT_EQ(GuessReadEncoding(path), kEncAnsel);
    FileSurvey survey;
    std::string error;
    ASSERT_TRUE(SurveyFile(path, -1, survey, error));
    EXPECT_EQ(survey.encoding, kEncAnsel);
    EXPECT_EQ(survey.rows, 17u);
    DecodedText text;
    ASSERT_TRUE(ReadTextFile(path, kEncAnsel, text, error));
    EXPECT_EQ(text.lines[6], u"1 COPR © 1997 Anna Hedström");
    EXPECT_EQ(text.lines[8], u"1 NAME Åsa /Öberg/");
    EXPECT_EQ(text.lines[10], u"2 PLAC Västerås");
    EXPECT_EQ(text.lines[15], u"1 NAME Bjørn /Müller/");

    // What is not so stays "okänd": no declaration, another declaration, a
    // mark before no letter, a byte ANSEL does not define.
    const std::pair<std::string, int> others[] = {
        {"0 HEAD\r\n1 CHAR ANSI\r\n" + kAnselPersons, kEncUnknown},
        {"0 HEAD\r\n" + kAnselPersons, kEncUnknown},
        {kAnselHead + kAnselPersons + "1 NOTE p\xEA\r\n", kEncUnknown},
        {kAnselHead + kAnselPersons + "1 NOTE \x81\r\n", kEncUnknown},
        {"0 HEAD\r\n1 CHAR ansel \r\n" + kAnselPersons, kEncAnsel},
        {kAnselHead, kEncAnsel},
    };
    for (const auto& [bytes, e] : others) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(GuessReadEncodingOfBytes(bytes), e);
        EXPECT_EQ(GuessReadEncoding(dir.Write("other.ged", bytes)), e);
    }
}

// A file in the shape of the public torture tests: a copyright sign, every
// mark over every letter A-Z and a-z (each mark equally often, most of them
// over letters it makes no one character with), and ANSEL's own characters.
TEST(AnselGuess, ATableOfEveryMarkReadsAsAnsel) {
    const std::string path = KVISTRA_TEXTFILE_DATA "/ansel-diacritics.ged";
    EXPECT_EQ(GuessReadEncoding(path), kEncAnsel);
    FileSurvey survey;
    std::string error;
    ASSERT_TRUE(SurveyFile(path, -1, survey, error)) << error;
    EXPECT_EQ(survey.encoding, kEncAnsel);
    DecodedText text;
    ASSERT_TRUE(ReadTextFile(path, kEncAnsel, text, error)) << error;
    const auto has = [&](std::u16string_view row) {
        return std::find(text.lines.begin(), text.lines.end(), row) != text.lines.end();
    };
    EXPECT_TRUE(has(u"1 COPR © 2024 Anna Hedstrom, delar © 2025 Per Lindqvist"));
    EXPECT_TRUE(
        has(u"2 CONT ÄB̈C̈D̈ËF̈G̈ḦÏJ̈K̈L̈M̈N̈"
            u"ÖP̈Q̈R̈S̈T̈ÜV̈ẄẌŸZ̈"));
    EXPECT_TRUE(has(u"2 CONT C3 copyright (©)"));
    EXPECT_TRUE(has(u"1 NAME Bjørn /Løvstad/"));

    // Marks equally frequent, one of them a byte of ä, å or é in windows-1252:
    // still ANSEL ("Muñoz" and "Åsa", "Pérez" and "Ångström" beside "Lindén").
    for (const std::string persons : {"1 NAME Mu\xE4noz /\xEA"
                                      "Asa/\r\n",
                                      "1 NAME P\xE2"
                                      "erez /\xEA"
                                      "Angstr\xE8om/\r\n2 NOTE Lind\xE2"
                                      "en\r\n",
                                      "1 NAME Pi\xE9sek /J\xE2ozef/\r\n"}) {
        SCOPED_TRACE(persons);
        EXPECT_EQ(GuessReadEncodingOfBytes("0 HEAD\r\n1 CHAR ANSEL\r\n0 @I1@ INDI\r\n" + persons + "0 TRLR\r\n"),
                  kEncAnsel);
    }
}

// Holger declares ANSEL in the files it writes in windows-1252.
TEST(AnselGuess, ExporterFilesStayWindows1252) {
    TempDir dir;
    EXPECT_EQ(GuessReadEncoding(KVISTRA_EXAMPLE), kEncUnknown);
    for (std::u16string_view version : {u"5.5", u"5.5.1"}) {
        MemoryLineList lines;
        bench::WriteExporterFile(lines, 200, version);
        std::vector<std::u16string_view> rows;
        for (int i = 0; i < lines.Count(); ++i) rows.push_back(lines.Line(i));
        ASSERT_NE(std::find(rows.begin(), rows.end(), u"1 CHAR ANSEL"), rows.end());
        const std::string bytes = EncodeAnsi(rows);
        EXPECT_EQ(GuessReadEncodingOfBytes(bytes), kEncUnknown);
        EXPECT_EQ(GuessReadEncoding(dir.Write("exporter.ged", bytes)), kEncUnknown);
    }
    // Every byte above 0x7F a mark that makes one character with the letter
    // after it (ä n reads ñ, é n reads ň): still ä is the most frequent.
    const std::string swedish =
        "0 HEAD\r\n1 CHAR ANSEL\r\n0 @I1@ INDI\r\n1 NAME M\xE4nsson /Br\xE4nn/\r\n"
        "2 PLAC Ekl\xE9n\r\n0 TRLR\r\n";
    EXPECT_EQ(GuessReadEncodingOfBytes(swedish), kEncUnknown);
    // Letters of windows-1252 as frequent as each other, each before a
    // letter: no byte of ANSEL's own is among the most frequent.
    const std::string tied =
        "0 HEAD\r\n1 CHAR ANSEL\r\n0 @I1@ INDI\r\n1 NAME M\xE4rta /Eskil\xE5ker/\r\n"
        "2 NOTE Ekl\xE9nska g\xF6rden\r\n0 TRLR\r\n";
    EXPECT_EQ(GuessReadEncodingOfBytes(tied), kEncUnknown);
}

}  // namespace
}  // namespace kvistra
