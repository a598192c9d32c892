#include "PeImageBuilder.h"

#include <fstream>
#include <stdexcept>

namespace kvistra::test {

namespace {

class Bytes {
public:
    std::vector<std::uint8_t> b;
    void At(std::size_t offset, std::uint64_t value, int width) {
        if (b.size() < offset + width) b.resize(offset + width, 0);
        for (int k = 0; k < width; ++k) b.at(offset + k) = static_cast<std::uint8_t>(value >> (8 * k));
    }
    void Append(const std::vector<std::uint8_t>& more) { b.insert(b.end(), more.begin(), more.end()); }
};

constexpr std::uint32_t kSectionRva = 0x1000;
constexpr std::uint32_t kSectionOffset = 0x200;
constexpr std::uint32_t kSubdirectory = 0x80000000u;

// The resource directory tree, offsets relative to the section's start:
// root (icon type 3, version type 16) -> names -> languages -> data entry.
std::vector<std::uint8_t> ResourceSection(const PeImageOptions& o) {
    Bytes s;
    auto directory = [&](std::size_t at, std::uint16_t ids) {
        s.At(at + 12, 0, 2);
        s.At(at + 14, ids, 2);
    };
    auto entry = [&](std::size_t at, std::uint32_t id, std::uint32_t offset) {
        s.At(at, id, 4);
        s.At(at + 4, offset, 4);
    };
    const bool version = o.versionResource.has_value();
    directory(0x00, version ? 2 : 1);
    entry(0x10, 3, kSubdirectory | 0x40);  // icons: a directory with no entries
    if (version) entry(0x18, 16, kSubdirectory | 0x60);
    directory(0x40, 0);
    if (version) {
        directory(0x60, 1);
        entry(0x70, 1, kSubdirectory | 0x80);
        directory(0x80, 1);
        entry(0x90, 0x041D, 0xA0);
        const std::uint32_t dataAt = 0xB0;
        s.At(0xA0, kSectionRva + dataAt, 4);
        s.At(0xA4, o.versionResource->size() + o.extraDeclaredSize, 4);
        s.b.resize(dataAt, 0);
        s.Append(*o.versionResource);
    } else {
        s.b.resize(0x60, 0);
    }
    return s.b;
}

}  // namespace

std::vector<std::uint8_t> BuildPeImage(const PeImageOptions& o) {
    Bytes f;
    f.At(0, 'M', 1);
    f.At(1, 'Z', 1);
    const std::uint32_t pe = 0x80;
    f.At(0x3C, pe, 4);
    f.At(pe, 0x00004550, 4);
    const std::size_t coff = pe + 4;
    const std::uint16_t optionalSize = o.pe32Plus ? 240 : 224;
    f.At(coff, o.pe32Plus ? 0x8664 : 0x014C, 2);
    f.At(coff + 2, 1, 2);  // one section
    f.At(coff + 16, optionalSize, 2);
    f.At(coff + 18, 0x0022, 2);
    const std::size_t optional = coff + 20;
    f.At(optional, o.pe32Plus ? 0x20B : 0x10B, 2);
    const std::size_t dirCount = optional + (o.pe32Plus ? 108 : 92);
    f.At(dirCount, 16, 4);

    const std::vector<std::uint8_t> section = ResourceSection(o);
    if (o.withResourceSection) {
        f.At(dirCount + 4 + 2 * 8, kSectionRva, 4);
        f.At(dirCount + 4 + 2 * 8 + 4, section.size(), 4);
    }
    const std::size_t table = optional + optionalSize;
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (int k = 0; k < 8; ++k) f.At(table + k, static_cast<std::uint8_t>(name[k]), 1);
    f.At(table + 8, section.size(), 4);
    f.At(table + 12, kSectionRva, 4);
    f.At(table + 16, section.size(), 4);
    f.At(table + 20, kSectionOffset, 4);
    f.At(table + 36, 0x40000040, 4);  // initialised, readable data
    f.b.resize(kSectionOffset, 0);
    f.Append(section);
    return f.b;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace kvistra::test
