// The pass over a whole file: rows in, corrected rows, error list, media list
// and count out.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "EngineHelpers.h"

namespace kvistra {
namespace {

using namespace test;  // RunPass, PassResult, Utf8 ...
using Rows = std::vector<std::u16string>;

std::vector<std::string> U8(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(Utf8(r));
    return out;
}

const Rows kHead551 = {u"0 HEAD", u"1 GEDC", u"2 VERS 5.5.1", u"1 CHAR ANSEL"};
const Rows kHead55 = {u"0 HEAD", u"1 GEDC", u"2 VERS 5.5", u"1 CHAR ANSEL"};

Rows With(const Rows& head, const Rows& body) {
    Rows all = head;
    all.insert(all.end(), body.begin(), body.end());
    return all;
}

// The corrected rows after the header's four rows.
std::vector<std::string> Body(const PassResult& r) {
    std::vector<std::string> out = U8(r.corrected);
    out.erase(out.begin(), out.begin() + 4);
    return out;
}

struct LinkCase {
    const char* name;
    Rows head;
    Rows in;
    std::vector<std::string> out;
    std::vector<std::string> errors;  // the whole error list; empty: no entry at all
};

TEST(FilePass, LinkStructures) {
    const LinkCase cases[] = {
        {"form before file (5.5.1)",
         kHead551,
         {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 FORM jpg", u"2 FILE C:\\x.jpg", u"2 TITL Porträtt", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 OBJE", "2 FILE C:\\x.jpg", "3 FORM jpg", "2 TITL Porträtt", "1 NAME B"},
         {"A", "Rad: 11  Felkod:  2 FORM jpg->3 FORM jpg , "}},
        {"the rows below a held FORM row move with it",
         kHead551,
         {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 FORM MA", u"3 MEDI PHOTO", u"2 FILE x.jpg", u"2 TITL Bild",
          u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 OBJE", "2 FILE x.jpg", "3 FORM TIF", "4 MEDI PHOTO", "2 TITL Bild", "1 NAME B"},
         {"A",
          "Rad: 12  Felkod:  FORM MA -> FORM TIFF,  2 FORM TIFF->3 FORM TIFF ,  3 FORM TIFF->3 FORM TIF ,  "
          "3 MEDI PHOTO->4 MEDI PHOTO , "}},
        {"a FORM row after its FILE row goes under it",
         kHead551,
         {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 FILE x.jpg", u"2 FORM jpg", u"3 MEDI PHOTO", u"2 TITL Bild",
          u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 OBJE", "2 FILE x.jpg", "3 FORM jpg", "4 MEDI PHOTO", "2 TITL Bild", "1 NAME B"},
         {"A", "Rad: 12  Felkod:  2 FORM jpg->3 FORM jpg ,  3 MEDI PHOTO->4 MEDI PHOTO , "}},
        {"a level-0 row ends the structure: held row written, never copied",
         kHead551,
         {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 FORM jpg", u"0 @I2@ INDI", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 OBJE", "2 FORM jpg", "0 @I2@ INDI", "1 NAME B"},
         {}},
        {"only the structure's first FILE row releases",
         kHead551,
         {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 FORM jpg", u"2 FILE a.jpg", u"3 FORM jpg", u"2 FILE b.jpg",
          u"0 @I2@ INDI", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 OBJE", "2 FILE a.jpg", "3 FORM jpg", "3 FORM jpg", "2 FILE b.jpg",
          "0 @I2@ INDI", "1 NAME B"},
         // the structure's own FORM row moves; the second FILE row releases nothing
         {"A", "Rad: 13  Felkod:  2 FORM jpg->3 FORM jpg , "}},
        {"a level-1 row ends a structure without FILE; the next OBJE is never held",
         kHead551,
         {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 FORM jpg", u"1 OBJE", u"2 FILE b.jpg", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 OBJE", "2 FORM jpg", "1 OBJE", "2 FILE b.jpg", "1 NAME B"},
         {}},
        {"held at the end of the file",
         kHead551,
         {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 FORM jpg"},
         {"0 @I1@ INDI", "1 NAME A", "1 OBJE", "2 FORM jpg"},
         {}},
        {"TYPE and CONT rows inside a structure",
         kHead551,
         {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 TITL Bild", u"3 CONT Text", u"2 TYPE Foto", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 OBJE", "2 TITL Bild", "2 NOTE Text", "1 NAME B"},
         {"A", "Rad: 11  Felkod:  3 CONT -> 2 NOTE,  \"2 TYPE\" borttagen, "}},
        {"5.5 keeps the format under OBJE",
         kHead55,
         {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 FILE x.jpg", u"3 FORM jpg", u"3 MEDI PHOTO", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 OBJE", "2 FILE x.jpg", "2 FORM jpeg", "1 NAME B"},
         {"A", "Rad: 11  Felkod:  \"3 MEDI PHOTO\" borttagen, "}},
    };
    for (const auto& c : cases) {
        const PassResult r = RunPass(With(c.head, c.in));
        EXPECT_EQ(Body(r), c.out) << c.name;
        EXPECT_EQ(U8(r.errors), c.errors) << c.name;
    }
}

// Only the submitter record's own row becomes two rows, and a level-0 row
// ends a media link first. A note in a link that names the record, held or
// moved with a FORM row, moves as the one row it is, its text kept: no output
// line and no error text holds a break.
TEST(FilePass, NoteNamingTheSubmitterMovesAsOneRow) {
    const Rows bodies[] = {
        {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 FORM jpg", u"3 NOTE @S1@ SUBM", u"2 FILE x.jpg", u"1 NAME B"},
        {u"0 @I1@ INDI", u"1 NAME A", u"1 OBJE", u"2 FILE x.jpg", u"2 FORM jpg", u"3 NOTE @S1@ SUBM", u"1 NAME B"},
    };
    for (const Rows& body : bodies) {
        const PassResult r = RunPass(With(kHead551, body));
        for (const auto& l : r.corrected) EXPECT_EQ(l.find_first_of(u"\r\n"), std::u16string::npos) << Utf8(l);
        for (const auto& l : r.errors) EXPECT_EQ(l.find_first_of(u"\r\n"), std::u16string::npos) << Utf8(l);
        const std::vector<std::string> body8 = Body(r);
        EXPECT_EQ(std::find(body8.begin(), body8.end(), "2 SUBM @S0@"), body8.end());
        EXPECT_NE(std::find(body8.begin(), body8.end(), "4 NOTE @S1@ SUBM"), body8.end());
    }
}

TEST(FilePass, ErrorListNamesThePersonAndTheNextNameRow) {
    const PassResult r = RunPass(With(kHead551, {
                                                    u"0 @I1@ INDI",         // 5
                                                    u"1 NAME Karl /Berg/",  // 6
                                                    u"1 BURI",              // 7
                                                    u"",                    // 8: counts as a row
                                                    u"0 @I2@ INDI",         // 9
                                                    u"1 NAME Per /Ek/",     // 10
                                                    u"1 SEX M",             // 11: no change, no entry
                                                    u"0 @I3@ INDI",         // 12
                                                    u"1 NAME Eva /Ås/",     // 13
                                                    u"1 MARR",              // 14
                                                    u"0 TRLR",              // 15
                                                }));
    const std::vector<std::string> expected = {
        "Karl /Berg/",
        "Rad: 10  Felkod:  1 BURI -> 1 BURI Y,  1 BURI Y -> 1 BURI, ",
        // the last person's texts are written at the end, with the last row number
        "Eva /Ås/",
        "Rad: 15  Felkod:  1 MARR -> 1 MARR Y, ",
    };
    EXPECT_EQ(U8(r.errors), expected);
    EXPECT_EQ(Utf8(r.corrected.back()), "0 TRLR");
    EXPECT_EQ(r.corrected.size(), 14u);  // the empty line adds nothing
}

TEST(FilePass, ChangesBeforeTheFirstNameGoUnderAnEmptyName) {
    const PassResult r = RunPass({u"0 HEAD", u"1 SOUR HOLGER", u"0 @I1@ INDI", u"1 NAME Anna /Berg/"});
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(Utf8(r.errors[0]), "");
    EXPECT_EQ(Utf8(r.errors[1]), "Rad: 4  Felkod:  HOLGER 8.0->HOLGER_8.0_CORRECTION_kvistra, ");
    EXPECT_EQ(r.count, 2);  // the source row, and the closed entry
}

TEST(FilePass, SubmitterRecordBecomesTwoRows) {
    const PassResult r = RunPass({u"0 HEAD", u"1 CHAR ANSEL", u"0 @S1@ SUBM", u"1 NAME Holger", u"0 TRLR"}, u"ANSI");
    const std::vector<std::string> expected = {"0 HEAD",      "1 CHAR ANSI",   "1 SUBM @S0@",
                                               "0 @S0@ SUBM", "1 NAME Holger", "0 TRLR"};
    EXPECT_EQ(U8(r.corrected), expected);
}

TEST(FilePass, MediaListNamesTheOwner) {
    const PassResult r = RunPass(With(kHead551, {u"0 @M1@ OBJE", u"1 FILE bild0.jpg", u"0 @I1@ INDI",
                                                 u"1 NAME Karl /Berg/", u"1 OBJE", u"2 FILE C:\\Bilder\\karl.jpg"}));
    const std::vector<std::string> expected = {"bild0.jpg", "Karl /Berg/;C:\\Bilder\\karl.jpg"};
    EXPECT_EQ(U8(r.media), expected);
}

// The media list takes the FILE rows of media links and records, at any
// level; the header's own "1 FILE" row names the exported file, and FILE
// rows elsewhere are no media file.
TEST(FilePass, MediaListTakesFileRowsOfMediaOnly) {
    const PassResult r = RunPass({u"0 HEAD",
                                  u"1 SOUR HOLGER",
                                  u"1 FILE Släkten Åkesson.ged",
                                  u"1 GEDC",
                                  u"2 VERS 5.5.1",
                                  u"1 CHAR UTF-8",
                                  u"0 @I1@ INDI",
                                  u"1 NAME Karl /Berg/",
                                  u"1 OBJE",
                                  u"2 FILE karl.jpg",
                                  u"3 FORM jpg",
                                  u"1 FILE inte.jpg",
                                  u"1 SOUR @S1@",
                                  u"2 OBJE",
                                  u"3 FILE källa.jpg",
                                  u"4 FILE inte2.jpg",
                                  u"0 @M1@ OBJE",
                                  u"1 FILE bild.jpg",
                                  u"1 NOTE x",
                                  u"2 FILE inte3.jpg",
                                  u"0 TRLR"});
    const std::vector<std::string> expected = {"Karl /Berg/;karl.jpg", "Karl /Berg/;källa.jpg", "Karl /Berg/;bild.jpg"};
    EXPECT_EQ(U8(r.media), expected);
    // the rows themselves stay
    EXPECT_NE(std::find(r.corrected.begin(), r.corrected.end(), u"1 FILE Släkten Åkesson.ged"), r.corrected.end());
}

TEST(FilePass, ProgressOncePerHundredRows) {
    struct {
        int rows, max, steps;
    } cases[] = {{0, 0, 0}, {49, 0, 0}, {199, 2, 1}, {250, 2, 2}, {350, 4, 3}, {1000, 10, 10}};
    for (const auto& c : cases) {
        const PassResult r = RunPass(Rows(static_cast<std::size_t>(c.rows), u"1 SEX M"));
        EXPECT_EQ(r.progress.max, c.max) << c.rows;
        EXPECT_EQ(r.progress.steps, c.steps) << c.rows;
        EXPECT_TRUE(r.progress.enabled);
    }
}

TEST(FilePass, EmptyFile) {
    const PassResult r = RunPass({});
    EXPECT_TRUE(r.corrected.empty());
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.count, 0);
}

// The pass tells its progress that it has begun to correct (the window
// shows that on its correct lamp), once, and hides the panes it fills.
TEST(FilePass, ReportsItsStepOnceAndHidesItsPanes) {
    TGedCom_Converts engine(u"kvistra", "sv_SE");
    MemoryLineList raw{u"0 HEAD", u"1 CHAR UTF-8", u"0 TRLR"}, corrected, errors, media;
    NullProgress progress;
    engine.Convert_Gedcomfile(raw, corrected, errors, media, progress, u"UTF-8");
    EXPECT_EQ(progress.started, std::vector<PassStep>{PassStep::Correcting});
    EXPECT_TRUE(corrected.hidden);
    EXPECT_TRUE(errors.hidden);
}

TEST(LineList, AddSplitsAtCrLf) {
    MemoryLineList l;
    l.Add(u"1 SUBM @S0@\r\n0 @S0@ SUBM");
    l.Add(u"a");
    EXPECT_EQ(U8(l.Lines()), (std::vector<std::string>{"1 SUBM @S0@", "0 @S0@ SUBM", "a"}));
    EXPECT_EQ(Utf8(l.Joined()), "1 SUBM @S0@\r\n0 @S0@ SUBM\r\na\r\n");
}

// A file of exporter-style rows against hand-checked expected files.
TEST(FilePass, ExporterFileGivesTheExpectedFiles) {
    const std::string dir = KVISTRA_ENGINE_DATA;
    const PassResult r = RunPass(test::ReadRows(dir + "/exporter.ged"), u"UTF-8");
    EXPECT_EQ(U8(r.corrected), U8(test::ReadRows(dir + "/exporter.corrected.ged")));
    EXPECT_EQ(U8(r.errors), U8(test::ReadRows(dir + "/exporter.errors.txt")));
    EXPECT_EQ(U8(r.media), U8(test::ReadRows(dir + "/exporter.media.txt")));
    EXPECT_EQ(r.count, 35);
}

// The correction of a corrected file changes nothing the first correction
// settled, in both modes: the second run's rows are the first's, apart from
// the header's source mark, which each run writes anew.
TEST(FilePass, CorrectingTwiceChangesNothingMore) {
    const std::string dir = KVISTRA_ENGINE_DATA;
    const struct {
        std::string path;
        bool latin1;
    } files[] = {{dir + "/exporter.ged", false},
                 {dir + "/../../../examples/holger-export.ged", true},
                 {dir + "/../../validator/data/valid55.ged", false},
                 {dir + "/../../validator/data/valid551.ged", false}};
    const auto withoutMark = [](const Rows& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            if (r.rfind(u"1 SOUR ", 0) != 0) out.push_back(Utf8(r));
        return out;
    };
    // Rows whose first correction changes them, each as it was reported.
    const Rows changed = With(kHead551, {u"0 @I1@ INDI",
                                         u"1 NAME ? /Hägglund/",
                                         u"1 NAME Anna /Berg ?/",
                                         u"1 NAME Per /Löfgren+Dahlgren/",
                                         u"1 BIRT",
                                         u"2 DATE 31 FEB 1750",
                                         u"1 CHR",
                                         u"2 DATE ca1850",
                                         u"1 DEAT",
                                         u"2 DATE 1850?",
                                         u"1 BURI",
                                         u"2 DATE Döpt",
                                         u"1 EVEN",
                                         u"2 TYPE Flyttning",
                                         u"1 OBJE",
                                         u"2 FORM TIFF",
                                         u"3 MEDI PHOTO",
                                         u"2 FILE a.tif",
                                         u"2 TITL Karta",
                                         u"3 CONT Hjo",
                                         u"2 TYPE Foto",
                                         u"0 TRLR"});
    std::vector<std::pair<std::string, Rows>> sources = {{"changed rows", changed}};
    for (const auto& f : files) sources.emplace_back(f.path, test::ReadRows(f.path, f.latin1));
    for (const auto& [name, source] : sources) {
        ASSERT_GT(source.size(), 10u) << name;
        for (const bool strict : {false, true}) {
            const PassResult once = RunPass(source, u"UTF-8", "sv_SE", false, strict);
            const PassResult twice = RunPass(once.corrected, u"UTF-8", "sv_SE", false, strict);
            EXPECT_EQ(withoutMark(twice.corrected), withoutMark(once.corrected)) << name << (strict ? " strict" : "");
        }
    }
}

// A source may work out each row's parts beforehand (on a reading thread):
// the pass then gives exactly what it gives when it splits the rows itself,
// for ordinary rows and for rows that are no GEDCOM line at all.
TEST(FilePass, PartsWorkedOutBeforehandGiveTheSamePass) {
    const std::string dir = KVISTRA_ENGINE_DATA;
    Rows rows = test::ReadRows(dir + "/exporter.ged");
    const Rows odd = {u"", u" ", u"1", u"x", u"99", u"99 CONT x", u"x BIRT", u"@", u"1 @", u"0 @", u"1 @@@", u"\xD800",
                      u"  1 NOTE", u"1  BIRT  ", u"1\tBIRT", u"01 NAME a", u"1 @I1@ NOTE", u"0 @S1@ SUBM", u"1 CHAR",
                      u"1 CHAR ANSI", u"1 OBJE", u"2 FORM jpg", u"3 FORM TIFF", u"2 FILE a.jpg", u"1 BURI",
                      u"2 DATE ca 1850", u"2 TYPE", u"1 EVEN", u"1 TITL", u"1 COMM x", std::u16string(300, u'A'),
                      u"1 " + std::u16string(300, u'B') + u" v",
                      // A row with no level that reads "CONC" at the tag's position.
                      u"2 CONT text ", u" CONC  more", u"2 CONT text ", u"1 CONC x"};
    for (const char16_t* head : {u"2 VERS 5.5", u"2 VERS 5.5.1"}) {
        Rows all = With({u"0 HEAD", u"1 GEDC", head}, rows);
        all.insert(all.end(), odd.begin(), odd.end());
        const PassResult split = RunPass(all, u"UTF-8");
        const PassResult given = RunPass(all, u"UTF-8", "sv_SE", true);
        EXPECT_EQ(U8(given.corrected), U8(split.corrected));
        EXPECT_EQ(U8(given.errors), U8(split.errors));
        EXPECT_EQ(U8(given.media), U8(split.media));
        EXPECT_EQ(given.count, split.count);
    }
}

}  // namespace
}  // namespace kvistra
