#include "FileVersions.h"

#include <unicode/uloc.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>

#include "ExecutableResource.h"
#include "OsError.h"
#include "Utf16.h"
#include "VersionResource.h"

namespace kvistra {

namespace {

constexpr std::array<const char*, 12> kCaptions = {
    "None",         "CompanyName",    "FileDescription", "FileVersion",
    "InternalName", "LegalCopyright", "LegalTradeMarks", "OriginalFilename",
    "ProductName",  "ProductVersion", "Comments",        "Author",
};

// What the record reader queries, in its order, and where each value goes.
struct RecordKey {
    const char* key;
    std::string oldTEXEVersionData::*field;
};
constexpr std::array<RecordKey, 13> kRecordKeys = {{
    {"CompanyName", &oldTEXEVersionData::CompanyName},
    {"FileDescription", &oldTEXEVersionData::FileDescription},
    {"FileVersion", &oldTEXEVersionData::FileVersion},
    {"InternalName", &oldTEXEVersionData::InternalName},
    {"LegalCopyright", &oldTEXEVersionData::LegalCopyright},
    {"LegalTrademarks", &oldTEXEVersionData::LegalTrademarks},
    {"OriginalFileName", &oldTEXEVersionData::OriginalFileName},
    {"ProductName", &oldTEXEVersionData::ProductName},
    {"ProductVersion", &oldTEXEVersionData::ProductVersion},
    {"Comments", &oldTEXEVersionData::Comments},
    {"PrivateBuild", &oldTEXEVersionData::PrivateBuild},
    {"ProgramID", &oldTEXEVersionData::ProgramID},
    {"SpecialBuild", &oldTEXEVersionData::SpecialBuild},
}};

constexpr int kNoTranslation = ENODATA;

// One reading of a file's resource: the size step, then the copy step.
struct Reading {
    enum Outcome { NoResource, CopyFailed, Read } outcome = NoResource;
    int error = 0;
    std::optional<VersionResource> resource;
};

Reading ReadResource(const std::string& path) {
    const ResourceLocation where = LocateVersionResource(path);
    if (where.size == 0) return {Reading::NoResource, where.error, std::nullopt};
    std::vector<std::uint8_t> bytes;
    int error = 0;
    if (!CopyVersionResource(path, where, bytes, error)) return {Reading::CopyFailed, error, std::nullopt};
    return {Reading::Read, 0, VersionResource(std::move(bytes))};
}

// Reads the resource or raises the last OS error (no resource, or copy failed).
VersionResource ReadOrRaise(const std::string& path) {
    Reading r = ReadResource(path);
    if (r.outcome != Reading::Read) RaiseLastOSError(r.error);
    return std::move(*r.resource);
}

std::string StringPath(const Translation& t, std::string_view key) {
    return "\\StringFileInfo\\" + VersionResource::TableName(t) + "\\" + std::string(key);
}

std::optional<FixedFileInfo> FixedOf(const std::string& path) {
    Reading r = ReadResource(path);
    if (r.outcome != Reading::Read) return std::nullopt;
    return r.resource->Fixed();
}

// Removes and returns the part after the last "."; the whole text when there
// is no ".".
std::string_view TakeLastPart(std::string_view& text) {
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos) {
        const std::string_view part = text;
        text = {};
        return part;
    }
    const std::string_view part = text.substr(dot + 1);
    text = text.substr(0, dot);
    return part;
}

// The value of the leading digits: blanks skipped, a sign allowed, "$" and
// "0x" introduce hexadecimal digits; no digits read as 0.
long long LenientInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    long long value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : -1;
        if (base == 16 && digit < 0) {
            if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        }
        if (digit < 0) break;
        if (value > (1LL << 58)) break;  // far beyond any version number
        value = value * base + digit;
    }
    return negative ? -value : value;
}

// The double nearest to n × 10^exponent, as the text "<n>e<exponent>" reads.
double Scaled(long long n, int exponent) {
    const std::string text = std::to_string(n) + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

struct VersionParts {
    long long build, release, minor, major;
};

VersionParts SplitVersion(std::string_view text) {
    VersionParts p{};
    p.build = LenientInt(TakeLastPart(text));
    p.release = LenientInt(TakeLastPart(text));
    p.minor = LenientInt(TakeLastPart(text));
    p.major = LenientInt(TakeLastPart(text));
    return p;
}

// The LANG of the system-wide locale settings, if any names it.
std::string SystemLocaleId() {
    for (const char* file : {"/etc/default/locale", "/etc/locale.conf"}) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("LANG=", 0) != 0) continue;
            std::string value = line.substr(5);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
                value = value.substr(1, value.size() - 2);
            if (!value.empty()) return value;
        }
    }
    return uloc_getDefault();
}

}  // namespace

std::string TFileVersion::GetFileVersion(const std::string& aFilename) {
    const auto fixed = FixedOf(aFilename);
    if (!fixed) return {};
    return std::to_string(fixed->fileVersionMS >> 16) + "." + std::to_string(fixed->fileVersionMS & 0xFFFF) + "." +
           std::to_string(fixed->fileVersionLS >> 16) + "." + std::to_string(fixed->fileVersionLS & 0xFFFF);
}

std::int32_t TFileVersion::GetFileVersionInt(const std::string& aFilename) {
    const auto fixed = FixedOf(aFilename);
    if (!fixed) return 0;
    // 32-bit arithmetic; the places overlap (1.0.0.10 and 1.0.1.0 both give 10010).
    const std::uint32_t v = (fixed->fileVersionMS >> 16) * 10000u + (fixed->fileVersionMS & 0xFFFF) * 1000u +
                            (fixed->fileVersionLS >> 16) * 10u + (fixed->fileVersionLS & 0xFFFF);
    return static_cast<std::int32_t>(v);
}

double TFileVersion::GetFileVersionToFloat(std::string_view aVersion) {
    const VersionParts p = SplitVersion(aVersion);
    double result = 0;
    result += Scaled(p.build, -10);
    result += Scaled(p.release, -5);
    result += Scaled(p.minor, 0);
    result += Scaled(p.major, 3);
    return result;
}

double TFileVersion::GetFileNameVersionToFloat(const std::string& aFilename) {
    const VersionParts p = SplitVersion(GetFileVersion(aFilename));
    double result = 0;
    result += Scaled(p.build, -10);
    result += Scaled(p.release, -5);
    // The minor and major terms go in as fixed-point amounts of four decimals.
    result = (result * 10000 + Scaled(p.minor, 4)) / 10000;
    result = (result * 10000 + Scaled(p.major, 7)) / 10000;
    return result;
}

std::string TFileVersion::GetCaptionOf(TInfo aInfoType) {
    const auto i = static_cast<std::size_t>(aInfoType);
    return i < kCaptions.size() ? kCaptions[i] : kCaptions[0];
}

std::string TFileVersion::GetFileInformation(const std::string& aFilename, TInfo aInfoType) {
    const VersionResource resource = ReadOrRaise(aFilename);
    const auto translations = resource.Translations();
    if (!translations) RaiseLastOSError(kNoTranslation);
    const auto value = resource.String(StringPath(translations->front(), GetCaptionOf(aInfoType)));
    return value ? *value : "N/A";
}

std::string TFileVersion::GetFileInformationWithCaption(const std::string& aFilename, TInfo aInfoType) {
    return GetCaptionOf(aInfoType) + ": " + GetFileInformation(aFilename, aInfoType);
}

bool TFileVersion::GetVersionInformation(const std::string& aFilename, TStringList& aItems,
                                         const TErrorBox& aErrorBox) {
    Reading r = ReadResource(aFilename);
    if (r.outcome == Reading::NoResource) return false;
    if (r.outcome == Reading::CopyFailed) {
        aItems.push_back("No FileVersionInfo found");
        return false;
    }
    try {
        const auto translations = r.resource->Translations();
        // Without a translation table no string table can be addressed: the
        // list stays as it is and the resource still counts as read.
        if (!translations) return true;
        aItems.push_back("SystemLanguage=" + SystemLanguageName());
        const Translation first = translations->front();
        for (auto info = static_cast<int>(TInfo::tiCompanyNm); info <= static_cast<int>(TInfo::tiAuthor); ++info) {
            const std::string key = GetCaptionOf(static_cast<TInfo>(info));
            const auto value = r.resource->String(StringPath(first, key));
            if (value && !value->empty()) aItems.push_back(key + " = " + *value);
        }
        return true;
    } catch (const std::exception& e) {
        const std::string text = std::string("Fel ") + e.what();
        if (aErrorBox) aErrorBox(text, " Inläsningsfel");
        else std::cerr << text << '\n';
        return false;
    }
}

oldTEXEVersionData TFileVersion::oldGetEXEVersionData(const std::string& aFilename, TStringList& aStringList) {
    (void)aStringList;  // receives no version data
    oldTEXEVersionData data;
    {
        const VersionResource first = ReadOrRaise(aFilename);
        const auto translations = first.Translations();
        if (!translations) RaiseLastOSError(kNoTranslation);
        if (auto company = first.String(StringPath(translations->front(), "CompanyName"))) data.CompanyName = *company;
    }
    Reading second = ReadResource(aFilename);
    if (second.outcome == Reading::NoResource) {
        data.CompanyName = "Fel i anropp till WINAPI";
        return data;
    }
    if (second.outcome == Reading::CopyFailed) RaiseLastOSError(second.error);
    if (const auto translations = second.resource->Translations()) {
        for (const auto& [key, field] : kRecordKeys) {
            if (auto value = second.resource->String(StringPath(translations->front(), key))) data.*field = *value;
        }
    } else {
        char text[512];
        std::snprintf(text, sizeof text, "GetFileVersionInfoSize failed: (%d) %s", kNoTranslation,
                      SystemErrorMessage(kNoTranslation).c_str());
        data.CompanyName = text;
    }
    if (data.CompanyName.empty()) data.CompanyName = "Saknas";
    return data;
}

std::string TFileVersion::LanguageNameOf(const std::string& localeId) {
    // The C and POSIX locales speak English.
    const bool posix = localeId == "C" || localeId == "POSIX" || localeId.rfind("C.", 0) == 0;
    char canonical[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_canonicalize(posix ? "en_US_POSIX" : localeId.c_str(), canonical, sizeof canonical, &status);
    if (U_FAILURE(status)) return {};
    UChar name[18] = {};  // room for 17 characters and the NUL
    status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayLanguage(canonical, "en", name, 18, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length >= 18) return {};
    return utf16::ToUtf8(std::u16string_view(name, static_cast<std::size_t>(length)));
}

std::string TFileVersion::SystemLanguageName() { return LanguageNameOf(SystemLocaleId()); }

}  // namespace kvistra
