#pragma once
// Writes a version resource in the VS_VERSIONINFO layout that VersionResource
// reads: the fixed block, any number of string tables and the translation
// table. The build uses it to embed the program's own version resource.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "VersionResource.h"

namespace kvistra {

struct StringTableSpec {
    std::string name;                                          // "041D04E4"
    std::vector<std::pair<std::string, std::string>> strings;  // key, UTF-8 value
};

struct VersionResourceLayout {
    std::optional<FixedFileInfo> fixed = FixedFileInfo{};
    std::vector<StringTableSpec> tables;
    // Absent: no VarFileInfo block at all. Present but empty: a Translation
    // block without pairs.
    std::optional<std::vector<Translation>> translations = std::vector<Translation>{};
};

std::vector<std::uint8_t> BuildVersionResource(const VersionResourceLayout& layout);

// A dotted version "1.0.0.10" as the two halves of the fixed block; parts
// beyond four are ignored, missing parts are 0.
std::pair<std::uint32_t, std::uint32_t> PackVersion(std::string_view dotted);

}  // namespace kvistra
