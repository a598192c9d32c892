// The checker and the correction engine together: exporter-style rows that
// the checker faults come out of the correction pass without an error, in
// both versions, apart from the header's source mark, which the default
// correction makes longer than the standard's 20 characters. Dates that a
// locale reads (12.10.1850) and years with a word or mark after them
// ("1850?") are kept by the corrector on purpose and are not part of this
// file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GedcomCheck.h"
#include "Gedcom_Convert.h"

namespace kvistra {
namespace {

std::vector<std::u16string> ExporterRows(std::u16string_view version) {
    return {u"0 HEAD",
            u"1 SOUR HOLGER",
            u"2 VERS 8.0",
            u"2 NAME Holger",
            u"1 DATE 10 DEC 2023",
            u"1 GEDC",
            u"2 VERS " + std::u16string(version),
            u"2 FORM Lineage-Linked",
            u"1 CHAR ANSEL",
            u"0 @S1@ SUBM",
            u"1 NAME Asa Berg",
            u"0 @I1@ INDI",
            u"1 NAME Anders? /Akesson/",
            u"2 FORE Anders",
            u"1 SEX M",
            u"1 BIRT",
            u"2 DATE ca 1850",
            u"1 CHR",
            u"2 DATE ?",
            u"1 BURI",
            u"1 _HDC 1",
            u"1 TITL",
            u"1 REMA Bonde",
            u"1 NOTE Bonde i Ljungby.",
            u"2 CONT",
            u"2 CONT Flyttade 1880.",
            u"1 EVEN",
            u"2 TYPE Flyttning",
            u"1 OBJE",
            u"2 FORM jpg",
            u"2 FILE C:\\Bilder\\a.jpg",
            u"2 TITL",
            u"1 FAMS @F1@",
            u"0 @I2@ INDI",
            u"1 NAME Marta /Persdotter/",
            u"1 SEX F",
            u"1 BIRT",
            u"2 DATE ABT 1852",
            u"1 DEAT",
            u"2 DATE -",
            u"1 ADOP",
            u"1 FAMS @F1@",
            u"0 @F1@ FAM",
            u"1 HUSB @I1@",
            u"1 WIFE @I2@",
            u"1 ENGA",
            u"1 MARR",
            u"2 TYPE",
            u"1 _HDS 3",
            u"0 TRLR"};
}

std::string Describe(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems) {
        out += "\n  ";
        out += KindName(p.kind);
        out += " row " + std::to_string(p.row);
    }
    return out;
}

class CorrectedExport : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(CorrectedExport, HasErrorsBeforeAndNoneAfter) {
    MemoryLineList source, corrected, errors, media;
    for (const auto& r : ExporterRows(GetParam())) source.AppendLine(r);
    EXPECT_GE(Summarize(CheckGedcom(source)).errors, 10);

    NullProgress progress;
    TGedCom_Converts engine(u"kvistra", "sv_SE");
    engine.Convert_Gedcomfile(source, corrected, errors, media, progress, u"UTF-8");
    const auto problems = CheckGedcom(corrected, CheckOptions{3, true});
    std::vector<std::pair<ProblemKind, int>> found;
    for (const Problem& p : problems)
        if (p.severity == Severity::Error) found.emplace_back(p.kind, p.row);
    const std::vector<std::pair<ProblemKind, int>> sourceMark = {{ProblemKind::ValueLength, 2}};
    EXPECT_EQ(found, sourceMark) << Describe(problems);
}

INSTANTIATE_TEST_SUITE_P(Versions, CorrectedExport, ::testing::Values(u"5.5", u"5.5.1"));

}  // namespace
}  // namespace kvistra
