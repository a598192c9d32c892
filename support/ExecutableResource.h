#pragma once
// Finds the version resource inside a program file: in a Windows PE file the
// first RT_VERSION entry of the resource section; in an ELF file (our own
// programs on Linux) the section ".kvistra_ver", which the build fills with a
// resource of the same layout.

#include <cstdint>
#include <string>
#include <vector>

namespace kvistra {

inline constexpr const char* kVersionSectionName = ".kvistra_ver";

struct ResourceLocation {
    std::uint64_t offset = 0;  // file offset of the resource
    std::uint32_t size = 0;    // 0: the file has no version resource
    int error = 0;             // errno-style reason when size is 0
};

// The size step: where the resource lies and how long it is.
ResourceLocation LocateVersionResource(const std::string& path);

// The copy step: the resource's bytes. False, with an errno-style reason,
// when they can't be read whole.
bool CopyVersionResource(const std::string& path, const ResourceLocation& where, std::vector<std::uint8_t>& out,
                         int& error);

}  // namespace kvistra
