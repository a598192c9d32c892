// GEDCOM 7.0 output: each mapping of the 7.0 writer on the smallest rows that
// show it, inside a small file (header, submitter, trailer) written as 7.0,
// with the text it writes into the error list and the rule the change report
// names; beside them the rows each mapping must leave alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ExporterFile.h"
#include "FileRows.h"
#include "Gedcom7Writer.h"
#include "GedcomCheck.h"
#include "Gedcom_Convert.h"
#include "TestText.h"
#include "TextFile.h"

namespace kvistra {
namespace {

using Rows = std::vector<std::u16string>;

using test::Utf8;

std::string Show(const Rows& rows) {
    std::string out;
    for (const auto& r : rows) out += "\n  " + Utf8(r);
    return out;
}

// The rules the change report names for strict mode's and the writer's
// record changes.
class RuleWatcher final : public RowWatcher {
public:
    void Corrected(const RowOutcome&) override {}
    void Named(int, std::u16string_view) override {}
    void Rebuilt(Rule rule, int, std::u16string_view, std::u16string_view, std::u16string_view) override {
        rules.insert(rule);
    }
    std::set<Rule> rules;
};

struct Written {
    Rows rows;
    std::u16string errors;  // the error list's lines joined
    std::set<Rule> rules;
};

// source70: the rows are a 7.0 file (its header names 7.0), written as 7.0 again.
Written Write7(const Rows& rows, bool gedcom7 = true, bool source70 = false) {
    MemoryLineList source, corrected, errors, media;
    for (const auto& r : rows) source.AppendLine(r);
    NullProgress progress;
    TGedCom_Converts engine(u"kvistra", "sv_SE");
    engine.SetStrict(true);
    engine.SetGedcom7(gedcom7);
    engine.SetGedcom7Source(source70);
    RuleWatcher watcher;
    engine.WatchRows(&watcher);
    engine.Convert_Gedcomfile(source, corrected, errors, media, progress, u"UTF-8");
    Written w;
    w.rows = corrected.Lines();
    for (const auto& l : errors.Lines()) w.errors += l + u"\n";
    w.rules = std::move(watcher.rules);
    return w;
}

// A 5.5.1 file around the rows: header, submitter, the rows, trailer.
Rows Framed(const Rows& body, const Rows& header = {}) {
    Rows rows = {u"0 HEAD", u"1 SOUR TEST", u"1 GEDC", u"2 VERS 5.5.1", u"2 FORM LINEAGE-LINKED", u"1 CHAR UTF-8"};
    rows.insert(rows.end(), header.begin(), header.end());
    for (const std::u16string_view r : {u"1 SUBM @U1@", u"0 @U1@ SUBM", u"1 NAME Test"}) rows.emplace_back(r);
    rows.insert(rows.end(), body.begin(), body.end());
    rows.emplace_back(u"0 TRLR");
    return rows;
}

// The frame as 7.0 writes it, with the rows' output between its submitter
// and its trailer.
Rows Expected(const Rows& body) {
    Rows rows = {u"0 HEAD", u"1 SOUR TEST", u"1 GEDC", u"2 VERS 7.0", u"1 SUBM @U1@", u"0 @U1@ SUBM", u"1 NAME Test"};
    rows.insert(rows.end(), body.begin(), body.end());
    rows.emplace_back(u"0 TRLR");
    return rows;
}

// What the 7.0 checker finds in the rows ("" for nothing), one problem a line.
std::string Findings(const Rows& rows) {
    MemoryLineList list;
    for (const auto& r : rows) list.AppendLine(r);
    std::string out;
    for (const Problem& p : CheckGedcom(list)) out += "\n  " + Utf8(FormatProblem(p));
    return out;
}

struct Case {
    const char* name;
    Rows before;                         // rows after the frame's submitter
    Rows after;                          // what the writer makes of them
    std::u16string_view errorText = {};  // a text of the error list ("": none asked for)
    Rule rule = Rule::Count;             // the rule the change report names (Count: no 7.0 rule)
};

class Gedcom7Rows : public ::testing::TestWithParam<Case> {};

TEST_P(Gedcom7Rows, Mapping) {
    const Case& c = GetParam();
    const Written w = Write7(Framed(c.before));
    EXPECT_EQ(Show(w.rows), Show(Expected(c.after))) << c.name;
    // The frame is a whole valid file: what the checker finds is the case's.
    EXPECT_EQ(Findings(w.rows), "") << c.name << Show(w.rows);
    if (!c.errorText.empty()) {
        EXPECT_NE(w.errors.find(c.errorText), std::u16string::npos) << c.name << ": " << Utf8(w.errors);
    }
    // The frame's own changes are the header's; any other 7.0 rule is the case's.
    std::set<Rule> seven;
    for (const Rule r : w.rules)
        if (RuleId(r).starts_with("gedcom7-") && r != Rule::Gedcom7Header) seven.insert(r);
    if (c.rule == Rule::Count) {
        EXPECT_TRUE(seven.empty()) << c.name << ": " << RuleId(*seven.begin());
    } else {
        EXPECT_TRUE(seven.contains(c.rule)) << c.name << ": no " << RuleId(c.rule);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writer, Gedcom7Rows,
    ::testing::Values(
        // CONC joined into the text it goes on, CONT kept
        Case{"conc",
             {u"0 @N1@ NOTE Lång text som", u"1 CONC  fortsätter", u"1 CONT ny rad"},
             {u"0 @N1@ SNOTE Lång text som fortsätter", u"1 CONT ny rad"},
             u"\"1 CONC\" sammanfogad",
             Rule::Gedcom7Conc},
        Case{"conc after cont",
             {u"0 @I1@ INDI", u"1 NOTE a", u"2 CONT b", u"2 CONC c"},
             {u"0 @I1@ INDI", u"1 NOTE a", u"2 CONT bc"},
             u"\"2 CONC\" sammanfogad",
             Rule::Gedcom7Conc},
        // only a leading "@" doubled
        Case{"leading at",
             {u"0 @I1@ INDI", u"1 NOTE @@a@@b"},
             {u"0 @I1@ INDI", u"1 NOTE @@a@b"},
             u"1 NOTE @@a@@b -> 1 NOTE @@a@b",
             Rule::Gedcom7AtSign},
        Case{"inner at", {u"0 @I1@ INDI", u"1 NOTE a@@b"}, {u"0 @I1@ INDI", u"1 NOTE a@b"}, u"", Rule::Gedcom7AtSign},
        Case{"plain at", {u"0 @I1@ INDI", u"1 NOTE a@b.se"}, {u"0 @I1@ INDI", u"1 NOTE a@b.se"}},
        // dates
        Case{"phrase",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE (okänt)"},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE", u"3 PHRASE okänt"},
             u"2 DATE (okänt) -> 2 DATE + 3 PHRASE okänt",
             Rule::Gedcom7Date},
        Case{"int",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE INT 1850 (döpt 1850)"},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE 1850", u"3 PHRASE döpt 1850"},
             u"",
             Rule::Gedcom7Date},
        Case{"julian",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE @#DJULIAN@ 1 JAN 1700"},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE JULIAN 1 JAN 1700"},
             u"",
             Rule::Gedcom7Date},
        Case{"calendar in a period",
             {u"0 @I1@ INDI", u"1 RESI", u"2 DATE FROM @#DJULIAN@ 1700 TO 1710"},
             {u"0 @I1@ INDI", u"1 RESI", u"2 DATE FROM JULIAN 1700 TO 1710"},
             u"",
             Rule::Gedcom7Date},
        Case{"hebrew",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE @#DHEBREW@ 2 TVT 5758"},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE HEBREW 2 TVT 5758"},
             u"",
             Rule::Gedcom7Date},
        Case{"french",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE @#DFRENCH R@ 11 NIVO 0006"},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE FRENCH_R 11 NIVO 0006"},
             u"",
             Rule::Gedcom7Date},
        Case{"bce",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE 560 B.C."},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE 560 BCE"},
             u"",
             Rule::Gedcom7Date},
        Case{"dual year",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE 30 JAN 1699/00"},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE 30 JAN 1700", u"3 PHRASE 30 JAN 1699/00"},
             u"",
             Rule::Gedcom7Date},
        Case{"dual year in a decade",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE ABT 1708/09"},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE ABT 1709", u"3 PHRASE ABT 1708/09"},
             u"",
             Rule::Gedcom7Date},
        Case{"plain dates",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE BET 1850 AND 1860", u"1 DEAT Y", u"2 DATE ABT 1900"},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 DATE BET 1850 AND 1860", u"1 DEAT Y", u"2 DATE ABT 1900"}},
        // ages
        Case{"age bound",
             {u"0 @I1@ INDI", u"1 DEAT Y", u"2 AGE <10y 5m"},
             {u"0 @I1@ INDI", u"1 DEAT Y", u"2 AGE < 10y 5m"},
             u"2 AGE <10y 5m -> 2 AGE < 10y 5m",
             Rule::Gedcom7Age},
        Case{"age word",
             {u"0 @I1@ INDI", u"1 DEAT Y", u"2 AGE STILLBORN"},
             {u"0 @I1@ INDI", u"1 DEAT Y", u"2 AGE 0y", u"3 PHRASE STILLBORN"},
             u"",
             Rule::Gedcom7Age},
        Case{"age text",
             {u"0 @I1@ INDI", u"1 DEAT Y", u"2 AGE ca 40 år"},
             {u"0 @I1@ INDI", u"1 DEAT Y", u"2 AGE", u"3 PHRASE ca 40 år"},
             u"",
             Rule::Gedcom7Age},
        Case{"age as 7.0 writes it",
             {u"0 @I1@ INDI", u"1 DEAT Y", u"2 AGE > 8y"},
             {u"0 @I1@ INDI", u"1 DEAT Y", u"2 AGE > 8y"}},
        // notes
        Case{"note link",
             {u"0 @I1@ INDI", u"1 NOTE @N1@", u"0 @N1@ NOTE Text"},
             {u"0 @I1@ INDI", u"1 SNOTE @N1@", u"0 @N1@ SNOTE Text"},
             u"1 NOTE @N1@ -> 1 SNOTE @N1@",
             Rule::Gedcom7Note},
        Case{"note text", {u"0 @I1@ INDI", u"1 NOTE Se @N1@"}, {u"0 @I1@ INDI", u"1 NOTE Se @N1@"}},
        // identifiers
        Case{"afn",
             {u"0 @I1@ INDI", u"1 AFN 123456789"},
             {u"0 @I1@ INDI", u"1 EXID 123456789", u"2 TYPE https://gedcom.io/terms/v7/AFN"},
             u"",
             Rule::Gedcom7Exid},
        Case{"rfn",
             {u"0 @I1@ INDI", u"1 RFN Resource:5431"},
             {u"0 @I1@ INDI", u"1 EXID 5431", u"2 TYPE https://gedcom.io/terms/v7/RFN#Resource"},
             u"",
             Rule::Gedcom7Exid},
        Case{"rin",
             {u"0 @I1@ INDI", u"1 RIN 9876"},
             {u"0 @I1@ INDI", u"1 EXID 9876", u"2 TYPE https://gedcom.io/terms/v7/RIN#TEST"},
             u"",
             Rule::Gedcom7Exid},
        // enumerations
        Case{"pedi",
             {u"0 @I1@ INDI", u"1 FAMC @F1@", u"2 PEDI birth", u"0 @F1@ FAM", u"1 CHIL @I1@"},
             {u"0 @I1@ INDI", u"1 FAMC @F1@", u"2 PEDI BIRTH", u"0 @F1@ FAM", u"1 CHIL @I1@"},
             u"2 PEDI birth -> 2 PEDI BIRTH",
             Rule::Gedcom7Enum},
        Case{"name type",
             {u"0 @I1@ INDI", u"1 NAME Karl /Ek/", u"2 TYPE aka"},
             {u"0 @I1@ INDI", u"1 NAME Karl /Ek/", u"2 TYPE AKA"},
             u"",
             Rule::Gedcom7Enum},
        Case{"event type", {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE aka"}, {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE aka"}},
        Case{"resn", {u"0 @I1@ INDI", u"1 RESN locked"}, {u"0 @I1@ INDI", u"1 RESN LOCKED"}, u"", Rule::Gedcom7Enum},
        Case{"rela",
             {u"0 @I1@ INDI", u"1 ASSO @I2@", u"2 RELA Gudfar", u"0 @I2@ INDI", u"1 NAME Per /Ek/"},
             {u"0 @I1@ INDI", u"1 ASSO @I2@", u"2 ROLE GODP", u"3 PHRASE Gudfar", u"0 @I2@ INDI", u"1 NAME Per /Ek/"},
             u"2 RELA Gudfar -> 2 ROLE GODP + 3 PHRASE Gudfar",
             Rule::Gedcom7Enum},
        Case{"rela unknown",
             {u"0 @I1@ INDI", u"1 ASSO @I2@", u"2 RELA Kusin", u"0 @I2@ INDI", u"1 NAME Per /Ek/"},
             {u"0 @I1@ INDI", u"1 ASSO @I2@", u"2 ROLE OTHER", u"3 PHRASE Kusin", u"0 @I2@ INDI", u"1 NAME Per /Ek/"},
             u"",
             Rule::Gedcom7Enum},
        // media links become multimedia records
        Case{"media link",
             {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE C:\\Bilder\\Åsa.jpg", u"3 FORM jpg", u"4 MEDI photo",
              u"2 TITL Åsa på gården"},
             {u"0 @I1@ INDI", u"1 OBJE @K7M1@", u"0 @K7M1@ OBJE", u"1 FILE file:///C:/Bilder/%C3%85sa.jpg",
              u"2 FORM image/jpeg", u"3 MEDI PHOTO", u"2 TITL Åsa på gården"},
             u"1 FILE C:\\Bilder\\Åsa.jpg -> 1 FILE file:///C:/Bilder/%C3%85sa.jpg",
             Rule::Gedcom7Media},
        Case{"relative path, unknown format",
             {u"0 @I1@ INDI", u"1 OBJE", u"2 FILE Bilder\\a b.xyz", u"3 FORM xyz"},
             {u"0 @I1@ INDI", u"1 OBJE @K7M1@", u"0 @K7M1@ OBJE", u"1 FILE Bilder/a%20b.xyz",
              u"2 FORM application/octet-stream", u"1 NOTE Medieformat: xyz"},
             u"2 FORM xyz -> 2 FORM application/octet-stream + 1 NOTE",
             Rule::Gedcom7Media},
        Case{"format beside no file, rows below it",
             {u"0 @O1@ OBJE", u"1 FILE a.png", u"2 FORM png", u"1 FORM tiff", u"2 MEDI photo", u"2 CONT Skannad 1998"},
             {u"0 @O1@ OBJE", u"1 FILE a.png", u"2 FORM image/png", u"1 NOTE Medieformat: tiff", u"2 CONT MEDI PHOTO",
              u"2 CONT Skannad 1998"},
             u"1 FORM tiff + 2 MEDI PHOTO + 2 CONT Skannad 1998 -> 1 NOTE Medieformat: tiff + 2 CONT MEDI PHOTO + 2 "
             u"CONT Skannad 1998",
             Rule::Gedcom7Media},
        Case{"url and media type kept",
             {u"0 @O1@ OBJE", u"1 FILE https://example.org/a.png", u"2 FORM image/png"},
             {u"0 @O1@ OBJE", u"1 FILE https://example.org/a.png", u"2 FORM image/png"}},
        Case{"media record",
             {u"0 @O1@ OBJE", u"1 FILE x.png", u"2 FORM png", u"3 TYPE photo", u"2 TITL T"},
             {u"0 @O1@ OBJE", u"1 FILE x.png", u"2 FORM image/png", u"3 MEDI PHOTO", u"2 TITL T"},
             u"3 TYPE photo -> 3 MEDI photo",
             Rule::Gedcom7Media},
        Case{"path in a note",
             {u"0 @I1@ INDI", u"1 NOTE C:\\Bilder\\x.jpg"},
             {u"0 @I1@ INDI", u"1 NOTE C:\\Bilder\\x.jpg"}},
        // a source citation by text
        Case{"source text",
             {u"0 @I1@ INDI", u"1 SOUR Husförhör Hjo", u"2 CONT 1850-1855", u"2 TEXT Karl bonde", u"2 QUAY 2"},
             {u"0 @I1@ INDI", u"1 SOUR @K7S1@", u"2 QUAY 2", u"0 @K7S1@ SOUR", u"1 TITL Husförhör Hjo",
              u"2 CONT 1850-1855", u"1 TEXT Karl bonde"},
             u"\"1 SOUR\" med text -> \"1 SOUR @K7S1@\"",
             Rule::Gedcom7Source},
        // rows with neither value nor rows below: an event says it happened, anything else goes
        Case{"event without value",
             {u"0 @I1@ INDI", u"1 BURI", u"1 DEAT", u"2 PLAC Hjo"},
             {u"0 @I1@ INDI", u"1 BURI Y", u"1 DEAT", u"2 PLAC Hjo"},
             u"1 BURI -> 1 BURI Y",
             Rule::Gedcom7EventY},
        Case{"family event without value",
             {u"0 @F1@ FAM", u"1 ENGA", u"1 MARR Y"},
             {u"0 @F1@ FAM", u"1 ENGA Y", u"1 MARR Y"},
             u"1 ENGA -> 1 ENGA Y",
             Rule::Gedcom7EventY},
        Case{"empty rows",
             {u"0 @I1@ INDI", u"1 NAME Karl /Ek/", u"1 RESI", u"2 ADDR", u"1 OCCU Bonde", u"2 PHON"},
             {u"0 @I1@ INDI", u"1 NAME Karl /Ek/", u"1 OCCU Bonde"},
             u"\"2 ADDR\" utan värde och underordnade rader borttagen",
             Rule::Gedcom7Empty},
        Case{"rows below kept",
             {u"0 @I1@ INDI", u"1 NAME Karl /Ek/", u"1 RESI", u"2 ADDR", u"3 CITY Hjo"},
             {u"0 @I1@ INDI", u"1 NAME Karl /Ek/", u"1 RESI", u"2 ADDR", u"3 CITY Hjo"}},
        // romanized and phonetic forms as translations
        Case{"romanized name",
             {u"0 @I1@ INDI", u"1 NAME /橘/ 逸勢", u"2 ROMN /Tachibana/ no Hayanari", u"3 TYPE romaji",
              u"2 FONE /たちばな/ の はやなり", u"3 TYPE kana"},
             {u"0 @I1@ INDI", u"1 NAME /橘/ 逸勢", u"2 TRAN /Tachibana/ no Hayanari", u"3 LANG ja-Latn",
              u"2 TRAN /たちばな/ の はやなり", u"3 LANG ja-hrkt"},
             u"2 ROMN /Tachibana/ no Hayanari + 3 TYPE romaji -> 2 TRAN /Tachibana/ no Hayanari + 3 LANG ja-Latn",
             Rule::Gedcom7Tran},
        Case{"phonetic place of a type not known",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 PLAC Göteborg", u"3 FONE Jööteborj", u"4 TYPE uttal"},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 PLAC Göteborg", u"3 TRAN Jööteborj", u"4 LANG und",
              u"3 NOTE FONE TYPE uttal"},
             u"-> 3 TRAN Jööteborj + 4 LANG und + NOTE",
             Rule::Gedcom7Tran},
        Case{"romanized place without a type",
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 PLAC Москва", u"3 ROMN Moskva"},
             {u"0 @I1@ INDI", u"1 BIRT Y", u"2 PLAC Москва", u"3 TRAN Moskva", u"4 LANG und-Latn"},
             u"",
             Rule::Gedcom7Tran},
        // a name written as an alias, an association without a relation, an event without a type
        Case{"alias name",
             {u"0 @I1@ INDI", u"1 NAME Karl /Ek/", u"1 ALIA Kalle"},
             {u"0 @I1@ INDI", u"1 NAME Karl /Ek/", u"1 NAME Kalle", u"2 TYPE AKA"},
             u"1 ALIA Kalle -> 1 NAME Kalle + 2 TYPE AKA",
             Rule::Gedcom7Alias},
        Case{"alias pointer",
             {u"0 @I1@ INDI", u"1 ALIA @I2@", u"0 @I2@ INDI", u"1 NAME Per /Ek/"},
             {u"0 @I1@ INDI", u"1 ALIA @I2@", u"0 @I2@ INDI", u"1 NAME Per /Ek/"}},
        Case{"association without relation",
             {u"0 @I1@ INDI", u"1 ASSO @I2@", u"2 TYPE INDI", u"0 @I2@ INDI", u"1 NAME Per /Ek/"},
             {u"0 @I1@ INDI", u"1 ASSO @I2@", u"2 ROLE OTHER", u"0 @I2@ INDI", u"1 NAME Per /Ek/"},
             u"1 ASSO @I2@ fick \"2 ROLE OTHER\" (ingen relation angiven)",
             Rule::Gedcom7Role},
        Case{"event without type",
             {u"0 @I1@ INDI", u"1 EVEN", u"2 DATE 1850", u"0 @F1@ FAM", u"1 EVEN", u"2 TYPE Lysning"},
             {u"0 @I1@ INDI", u"1 EVEN", u"2 TYPE Händelse", u"2 DATE 1850", u"0 @F1@ FAM", u"1 EVEN",
              u"2 TYPE Lysning"},
             u"1 EVEN fick \"2 TYPE Händelse\"",
             Rule::Gedcom7EvenType},
        // Ids that 7.0's form would make one stay two: the same id always
        // one form, a taken form the next free one (either id may come first).
        Case{"ids differing by case",
             {u"0 @i1@ INDI", u"1 FAMS @F1@", u"0 @I1@ INDI", u"1 FAMS @F1@", u"0 @F1@ FAM", u"1 HUSB @I1@",
              u"1 WIFE @i1@"},
             {u"0 @I1@ INDI", u"1 FAMS @F1@", u"0 @I1_2@ INDI", u"1 FAMS @F1@", u"0 @F1@ FAM", u"1 HUSB @I1_2@",
              u"1 WIFE @I1@"},
             u"0 @I1@ INDI -> 0 @I1_2@ INDI",
             Rule::Gedcom7Xref},
        Case{
            "ids differing by case, the form first",
            {u"0 @F1@ FAM", u"1 HUSB @I1@", u"1 WIFE @i1@", u"1 CHIL @i-1@", u"0 @I1@ INDI", u"1 FAMS @F1@",
             u"0 @i1@ INDI", u"1 FAMS @F1@", u"0 @i-1@ INDI", u"1 FAMC @F1@", u"0 @I_1@ INDI", u"1 NAME Lars /Ek/"},
            {u"0 @F1@ FAM", u"1 HUSB @I1@", u"1 WIFE @I1_2@", u"1 CHIL @I_1@", u"0 @I1@ INDI", u"1 FAMS @F1@",
             u"0 @I1_2@ INDI", u"1 FAMS @F1@", u"0 @I_1@ INDI", u"1 FAMC @F1@", u"0 @I_1_2@ INDI", u"1 NAME Lars /Ek/"},
            u"1 WIFE @i1@ -> 1 WIFE @I1_2@",
            Rule::Gedcom7Xref},
        // an id on a row that is no record
        Case{"id below a record",
             {u"0 @N1@ NOTE Första raden", u"1 @N1@ CONT andra raden"},
             {u"0 @N1@ SNOTE Första raden", u"1 CONT andra raden"},
             u"1 @N1@ CONT andra raden -> 1 CONT andra raden (bara en post har id)",
             Rule::Gedcom7Xref},
        Case{"empty conc",
             {u"0 @N1@ NOTE", u"1 CONC", u"1 CONT andra raden"},
             {u"0 @N1@ SNOTE", u"1 CONT andra raden"},
             u"",
             Rule::Gedcom7Conc},
        // sources and text below SEX
        Case{"source of the sex",
             {u"0 @I1@ INDI", u"1 SEX F", u"2 SOUR @S1@", u"3 PAGE s. 12", u"1 BIRT Y", u"0 @S1@ SOUR",
              u"1 TITL Husförhör"},
             {u"0 @I1@ INDI", u"1 SEX F", u"1 SOUR @S1@", u"2 PAGE s. 12", u"2 NOTE Gäller SEX F", u"1 BIRT Y",
              u"0 @S1@ SOUR", u"1 TITL Husförhör"},
             u"\"1 SEX F\" + \"2 SOUR @S1@\" -> \"1 SOUR @S1@\" + \"2 NOTE Gäller SEX F\"",
             Rule::Gedcom7SexSource},
        Case{"text below the sex",
             {u"0 @I1@ INDI", u"1 SEX M", u"2 CONT enligt husförhör"},
             {u"0 @I1@ INDI", u"1 SEX M", u"1 NOTE SEX M", u"2 CONT enligt husförhör"},
             u"CONT under \"SEX M\" -> \"1 NOTE SEX M\" med dem",
             Rule::Gedcom7SexSource},
        // a 5.5 media record's format beside its file, a source text that goes on in CONC
        Case{"format beside the file",
             {u"0 @O1@ OBJE", u"1 FORM jpg", u"1 FILE x.jpg"},
             {u"0 @O1@ OBJE", u"1 FILE x.jpg", u"2 FORM image/jpeg"},
             u"1 FORM jpg -> 2 FORM jpg under FILE",
             Rule::Gedcom7Media},
        Case{"source text in conc",
             {u"0 @I1@ INDI", u"1 SOUR Husförhör", u"2 CONC  Hjo 1850"},
             {u"0 @I1@ INDI", u"1 SOUR @K7S1@", u"0 @K7S1@ SOUR", u"1 TITL Husförhör Hjo 1850"},
             u"",
             Rule::Gedcom7Source},
        // a submitter's name has no parts in 7.0
        Case{"submitter name parts",
             {u"0 @U2@ SUBM", u"1 NAME Matt /Harrah/", u"2 GIVN Matt", u"2 SURN Harrah", u"2 NICK Matte"},
             {u"0 @U2@ SUBM", u"1 NAME Matt /Harrah/", u"1 NOTE NICK Matte"},
             u"\"2 GIVN Matt\" borttagen (namnet har texten)",
             Rule::Gedcom7NamePieces},
        Case{"person name parts kept",
             {u"0 @I1@ INDI", u"1 NAME Matt /Harrah/", u"2 GIVN Matt", u"2 SURN Harrah"},
             {u"0 @I1@ INDI", u"1 NAME Matt /Harrah/", u"2 GIVN Matt", u"2 SURN Harrah"}},
        // the submission record
        Case{"subn",
             {u"0 @SN1@ SUBN", u"1 FAMF Familjefil"},
             {u"0 @SN1@ SNOTE SUBN", u"1 CONT FAMF Familjefil"},
             u"0 SUBN -> 0 SNOTE",
             Rule::Gedcom7Subn}));

// The header: GEDC names 7.0 alone, CHAR goes, a row 7.0 has no place for
// goes into the header's NOTE, the language name becomes its tag, and every
// extension tag the file keeps (not Holger's own) is declared.
TEST(Gedcom7Header, RowsAndSchema) {
    const Written w = Write7(Framed({u"0 @I1@ INDI", u"1 _UID 1234", u"1 _HDC 5", u"1 _ZZ x"},
                                    {u"1 FILE Släkten.ged", u"1 LANG Swedish", u"1 NOTE Export"}));
    const Rows expected = {u"0 HEAD",
                           u"1 SOUR TEST",
                           u"1 GEDC",
                           u"2 VERS 7.0",
                           u"1 SCHMA",
                           u"2 TAG _UID https://kvistra.invalid/okand-tagg/_UID",
                           u"2 TAG _ZZ https://kvistra.invalid/okand-tagg/_ZZ",
                           u"1 LANG sv",
                           u"1 NOTE Export",
                           u"2 CONT FILE Släkten.ged",
                           u"1 SUBM @U1@",
                           u"0 @U1@ SUBM",
                           u"1 NAME Test",
                           u"0 @I1@ INDI",
                           u"1 _UID 1234",
                           u"1 _ZZ x",
                           u"0 TRLR"};
    EXPECT_EQ(Show(w.rows), Show(expected));
    for (const std::u16string_view text :
         {u"\"1 GEDC\" -> \"2 VERS 7.0\" utan FORM", u"\"1 CHAR UTF-8\" borttagen: 7.0 är alltid UTF-8",
          u"\"1 FILE Släkten.ged\" -> huvudets NOTE", u"1 LANG Swedish -> 1 LANG sv",
          u"\"1 SCHMA\" tillagd med TAG för _UID, _ZZ"})
        EXPECT_NE(w.errors.find(text), std::u16string::npos) << Utf8(text) << "\n" << Utf8(w.errors);
    for (const Rule r : {Rule::Gedcom7Header, Rule::Gedcom7Schema, Rule::Gedcom7Lang})
        EXPECT_TRUE(w.rules.contains(r)) << RuleId(r);
}

// A 7.0 file read again keeps its SCHMA and the URIs it gives; a tag it
// does not declare is added.
TEST(Gedcom7Header, SchemaOfTheFileKept) {
    const Written w = Write7(
        Framed({u"0 @I1@ INDI", u"1 _UID 1234", u"1 _ZZ x"}, {u"1 SCHMA", u"2 TAG _UID https://example.org/uid"}));
    const Rows head(w.rows.begin(), w.rows.begin() + 7);
    EXPECT_EQ(Show(head),
              Show(Rows{u"0 HEAD", u"1 SOUR TEST", u"1 GEDC", u"2 VERS 7.0", u"1 SCHMA",
                        u"2 TAG _UID https://example.org/uid", u"2 TAG _ZZ https://kvistra.invalid/okand-tagg/_ZZ"}));
    EXPECT_NE(w.errors.find(u"\"1 SCHMA\" fick TAG för _ZZ,"), std::u16string::npos) << Utf8(w.errors);
}

// Tags and ids in 7.0's forms: another program's tag without "_" or in
// small letters as an extension tag (declared in SCHMA), ids of records and
// pointers to them in capitals, digits and "_"; the file is then clean for
// the 7.0 checker.
TEST(Gedcom7Forms, TagsAndIds) {
    const Written w = Write7(Framed({u"0 @i1@ INDI", u"1 NAME Karl /Ek/", u"1 WAND Stockholm", u"1 _tagg x",
                                     u"1 FAMS @f-1@", u"0 @f-1@ FAM", u"1 HUSB @i1@"}));
    const Rows expected = {u"0 HEAD",
                           u"1 SOUR TEST",
                           u"1 GEDC",
                           u"2 VERS 7.0",
                           u"1 SCHMA",
                           u"2 TAG _TAGG https://kvistra.invalid/okand-tagg/_TAGG",
                           u"2 TAG _WAND https://kvistra.invalid/okand-tagg/_WAND",
                           u"1 SUBM @U1@",
                           u"0 @U1@ SUBM",
                           u"1 NAME Test",
                           u"0 @I1@ INDI",
                           u"1 NAME Karl /Ek/",
                           u"1 _WAND Stockholm",
                           u"1 _TAGG x",
                           u"1 FAMS @F_1@",
                           u"0 @F_1@ FAM",
                           u"1 HUSB @I1@",
                           u"0 TRLR"};
    EXPECT_EQ(Show(w.rows), Show(expected));
    EXPECT_EQ(Findings(w.rows), "");
    for (const std::u16string_view text : {u"0 @i1@ INDI -> 0 @I1@ INDI", u"1 WAND Stockholm -> 1 _WAND Stockholm",
                                           u"1 _tagg x -> 1 _TAGG x", u"1 FAMS @f-1@ -> 1 FAMS @F_1@"})
        EXPECT_NE(w.errors.find(text), std::u16string::npos) << Utf8(text) << "\n" << Utf8(w.errors);
    for (const Rule r : {Rule::Gedcom7Tag, Rule::Gedcom7Xref}) EXPECT_TRUE(w.rules.contains(r)) << RuleId(r);
}

// A row indented with blanks (as some programs write) is read as the
// correction reads it: its extension tag is declared.
TEST(Gedcom7Forms, IndentedRowsTagDeclared) {
    const Written w = Write7(Framed({u"0 @I1@ INDI", u" 1 NAME Karl /Ek/", u"  1 _EMAIL karl@@ek.se"}));
    EXPECT_NE(std::find(w.rows.begin(), w.rows.end(), u"2 TAG _EMAIL https://kvistra.invalid/okand-tagg/_EMAIL"),
              w.rows.end())
        << Show(w.rows);
    EXPECT_EQ(Findings(w.rows), "");
}

// A tag the correction renames (REMA to NOTE) or removes (Holger's _HDC) is
// not declared; a standard tag of 5.5.1 that 7.0 renames is no extension.
TEST(Gedcom7Forms, TagsNotDeclared) {
    const Written w = Write7(
        Framed({u"0 @I1@ INDI", u"1 NAME Karl /Ek/", u"1 REMA Anteckning", u"1 _HDC 5", u"1 AFN 12"}));
    for (const auto& r : w.rows) EXPECT_FALSE(r.starts_with(u"1 SCHMA") || r.starts_with(u"2 TAG")) << Utf8(r);
    EXPECT_EQ(Findings(w.rows), "");
}

// The header's link to a submission record goes with the record.
// A record that does not begin at level 0 (what is left of one whose first
// row went) reads its rows' 7.0 types on from the record before it: an event
// with nothing in it under a person or a family gets "Y", and goes where it
// stands in no structure (a record's first row is never filled). The record
// before has nothing to fill in most cases, and the writer then reads its
// types only for such a next record; both ways in which a record reaches
// the writer (row by row, or whole).
TEST(Gedcom7Writer, RecordNotAtLevel0GoesOnFromTheOneBefore) {
    struct Case {
        Rows before, next, written;
    };
    const Case cases[] = {
        {{u"0 @I1@ INDI", u"1 NAME Anna /Berg/"}, {u"1 NOTE Flyttade", u"1 BIRT"}, {u"1 NOTE Flyttade", u"1 BIRT Y"}},
        // The record before filled: its types read anyway.
        {{u"0 @I1@ INDI", u"1 DEAT"}, {u"1 NOTE Flyttade", u"1 BIRT"}, {u"1 NOTE Flyttade", u"1 BIRT Y"}},
        {{u"0 @F1@ FAM", u"1 HUSB @I1@"}, {u"1 NOTE Vigda", u"1 MARR"}, {u"1 NOTE Vigda", u"1 MARR Y"}},
        {{u"0 @S1@ SOUR", u"1 TITL Kyrkbok"}, {u"1 NOTE Avskrift", u"1 BIRT"}, {u"1 NOTE Avskrift"}},
        {{u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 1801"}, {u"2 PLAC Lund", u"1 CHR"}, {u"2 PLAC Lund", u"1 CHR Y"}},
    };
    for (const bool whole : {false, true}) {
        for (const Case& c : cases) {
            TGedCom_Converts pass;
            MemoryLineList out;
            Gedcom7Writer writer(out, pass, {});
            const auto record = [&](Rows rows) {
                if (whole) return writer.TakeRecord(rows, rows.size());
                for (const std::u16string& r : rows) writer.AppendLine(r);
                writer.RecordDone();
            };
            record(c.before);
            const std::size_t from = out.Lines().size();
            record(c.next);
            const Rows lines = out.Lines();
            EXPECT_EQ(Rows(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()), c.written)
                << (whole ? "whole" : "row by row") << Show(c.before) << Show(c.next);
        }
    }
}

TEST(Gedcom7Header, SubmissionLink) {
    const Written w = Write7(Framed({u"0 @SN1@ SUBN"}, {u"1 SUBN @SN1@"}));
    EXPECT_EQ(std::count(w.rows.begin(), w.rows.end(), u"1 SUBN @SN1@"), 0) << Show(w.rows);
    EXPECT_NE(w.errors.find(u"\"1 SUBN @SN1@\" borttagen"), std::u16string::npos) << Utf8(w.errors);
}

// File paths as URLs: drive letters, shares, absolute and relative paths,
// letters beyond ASCII in UTF-8; a URL stays as it is.
TEST(Gedcom7Media, FileUrl) {
    struct UrlCase {
        std::u16string_view path, url;
    };
    for (const UrlCase& c : {
             UrlCase{u"C:\\Bilder\\Åsa.jpg", u"file:///C:/Bilder/%C3%85sa.jpg"},
             UrlCase{u"c:/bilder/a.jpg", u"file:///c:/bilder/a.jpg"},
             UrlCase{u"\\\\server\\delat\\b.png", u"file://server/delat/b.png"},
             UrlCase{u"/home/åsa/b.png", u"file:///home/%C3%A5sa/b.png"},
             UrlCase{u"Bilder\\100% säker.jpg", u"Bilder/100%25%20s%C3%A4ker.jpg"},
             UrlCase{u"https://example.org/a b", u"https://example.org/a b"},
             UrlCase{u"file:///C:/a.jpg", u"file:///C:/a.jpg"},
         })
        EXPECT_EQ(Utf8(Gedcom7Writer::FileUrl(c.path)), Utf8(c.url)) << Utf8(c.path);
}

// --- Whole files ------------------------------------------------------------------

struct Split {
    int level = -1;
    std::u16string_view tag, value;
};

Split SplitRow(std::u16string_view row) {
    Split s;
    const std::size_t blank = row.find(u' ');
    if (blank == 0 || blank == std::u16string_view::npos || row[0] < u'0' || row[0] > u'9') return s;
    s.level = row[0] - u'0';
    std::u16string_view rest = row.substr(blank + 1);
    if (rest.starts_with(u'@') && rest.find(u' ') != std::u16string_view::npos &&
        rest.find(u"@ ") != std::u16string_view::npos)
        rest = rest.substr(rest.find(u"@ ") + 2);
    const std::size_t end = rest.find(u' ');
    s.tag = rest.substr(0, end);
    s.value = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    return s;
}

// The words of a text, each "@@" read as "@" (how each version writes "@"
// is its own), calendars, eras and letter case as 7.0 writes them, a date
// phrase's parentheses and "INT" (7.0 writes the phrase as PHRASE) left out.
void AddWords(std::map<std::u16string, int>& words, std::u16string_view text) {
    std::u16string t(text);
    for (std::size_t at; (at = t.find(u"@@")) != std::u16string::npos;) t.erase(at, 1);
    std::size_t from = 0;
    while (from < t.size()) {
        std::size_t end = t.find(u' ', from);
        if (end == std::u16string::npos) end = t.size();
        std::u16string w = t.substr(from, end - from);
        // A date's phrase and an interpreted date are PHRASE rows in 7.0.
        if (w.starts_with(u'(')) w.erase(0, 1);
        if (w.ends_with(u')')) w.pop_back();
        if (w == u"INT") w.clear();
        if (w == u"B.C.") w = u"BCE";
        if (w.starts_with(u"@#D") && w.ends_with(u'@')) w = w.substr(3, w.size() - 4);
        for (char16_t& c : w)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        if (!w.empty()) ++words[w];
        from = end + 1;
    }
}

// Every word of the values of the strict 5.5.1 file is in the 7.0 file, as
// often: CONC rows read joined to their text (where a text is split is no
// word of it), a file's path as its URL decoded; the header's GEDC and CHAR,
// a media format and a language name are codes the writer names anew.
void ExpectNoWordLost(const Rows& strict, const Rows& seven) {
    std::map<std::u16string, int> before, after;
    Rows joined;
    for (const auto& r : strict) {
        const Split s = SplitRow(r);
        if (s.tag == u"CONC" && !joined.empty()) joined.back().append(s.value);
        else joined.push_back(r);
    }
    std::set<std::u16string> urls;
    for (const auto& r : seven)
        if (const Split s = SplitRow(r); s.tag == u"FILE") urls.emplace(s.value);
    bool inHead = false, skip = false;
    int skipLevel = 0;
    for (const auto& r : joined) {
        const Split s = SplitRow(r);
        if (s.level == 0) inHead = s.tag == u"HEAD";
        if (skip && s.level > skipLevel) continue;
        skip = (inHead && s.level == 1 && (s.tag == u"GEDC" || s.tag == u"CHAR"));
        skipLevel = s.level;
        if (skip || s.tag == u"FORM" || s.tag == u"LANG") continue;
        if (s.tag == u"FILE" && !inHead) {
            // The URL keeps the path: its letters in UTF-8 with %XX, "/" for "\\".
            EXPECT_TRUE(urls.contains(Gedcom7Writer::FileUrl(s.value))) << Utf8(r);
            continue;
        }
        AddWords(before, s.value);
    }
    for (const auto& r : seven) AddWords(after, SplitRow(r).value);
    for (const auto& [word, count] : before) EXPECT_GE(after[word], count) << Utf8(word) << " lost";
}

// A 7.0 file read again as the 7.0 file it is comes out the same, with
// nothing in the error list.
void ExpectFixedPoint(const Rows& seven) {
    const Written twice = Write7(seven, true, true);
    EXPECT_EQ(Show(twice.rows), Show(seven)) << "not the same rows the second time";
    EXPECT_EQ(Utf8(twice.errors), "") << "changes named the second time";
}

// The file written as 7.0 loses no word of the strict 5.5.1 file, gives the
// 7.0 checker nothing to say, and comes out the same when read again as the
// 7.0 file it is (ExpectFixedPoint). The correct chain names the header's
// version 5.5.1 for the pass when 7.0 is chosen for a 5.5 file; so does this.
void ExpectSevenFile(Rows source) {
    for (auto& r : source)
        if (r == u"2 VERS 5.5") r = u"2 VERS 5.5.1";  // as the version choice 7.0 writes it
    const Written strict = Write7(source, false), seven = Write7(source);
    ExpectNoWordLost(strict.rows, seven.rows);
    // No error and no warning of the 7.0 checker.
    EXPECT_EQ(Findings(seven.rows), "");
    ExpectFixedPoint(seven.rows);
}

class Gedcom7Files : public ::testing::TestWithParam<const char*> {};

TEST_P(Gedcom7Files, LoseNoWordAndComeOutTheSameAgain) {
    const std::string name = GetParam();
    ExpectSevenFile(test::FileRows(std::string(KVISTRA_SOURCE_DIR) + "/" + name,
                                   name.starts_with("examples/") ? kEncUnknown : kEncUtf8));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Gedcom7Files,
                         ::testing::Values("examples/holger-export.ged", "tests/engine/data/exporter.ged",
                                           "tests/cli/data/conc-split.ged", "tests/cli/data/gedcom-go-header.ged",
                                           "tests/cli/data/mixed-case-dates.ged",
                                           "tests/cli/data/own-submitter-link.ged", "tests/cli/data/valued-events.ged"),
                         [](const auto& info) {
                             std::string n = info.param;
                             n = n.substr(n.rfind('/') + 1);
                             n = n.substr(0, n.find('.'));
                             std::erase(n, '-');
                             return n;
                         });

// A 7.0 file of every mapping (calendars, BCE, phrases, ages, EXID, file
// URLs and media types, SNOTE, "@" in texts, SCHMA, ROLE with PHRASE), as
// the writer made it from seven-mappings.ged, and a 7.0 file written by hand
// (valid70.ged: JULIAN, MIME, TIME, MAP, EXID-free, LF breaks) are 7.0 files
// read again: the same rows, nothing in the error list.
TEST(Gedcom7Source, ComesOutTheSame) {
    const std::string root = KVISTRA_SOURCE_DIR;
    const Rows mappings = test::FileRows(root + "/tests/cli/data/seven-mappings.ged", kEncUtf8);
    const Written seven = Write7(mappings);
    for (const std::u16string_view row : {u"2 DATE JULIAN 3 MAR 1700", u"2 DATE HEBREW 2 TVT 5460", u"2 DATE 560 BCE",
                                          u"1 FILE Dokument/bouppteckning%201751.pdf",
                                          u"0 @N1@ SNOTE Uppgifterna kommer från Rasbo församlings husförhörslängder."})
        EXPECT_NE(std::find(seven.rows.begin(), seven.rows.end(), row), seven.rows.end()) << Utf8(row);
    ExpectFixedPoint(seven.rows);
    ExpectFixedPoint(test::FileRows(root + "/tests/validator/data/valid70.ged", kEncUtf8));
}

// A generated export of 100,000 persons, and a smaller one that names 5.5.
struct Generated {
    const char16_t* version;
    int persons;
};
class Gedcom7Generated : public ::testing::TestWithParam<Generated> {};

TEST_P(Gedcom7Generated, LosesNoWordAndComesOutTheSameAgain) {
    MemoryLineList file;
    bench::WriteExporterFile(file, GetParam().persons, GetParam().version);
    ExpectSevenFile(file.Lines());
}

INSTANTIATE_TEST_SUITE_P(Versions, Gedcom7Generated,
                         ::testing::Values(Generated{u"5.5.1", 100000}, Generated{u"5.5", 2000}));

}  // namespace
}  // namespace kvistra
