// TFileVersion on generated PE files, on files without a version resource and
// on this test program, whose build embeds the program's version resource.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "FileVersions.h"
#include "OsError.h"
#include "PeImageBuilder.h"
#include "VersionResourceBuilder.h"

namespace kvistra {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Resource(std::string_view version, std::vector<std::pair<std::string, std::string>> strings,
                                   bool withTranslation = true, bool withFixed = true) {
    VersionResourceLayout layout;
    if (withFixed) std::tie(layout.fixed->fileVersionMS, layout.fixed->fileVersionLS) = PackVersion(version);
    else layout.fixed.reset();
    layout.tables = {{"041D04E4", std::move(strings)}, {"040904B0", {{"CompanyName", "English Co"}}}};
    if (withTranslation) layout.translations = std::vector<Translation>{{0x041D, 0x04E4}, {0x0409, 0x04B0}};
    else layout.translations.reset();
    return BuildVersionResource(layout);
}

const std::vector<std::pair<std::string, std::string>> kFullStrings = {
    {"CompanyName", "Tornvik"},      {"FileDescription", "Gencom  rättare"},
    {"FileVersion", "1.0.0.10"},     {"InternalName", ""},
    {"LegalCopyright", "© Tornvik"}, {"LegalTrademarks", "Kvistra TM"},
    {"OriginalFilename", "Kvistra"}, {"ProductName", "Kvistra"},
    {"ProductVersion", "1.0.0.4"},   {"Comments", "Rättar filer."},
    {"PrivateBuild", "pb"},          {"ProgramID", "P-17"},
    {"SpecialBuild", "sb"},
};

class FileVersionFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("kvistra_fileversions_" + std::to_string(getpid()));
        fs::create_directories(dir);
        using test::BuildPeImage;
        using test::PeImageOptions;
        test::WriteFile(Path("full.exe"), BuildPeImage({true, true, Resource("1.0.0.10", kFullStrings)}));
        test::WriteFile(Path("pe32.exe"),
                        BuildPeImage({false, true, Resource("2.3.4.5", {{"FileVersion", "2.3.4.5"}})}));
        test::WriteFile(Path("overlap.exe"), BuildPeImage({true, true, Resource("1.0.1.0", {})}));
        test::WriteFile(Path("nocompany.exe"), BuildPeImage({true, true, Resource("1.0.0.1", {{"Comments", "x"}})}));
        test::WriteFile(Path("plain.exe"), BuildPeImage({true, false, std::nullopt}));
        test::WriteFile(Path("icons.exe"), BuildPeImage({true, true, std::nullopt}));
        test::WriteFile(Path("truncated.exe"), BuildPeImage({true, true, Resource("1.0.0.10", kFullStrings), 4096}));
        test::WriteFile(Path("notranslation.exe"),
                        BuildPeImage({true, true, Resource("1.0.0.10", kFullStrings, false)}));
        test::WriteFile(Path("nofixed.exe"), BuildPeImage({true, true, Resource("", kFullStrings, true, false)}));
        test::WriteFile(Path("notes.txt"), {'M', 'Z'});
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    static std::string Path(const std::string& name) { return (dir / name).string(); }

    static inline fs::path dir;
};

TEST_F(FileVersionFiles, VersionNumbersInEveryShape) {
    struct Case {
        const char* file;
        const char* text;
        std::int32_t packed;
        double number;
    };
    const Case cases[] = {
        {"full.exe", "1.0.0.10", 10010, 1000.000000001},
        {"pe32.exe", "2.3.4.5", 23045, 2003.0000400005},
        {"overlap.exe", "1.0.1.0", 10010, 1000.00001},  // the packed places overlap
        {"plain.exe", "", 0, 0},
        {"icons.exe", "", 0, 0},
        {"truncated.exe", "", 0, 0},  // can't be copied
        {"nofixed.exe", "", 0, 0},
        {"notes.txt", "", 0, 0},
        {"missing.exe", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(TFileVersion::GetFileVersion(Path(c.file)), c.text);
        EXPECT_EQ(TFileVersion::GetFileVersionInt(Path(c.file)), c.packed);
        EXPECT_DOUBLE_EQ(TFileVersion::GetFileNameVersionToFloat(Path(c.file)), c.number);
    }
}

TEST(FileVersionToFloat, EncodesPartsCountedFromTheRight) {
    struct Case {
        const char* text;
        double number;
    };
    const Case cases[] = {
        {"", 0},
        {"7", 0.0000000007},
        {"1.2", 0.0000100002},
        {"1.0.0.10", 1000.000000001},
        {"2.3.4.5", 2003.0000400005},
        {"1.2.3.4.5", 2003.0000400005},          // parts left of the fourth are ignored
        {" 12a.0x1F.$10.-3", 12031.0001599997},  // lenient: blanks, trailing letters, hex prefixes, a sign
        {"x.y.z.w", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TFileVersion::GetFileVersionToFloat(c.text), c.number) << c.text;
    // The terms are nearest doubles added in order build, release, minor, major.
    EXPECT_EQ(TFileVersion::GetFileVersionToFloat("1.0.0.10"), 10e-10 + 0e-5 + 0.0 + 1e3);
}

TEST(FileVersionCaptions, KeyTextOfEveryMember) {
    const char* const expected[] = {"None",         "CompanyName",    "FileDescription", "FileVersion",
                                    "InternalName", "LegalCopyright", "LegalTradeMarks", "OriginalFilename",
                                    "ProductName",  "ProductVersion", "Comments",        "Author"};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(TFileVersion::GetCaptionOf(static_cast<TInfo>(i)), expected[i]);
}

TEST_F(FileVersionFiles, OneStringByKeyFromTheFirstTranslation) {
    struct Case {
        TInfo info;
        const char* value;
    };
    const Case cases[] = {
        {TInfo::tiNone, "N/A"},
        {TInfo::tiCompanyNm, "Tornvik"},  // not the second table's "English Co"
        {TInfo::tiFileDesc, "Gencom  rättare"},
        {TInfo::tiIntName, ""},
        {TInfo::tiTrademark, "Kvistra TM"},  // "LegalTradeMarks" finds "LegalTrademarks"
        {TInfo::tiOrgFileNmame, "Kvistra"},
        {TInfo::tiProdVersion, "1.0.0.4"},
        {TInfo::tiComments, "Rättar filer."},
        {TInfo::tiAuthor, "N/A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFileVersion::GetFileInformation(Path("full.exe"), c.info), c.value) << static_cast<int>(c.info);
    EXPECT_EQ(TFileVersion::GetFileInformationWithCaption(Path("full.exe"), TInfo::tiAuthor), "Author: N/A");
    EXPECT_EQ(TFileVersion::GetFileInformationWithCaption(Path("full.exe"), TInfo::tiComments),
              "Comments: Rättar filer.");
}

TEST_F(FileVersionFiles, UnreadableResourcesRaiseTheOsError) {
    for (const char* file : {"plain.exe", "icons.exe", "truncated.exe", "notranslation.exe", "missing.exe"}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(TFileVersion::GetFileInformation(Path(file), TInfo::tiCompanyNm), EOSError);
        EXPECT_THROW(TFileVersion::GetFileInformationWithCaption(Path(file), TInfo::tiComments), EOSError);
        TStringList unused;
        EXPECT_THROW(TFileVersion::oldGetEXEVersionData(Path(file), unused), EOSError);
    }
    try {
        TFileVersion::GetFileInformation(Path("missing.exe"), TInfo::tiCompanyNm);
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), ENOENT);
        EXPECT_STRNE(e.what(), "");
    }
}

TEST_F(FileVersionFiles, VersionInformationListsTheLanguageAndNonEmptyStrings) {
    TStringList items = {"earlier line"};
    std::vector<std::string> boxes;
    const auto box = [&](const std::string& text, const std::string& title) { boxes.push_back(title + "|" + text); };
    EXPECT_TRUE(TFileVersion::GetVersionInformation(Path("full.exe"), items, box));
    const TStringList expected = {
        "earlier line",
        "SystemLanguage=" + TFileVersion::SystemLanguageName(),
        "CompanyName = Tornvik",
        "FileDescription = Gencom  rättare",
        "FileVersion = 1.0.0.10",
        "LegalCopyright = © Tornvik",  // InternalName is empty: left out
        "LegalTradeMarks = Kvistra TM",
        "OriginalFilename = Kvistra",
        "ProductName = Kvistra",
        "ProductVersion = 1.0.0.4",
        "Comments = Rättar filer.",
    };
    EXPECT_EQ(items, expected);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileVersionFiles, VersionInformationFailures) {
    struct Case {
        const char* file;
        bool result;
        TStringList items;
    };
    const Case cases[] = {
        {"plain.exe", false, {"kept"}},
        {"missing.exe", false, {"kept"}},
        {"truncated.exe", false, {"kept", "No FileVersionInfo found"}},
        {"notranslation.exe", true, {"kept"}},  // nothing to address the strings by
    };
    for (const auto& c : cases) {
        TStringList items = {"kept"};
        EXPECT_EQ(TFileVersion::GetVersionInformation(Path(c.file), items), c.result) << c.file;
        EXPECT_EQ(items, c.items) << c.file;
    }
}

TEST_F(FileVersionFiles, OldRecordReaderFillsFieldsOfTheSameName) {
    TStringList list = {"untouched"};
    const oldTEXEVersionData d = TFileVersion::oldGetEXEVersionData(Path("full.exe"), list);
    EXPECT_EQ(d.CompanyName, "Tornvik");
    EXPECT_EQ(d.FileDescription, "Gencom  rättare");
    EXPECT_EQ(d.LegalTrademarks, "Kvistra TM");
    EXPECT_EQ(d.OriginalFileName, "Kvistra");
    EXPECT_EQ(d.PrivateBuild, "pb");
    EXPECT_EQ(d.ProgramID, "P-17");
    EXPECT_EQ(d.SpecialBuild, "sb");
    EXPECT_EQ(list, TStringList{"untouched"});

    const oldTEXEVersionData without = TFileVersion::oldGetEXEVersionData(Path("nocompany.exe"), list);
    EXPECT_EQ(without.CompanyName, "Saknas");
    EXPECT_EQ(without.Comments, "x");
    EXPECT_EQ(without.ProductName, "");
}

TEST(OwnVersionResource, ThisProgramCarriesTheKvistraStrings) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The resource carries the version of CMakeLists.txt, in the fixed block
    // and in the strings alike (the conversions are tried on full.exe above).
    EXPECT_EQ(TFileVersion::GetFileVersion(self), KVISTRA_VERSION);
    EXPECT_DOUBLE_EQ(TFileVersion::GetFileNameVersionToFloat(self),
                     TFileVersion::GetFileVersionToFloat(KVISTRA_VERSION));
    struct Case {
        TInfo info;
        const char* value;
    };
    const Case cases[] = {
        {TInfo::tiFileVer, KVISTRA_VERSION},
        {TInfo::tiProdVersion, KVISTRA_PRODUCT_VERSION},
        {TInfo::tiFileDesc, "Gencom  rättare"},
        {TInfo::tiComments, "Rättar gencom filer lägger, till saknade rader i fil från Holger8."},
        {TInfo::tiIntName, "Kvistra"},
        {TInfo::tiOrgFileNmame, "Kvistra"},
        {TInfo::tiProdName, "Kvistra"},
    };
    for (const auto& c : cases) EXPECT_EQ(TFileVersion::GetFileInformation(self, c.info), c.value);
    for (TInfo info : {TInfo::tiCompanyNm, TInfo::tiCopyright, TInfo::tiTrademark, TInfo::tiAuthor})
        EXPECT_NE(TFileVersion::GetFileInformation(self, info), "N/A") << TFileVersion::GetCaptionOf(info);
}

TEST(SystemLanguage, EnglishNameWithinSeventeenCharacters) {
    EXPECT_EQ(TFileVersion::LanguageNameOf("sv_SE.UTF-8"), "Swedish");
    EXPECT_EQ(TFileVersion::LanguageNameOf("en_GB"), "English");
    EXPECT_EQ(TFileVersion::LanguageNameOf("C"), "English");
    EXPECT_EQ(TFileVersion::LanguageNameOf("tzm"), "") << "Central Atlas Tamazight is too long";
}

}  // namespace
}  // namespace kvistra
