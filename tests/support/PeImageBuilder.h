#pragma once
// A tiny Windows PE file for the tests of the version reader: DOS stub
// header, PE headers, one ".rsrc" section whose resource directory holds an
// icon entry and, when asked, a version entry (type 16, id 1, one language).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvistra::test {

struct PeImageOptions {
    bool pe32Plus = true;                                      // PE32+ (64-bit) or PE32
    bool withResourceSection = true;                           // the data directory names a resource section
    std::optional<std::vector<std::uint8_t>> versionResource;  // the RT_VERSION data, if any
    std::uint32_t extraDeclaredSize = 0;                       // claims more data than the file holds
};

std::vector<std::uint8_t> BuildPeImage(const PeImageOptions& options);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace kvistra::test
