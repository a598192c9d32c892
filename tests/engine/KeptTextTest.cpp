// What the user wrote stays: the blanks at the splits of a long text, the
// header's own submitter link, and the rows below a row that a rule drops.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "EngineHelpers.h"

namespace kvistra {
namespace {

using namespace test;  // RunPass, PassResult, Utf8 ...
using Rows = std::vector<std::u16string>;
using Lines = std::vector<std::string>;

const Rows kHead = {u"0 HEAD", u"1 GEDC", u"2 VERS 5.5.1", u"1 CHAR UTF-8"};

// The corrected rows after the header, and the error list as one text.
struct Outcome {
    Lines body;
    std::string errors;
    int count = 0;
};

Outcome RunBody(const Rows& body, const Rows& head = kHead) {
    Rows all = head;
    all.insert(all.end(), body.begin(), body.end());
    const PassResult r = RunPass(all);
    Outcome o;
    for (std::size_t i = head.size(); i < r.corrected.size(); ++i) o.body.push_back(Utf8(r.corrected[i]));
    for (const auto& e : r.errors) o.errors += Utf8(e) + "\n";
    o.count = r.count;
    return o;
}

struct PassCase {
    const char* name;
    Rows in;
    Lines out;
    const char* errors;  // expected inside the error list ("" : no entry expected)
};

void Check(const PassCase& c, const Rows& head = kHead) {
    const Outcome o = RunBody(c.in, head);
    EXPECT_EQ(o.body, c.out) << c.name;
    if (*c.errors != '\0') {
        EXPECT_NE(o.errors.find(c.errors), std::string::npos) << c.name << "\n" << o.errors;
    }
}

TEST(KeptText, ConcAndContKeepTheirBlanks) {
    const PassCase cases[] = {
        {"a blank after the split",
         {u"1 NOTE the second Robert", u"2 CONC  de Bruce"},
         {"1 NOTE the second Robert", "2 CONC  de Bruce"},
         ""},
        {"a blank before the split",
         {u"1 NOTE the second Robert ", u"2 CONC de Bruce"},
         {"1 NOTE the second Robert ", "2 CONC de Bruce"},
         ""},
        {"blanks on both sides, over several rows",
         {u"1 NOTE a  ", u"2 CONC  b ", u"2 CONC   c", u"2 CONT   indrag", u"2 CONC  d"},
         {"1 NOTE a  ", "2 CONC  b ", "2 CONC   c", "2 CONT   indrag", "2 CONC  d"},
         ""},
        {"empty rows between a row and its CONC row",
         {u"1 NOTE ord ", u"", u"", u"2 CONC nästa"},
         {"1 NOTE ord ", "2 CONC nästa"},
         ""},
        {"a CONC row of one blank",
         {u"1 NOTE ett", u"2 CONC  ", u"2 CONC två"},
         {"1 NOTE ett", "2 CONC  ", "2 CONC två"},
         ""},
        // as before: blanks at the end of a row that no CONC row follows go,
        // an empty CONT row goes, and other rows get their normal shape
        {"end of a text", {u"1 NOTE slut  ", u"2 CONC sista  "}, {"1 NOTE slut  ", "2 CONC sista"}, ""},
        {"a CONT row follows", {u"1 NOTE rad ", u"2 CONT nästa "}, {"1 NOTE rad", "2 CONT nästa"}, ""},
        {"empty CONT",
         {u"1 NOTE a", u"2 CONT", u"2 CONT   ", u"2 CONT b"},
         {"1 NOTE a", "2 CONT b"},
         " Tar bort  \"CONT\",  Tar bort  \"CONT\", "},
        {"other rows", {u"1   SEX    M  ", u"1 OCCU  bonde "}, {"1 SEX M", "1 OCCU bonde"}, ""},
    };
    for (const auto& c : cases) Check(c);
}

// Joined again, a text split by CONC and CONT reads as it did.
TEST(KeptText, JoinedTextIsTheSourceText) {
    const Outcome o = RunBody({u"0 @I1@ INDI", u"1 NAME Robert /Bruce/", u"1 NOTE Robert the Bruce was the son of the",
                               u"2 CONC  sixth Robert de Bruce and the grandson of the fifth Robert",
                               u"2 CONC  de Bruce, ", u"2 CONC Lord of Annandale.", u"2 CONT   He was born in 1274."});
    std::string joined;
    for (const std::string& row : o.body) {
        if (row.rfind("1 NOTE ", 0) == 0) joined = row.substr(7);
        else if (row.rfind("2 CONC ", 0) == 0) joined += row.substr(7);
        else if (row.rfind("2 CONT ", 0) == 0) joined += "\n" + row.substr(7);
    }
    EXPECT_EQ(joined,
              "Robert the Bruce was the son of the sixth Robert de Bruce and the grandson of the fifth Robert de "
              "Bruce, Lord of Annandale.\n  He was born in 1274.");
}

TEST(KeptText, SubmitterRuleOnlyWhereTheLinkIsMissing) {
    const Rows withLink = {u"0 HEAD", u"1 GEDC", u"2 VERS 5.5.1", u"1 SUBM @S1@"};
    const Rows withoutLink = {u"0 HEAD", u"1 GEDC", u"2 VERS 5.5.1"};
    const Rows body = {u"0 @S1@ SUBM", u"1 NAME Anna", u"0 TRLR"};
    Check({"own link: record kept", body, {"0 @S1@ SUBM", "1 NAME Anna", "0 TRLR"}, ""}, withLink);
    const Outcome own = RunBody(body, withLink);
    EXPECT_EQ(own.errors.find("SUBM"), std::string::npos) << own.errors;
    Check({"no link: link added, record renamed",
           body,
           {"1 SUBM @S0@", "0 @S0@ SUBM", "1 NAME Anna", "0 TRLR"},
           "Add missing header,  1 SUBM @S1@->@S0@ SUBM, "},
          withoutLink);
    // a SUBM row of another record is no header link
    Check({"link outside the header",
           {u"0 @I1@ INDI", u"1 SUBM @S1@", u"0 @S1@ SUBM", u"1 NAME Anna"},
           {"0 @I1@ INDI", "1 SUBM @S1@", "1 SUBM @S0@", "0 @S0@ SUBM", "1 NAME Anna"},
           "Add missing header, "},
          withoutLink);
    // the record's name in the user's text is text (the NAME rule still takes its "+")
    Check({"record named in a value",
           {u"0 @I1@ INDI", u"1 NAME Anna /0 @S+1@ SUBM", u"1 NOTE se 0 @S1@ SUBM", u"2 CONT 0 @S1@ SUBM",
            u"0 NAME Anna /0 @S+1@ SUBM"},
           {"0 @I1@ INDI", "1 NAME Anna /0 @S1@ SUBM", "1 NOTE se 0 @S1@ SUBM", "2 CONT 0 @S1@ SUBM",
            "0 NAME Anna /0 @S1@ SUBM"},
           ""},
          withoutLink);
}

TEST(KeptText, DropsNeverMoveTheRowsBelow) {
    const PassCase cases[] = {
        {"an empty TITL row with a row below it stays",
         {u"0 @I1@ INDI", u"1 SEX M", u"1 TITL", u"2 PLAC King of Scythia", u"1 NAME B"},
         {"0 @I1@ INDI", "1 SEX M", "1 TITL", "2 PLAC King of Scythia", "1 NAME B"},
         ""},
        {"an empty CONT row with a row below it stays",
         {u"1 NOTE a", u"2 CONT", u"3 _X y", u"1 NAME B"},
         {"1 NOTE a", "2 CONT", "3 _X y", "1 NAME B"},
         ""},
        {"an underscore row takes its rows along",
         {u"0 @I1@ INDI", u"1 NAME A", u"1 SEX M", u"1 _HDC 4", u"2 DATE 1850", u"2 PLAC Hjo", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 SEX M", "1 NAME B"},
         "Felkod:  \"_HDC\" borttagen med 2 underrader, \n"},
        {"one row along",
         {u"0 @I1@ INDI", u"1 NAME A", u"1 _HDV", u"2 NOTE x", u"0 TRLR"},
         {"0 @I1@ INDI", "1 NAME A", "0 TRLR"},
         "Felkod:  \"_HDV\" borttagen med 1 underrad, \n"},
        {"rows a rule removes anyway keep their own text",
         {u"0 @I1@ INDI", u"1 NAME A", u"1 _HDC", u"2 _H8S x", u"2 DATE ca 1850", u"3 NOTE y", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 NAME B"},
         "Felkod:  \"_HDC\" borttagen med 2 underrader,  \"_H8S\" borttagen, \n"},
        {"a NAME row below goes along and closes no entry",
         {u"0 @I1@ INDI", u"1 NAME A", u"1 _HDP", u"2 NAME x", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 NAME B"},
         "A\nRad: 9  Felkod:  \"_HDP\" borttagen med 1 underrad, \n"},
        {"a date placeholder takes its rows along, named",
         {u"0 @I1@ INDI", u"1 NAME A", u"1 BIRT", u"2 DATE ?", u"3 TIME 12:00", u"2 PLAC Hjo", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 BIRT Y", "2 PLAC Hjo", "1 NAME B"},
         " \"2 DATE ?\" borttagen med 1 underrad, "},
        {"a date placeholder without rows below is named as well",
         {u"0 @I1@ INDI", u"1 NAME A", u"1 BIRT", u"2 DATE Döpt", u"2 PLAC Hjo", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 BIRT Y", "2 PLAC Hjo", "1 NAME B"},
         "Felkod:  \"2 DATE Döpt\" borttagen, \n"},
        // as before: rows without rows below them
        {"Holger's nested underscore rows",
         {u"0 @I1@ INDI", u"1 NAME A", u"1 _HDC", u"2 _H8S x", u"2 _H8P y", u"1 SEX M", u"1 NAME B"},
         {"0 @I1@ INDI", "1 NAME A", "1 SEX M", "1 NAME B"},
         "Felkod:  \"_HDC\" borttagen,  \"_H8S\" borttagen,  \"_H8P\" borttagen, \n"},
        {"an empty TITL row without rows below",
         {u"1 TITL", u"1 SEX M", u"2 TITL", u"2 DATE 1850"},
         {"1 SEX M", "2 DATE 1850"},
         " Tar bort  \"TITL\",  Tar bort  \"TITL\", "},
    };
    for (const auto& c : cases) Check(c);
}

// The exporter-style fixture holds no dropped row with rows below it: the
// rows and the error list are those it always gave (FilePass test), and
// every row that a rule dropped there had no rows below.
TEST(KeptText, ExporterFixtureMeetsNoDropWithRowsBelow) {
    const Rows rows = test::ReadRows(std::string(KVISTRA_ENGINE_DATA) + "/exporter.ged");
    const PassResult r = RunPass(rows);
    for (const auto& e : r.errors) EXPECT_EQ(Utf8(e).find("underrad"), std::string::npos) << Utf8(e);
}

// Property over many generated rows, in both versions: the text after the
// tag that the corrector keeps is the source text. Blanks inside a value are
// never lost; blanks at the start of a value stay on CONC and CONT rows, and
// those at the end stay where a CONC row follows. Values hold the texts of
// rules that take whole rows ("3 MEDI PHOTO", "2 TYPE PHOTO", "3 CONT"), which
// inside a value are the user's text.
TEST(KeptText, TextAfterTheTagIsTheSourceText) {
    std::mt19937 random(12345);
    const std::u16string tags[] = {u"NOTE", u"CONC", u"CONT", u"PLAC", u"OCCU", u"PAGE", u"TEXT",
                                   u"ADDR", u"CITY", u"RELI", u"CAUS", u"AGNC", u"TITL"};
    const std::u16string pieces[] = {u"a",
                                     u"Åsa",
                                     u" ",
                                     u"  ",
                                     u"von",
                                     u"1850",
                                     u".",
                                     u",",
                                     u"ö",
                                     u"x y",
                                     u"-",
                                     u"3 MEDI PHOTO",
                                     u"2 TYPE PHOTO",
                                     u"3 CONT",
                                     u"Lineage-Linked",
                                     u"FORM MA",
                                     u"2 TYPE DOCUMENT",
                                     u"3 MEDI VIDEO",
                                     u"1 NOTE  ",
                                     u"SOUR HOLGER",
                                     u"1 MARR"};
    Rows body = {u"0 @I1@ INDI"};
    for (int i = 0; i < 3000; ++i) {
        const std::u16string& tag = tags[random() % std::size(tags)];
        std::u16string value;
        for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) value += pieces[random() % std::size(pieces)];
        if (value.find_first_not_of(u' ') == std::u16string::npos) value += u"z";  // no empty CONT rows
        body.push_back(std::u16string(tag == u"CONC" || tag == u"CONT" ? u"2 " : u"1 ") + tag + u" " + value);
    }
    for (const char16_t* version : {u"2 VERS 5.5.1", u"2 VERS 5.5"}) {
        const Rows head = {u"0 HEAD", u"1 GEDC", version, u"1 CHAR UTF-8"};
        Rows all = head;
        all.insert(all.end(), body.begin(), body.end());
        const PassResult r = RunPass(all);
        ASSERT_EQ(r.corrected.size(), all.size());  // no row of these is dropped or added
        for (std::size_t i = head.size(); i < all.size(); ++i) {
            const std::u16string& in = all[i];
            const std::size_t tagEnd = in.find(u' ', 2);
            if (tagEnd == std::u16string::npos) continue;
            const std::u16string tag = in.substr(2, tagEnd - 2);
            std::u16string value = in.substr(tagEnd + 1);
            const bool keepLead = tag == u"CONC" || tag == u"CONT";
            const bool keepTrail = i + 1 < all.size() && all[i + 1].substr(0, 7) == u"2 CONC ";
            if (!keepLead) value.erase(0, value.find_first_not_of(u' '));
            if (!keepTrail) value.erase(value.find_last_not_of(u' ') + 1);
            EXPECT_EQ(Utf8(r.corrected[i]), Utf8(in.substr(0, tagEnd + 1) + value)) << "row " << i + 1;
        }
    }
}

}  // namespace
}  // namespace kvistra
