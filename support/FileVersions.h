#pragma once
// TFileVersion: reads the version resource of a program file (a Windows PE
// file, or one of our own ELF programs) and hands its numbers and strings
// back in several shapes. It keeps no state: each operation reads the
// resource afresh.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvistra {

enum class TInfo : std::uint8_t {
    tiNone,
    tiCompanyNm,
    tiFileDesc,
    tiFileVer,
    tiIntName,
    tiCopyright,
    tiTrademark,
    tiOrgFileNmame,
    tiProdName,
    tiProdVersion,
    tiComments,
    tiAuthor,
};

struct oldTEXEVersionData {
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTrademarks;
    std::string OriginalFileName;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;
    std::string PrivateBuild;
    std::string SpecialBuild;
    std::string ProgramID;
};

// Shows a message box with OK and Cancel; the answer is not used.
using TErrorBox = std::function<void(const std::string& text, const std::string& title)>;

using TStringList = std::vector<std::string>;

class TFileVersion {
public:
    TFileVersion() = delete;

    static std::string GetFileVersion(const std::string& aFilename);
    static std::int32_t GetFileVersionInt(const std::string& aFilename);
    static double GetFileVersionToFloat(std::string_view aVersion);
    static double GetFileNameVersionToFloat(const std::string& aFilename);
    static std::string GetCaptionOf(TInfo aInfoType);
    // Raises EOSError when the resource or its translation table can't be read.
    static std::string GetFileInformation(const std::string& aFilename, TInfo aInfoType);
    static std::string GetFileInformationWithCaption(const std::string& aFilename, TInfo aInfoType);
    // Errors while listing go to aErrorBox (" Inläsningsfel"); without one,
    // to standard error.
    static bool GetVersionInformation(const std::string& aFilename, TStringList& aItems,
                                      const TErrorBox& aErrorBox = {});
    static oldTEXEVersionData oldGetEXEVersionData(const std::string& aFilename, TStringList& aStringList);

    // The English name of the system's default language, as the
    // "SystemLanguage=" line shows it; empty when it needs more than 17
    // characters.
    static std::string SystemLanguageName();
    static std::string LanguageNameOf(const std::string& localeId);
};

}  // namespace kvistra
