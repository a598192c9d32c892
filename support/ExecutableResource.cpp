#include "ExecutableResource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

namespace kvistra {

namespace {

constexpr std::uint32_t kRtVersion = 16;
constexpr int kNoResource = ENODATA;

// Little-endian reads at file offsets; every read checks the file's length.
class FileReader {
public:
    explicit FileReader(const std::string& path) : FIn(path, std::ios::binary) {
        if (FIn) {
            FIn.seekg(0, std::ios::end);
            FSize = static_cast<std::uint64_t>(FIn.tellg());
        }
    }
    bool IsOpen() const { return static_cast<bool>(FIn); }
    std::uint64_t Size() const { return FSize; }

    bool Read(std::uint64_t offset, void* into, std::size_t n) {
        if (offset > FSize || n > FSize - offset) return false;
        // The headers and tables are read field by field, mostly close
        // together: small reads come from one window of the file.
        if (n <= kWindow) {
            if (offset < FWindowAt || offset + n > FWindowAt + FWindowSize) {
                const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, FSize - offset));
                if (!Fetch(offset, FWindow, size)) {
                    FWindowSize = 0;
                    return false;
                }
                FWindowAt = offset;
                FWindowSize = size;
            }
            std::memcpy(into, FWindow + (offset - FWindowAt), n);
            return true;
        }
        return Fetch(offset, into, n);
    }
    std::optional<std::uint64_t> U(std::uint64_t offset, int bytes) {
        std::uint8_t b[8] = {};
        if (!Read(offset, b, static_cast<std::size_t>(bytes))) return std::nullopt;
        std::uint64_t v = 0;
        for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | b[k];
        return v;
    }

private:
    static constexpr std::size_t kWindow = 4096;

    bool Fetch(std::uint64_t offset, void* into, std::size_t n) {
        FIn.clear();
        FIn.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(FIn.read(static_cast<char*>(into), static_cast<std::streamsize>(n)));
    }

    std::ifstream FIn;
    std::uint64_t FSize = 0;
    char FWindow[kWindow];
    std::uint64_t FWindowAt = 0;
    std::size_t FWindowSize = 0;
};

// ---- PE -------------------------------------------------------------------

struct PeSection {
    std::uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

class PeImage {
public:
    explicit PeImage(FileReader& f) : F(f) {}

    bool Load() {
        const auto peOffset = F.U(0x3C, 4);
        if (!peOffset || F.U(*peOffset, 4) != 0x00004550u) return false;  // "PE\0\0"
        const std::uint64_t coff = *peOffset + 4;
        const auto sectionCount = F.U(coff + 2, 2);
        const auto optionalSize = F.U(coff + 16, 2);
        const std::uint64_t optional = coff + 20;
        const auto magic = F.U(optional, 2);
        if (!sectionCount || !optionalSize || !magic) return false;
        const bool pe32Plus = *magic == 0x20B;
        if (!pe32Plus && *magic != 0x10B) return false;
        const std::uint64_t dirCountAt = optional + (pe32Plus ? 108 : 92);
        const auto dirCount = F.U(dirCountAt, 4);
        if (!dirCount || *dirCount < 3) return true;  // no resource directory entry
        const auto resourceRva = F.U(dirCountAt + 4 + 2 * 8, 4);
        const auto resourceSize = F.U(dirCountAt + 4 + 2 * 8 + 4, 4);
        if (!resourceRva || !resourceSize) return false;
        FResourceRva = static_cast<std::uint32_t>(*resourceRva);
        const std::uint64_t table = optional + *optionalSize;
        for (std::uint64_t i = 0; i < *sectionCount; ++i) {
            const std::uint64_t at = table + 40 * i;
            const auto vsize = F.U(at + 8, 4), vaddr = F.U(at + 12, 4), rsize = F.U(at + 16, 4), roff = F.U(at + 20, 4);
            if (!vsize || !vaddr || !rsize || !roff) return false;
            FSections.push_back({static_cast<std::uint32_t>(*vaddr), static_cast<std::uint32_t>(*vsize),
                                 static_cast<std::uint32_t>(*rsize), static_cast<std::uint32_t>(*roff)});
        }
        return true;
    }

    // The version resource: type 16, then the first name, then the first
    // language.
    ResourceLocation Find() {
        if (FResourceRva == 0) return {0, 0, kNoResource};
        const auto root = ToOffset(FResourceRva);
        if (!root) return {0, 0, kNoResource};
        auto typeDir = Entry(*root, kRtVersion);
        if (!typeDir || !(*typeDir & 0x80000000u)) return {0, 0, kNoResource};
        auto nameDir = Entry(*root + (*typeDir & 0x7FFFFFFFu), std::nullopt);
        if (!nameDir || !(*nameDir & 0x80000000u)) return {0, 0, kNoResource};
        auto language = Entry(*root + (*nameDir & 0x7FFFFFFFu), std::nullopt);
        if (!language || (*language & 0x80000000u)) return {0, 0, kNoResource};
        const std::uint64_t dataEntry = *root + *language;
        const auto dataRva = F.U(dataEntry, 4);
        const auto dataSize = F.U(dataEntry + 4, 4);
        if (!dataRva || !dataSize || *dataSize == 0) return {0, 0, kNoResource};
        const auto at = ToOffset(static_cast<std::uint32_t>(*dataRva));
        if (!at) return {0, 0, kNoResource};
        return {*at, static_cast<std::uint32_t>(*dataSize), 0};
    }

private:
    std::optional<std::uint64_t> ToOffset(std::uint32_t rva) const {
        for (const auto& s : FSections) {
            const std::uint32_t span = std::max(s.virtualSize, s.rawSize);
            if (rva >= s.virtualAddress && rva - s.virtualAddress < span)
                return std::uint64_t{s.rawOffset} + (rva - s.virtualAddress);
        }
        return std::nullopt;
    }

    // The offset word of a directory's entry with the given id, or of its
    // first entry when no id is asked for.
    std::optional<std::uint32_t> Entry(std::uint64_t directory, std::optional<std::uint32_t> id) {
        const auto named = F.U(directory + 12, 2), ids = F.U(directory + 14, 2);
        if (!named || !ids) return std::nullopt;
        const std::uint64_t count = *named + *ids;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t at = directory + 16 + 8 * i;
            const auto name = F.U(at, 4), offset = F.U(at + 4, 4);
            if (!name || !offset) return std::nullopt;
            if (!id || (*name == *id)) return static_cast<std::uint32_t>(*offset);
        }
        return std::nullopt;
    }

    FileReader& F;
    std::uint32_t FResourceRva = 0;
    std::vector<PeSection> FSections;
};

// ---- ELF ------------------------------------------------------------------

ResourceLocation FindElfSection(FileReader& f) {
    const auto cls = f.U(4, 1), data = f.U(5, 1);
    if (!cls || !data || *data != 1) return {0, 0, kNoResource};  // little-endian only
    const bool is64 = *cls == 2;
    const int word = is64 ? 8 : 4;
    const auto shoff = f.U(is64 ? 0x28 : 0x20, word);
    const auto shentsize = f.U(is64 ? 0x3A : 0x2E, 2);
    const auto shnum = f.U(is64 ? 0x3C : 0x30, 2);
    const auto shstrndx = f.U(is64 ? 0x3E : 0x32, 2);
    if (!shoff || !shentsize || !shnum || !shstrndx || *shoff == 0) return {0, 0, kNoResource};
    auto header = [&](std::uint64_t i) { return *shoff + i * *shentsize; };
    // Section header fields: name (4), type (4), flags, addr, offset, size.
    auto offsetOf = [&](std::uint64_t i) { return f.U(header(i) + (is64 ? 0x18 : 0x10), word); };
    auto sizeOf = [&](std::uint64_t i) { return f.U(header(i) + (is64 ? 0x20 : 0x14), word); };
    const auto names = offsetOf(*shstrndx);
    if (!names) return {0, 0, kNoResource};
    const std::string_view wanted = kVersionSectionName;
    for (std::uint64_t i = 0; i < *shnum; ++i) {
        const auto nameAt = f.U(header(i), 4);
        const auto type = f.U(header(i) + 4, 4);
        if (!nameAt || !type) break;
        char name[16] = {};
        if (!f.Read(*names + *nameAt, name, wanted.size() + 1)) continue;
        if (std::string_view(name) != wanted) continue;
        const auto offset = offsetOf(i), size = sizeOf(i);
        if (!offset || !size || *type == 8 /* SHT_NOBITS */ || *size == 0 || *size > 0xFFFFFFFFu)
            return {0, 0, kNoResource};
        return {*offset, static_cast<std::uint32_t>(*size), 0};
    }
    return {0, 0, kNoResource};
}

}  // namespace

ResourceLocation LocateVersionResource(const std::string& path) {
    errno = 0;
    FileReader f(path);
    if (!f.IsOpen()) return {0, 0, errno ? errno : ENOENT};
    char magic[4] = {};
    if (!f.Read(0, magic, 4)) return {0, 0, kNoResource};
    if (std::memcmp(magic,
                    "\x7F"
                    "ELF",
                    4) == 0)
        return FindElfSection(f);
    if (magic[0] == 'M' && magic[1] == 'Z') {
        PeImage pe(f);
        if (!pe.Load()) return {0, 0, kNoResource};
        return pe.Find();
    }
    return {0, 0, kNoResource};
}

bool CopyVersionResource(const std::string& path, const ResourceLocation& where, std::vector<std::uint8_t>& out,
                         int& error) {
    errno = 0;
    FileReader f(path);
    if (!f.IsOpen()) {
        error = errno ? errno : ENOENT;
        return false;
    }
    // A size read from a damaged file may be far beyond the file's end: look
    // before allocating.
    if (where.offset > f.Size() || where.size > f.Size() - where.offset) {
        error = EIO;
        out.clear();
        return false;
    }
    out.assign(where.size, 0);
    if (!f.Read(where.offset, out.data(), out.size())) {
        error = EIO;
        out.clear();
        return false;
    }
    return true;
}

}  // namespace kvistra
