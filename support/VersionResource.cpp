#include "VersionResource.h"

#include <cstdio>

#include "Utf16.h"

namespace kvistra {

namespace {

constexpr std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameKey(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::uint32_t Dword(std::span<const std::uint8_t> b, std::size_t i) {
    return b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (std::uint32_t{b[i + 3]} << 24);
}

}  // namespace

std::uint16_t VersionResource::Word(std::size_t offset) const {
    return static_cast<std::uint16_t>(FBytes[offset] | (FBytes[offset + 1] << 8));
}

std::optional<VersionResource::Block> VersionResource::ReadBlock(std::size_t offset, std::size_t limit) const {
    if (offset + 6 > limit) return std::nullopt;
    const std::size_t length = Word(offset);
    const std::size_t valueLength = Word(offset + 2);
    const std::uint16_t type = Word(offset + 4);
    if (length < 6 || offset + length > limit) return std::nullopt;
    Block block;
    block.end = offset + length;
    std::size_t i = offset + 6;
    for (; i + 1 < block.end; i += 2) {
        const char16_t c = Word(i);
        if (c == 0) break;
        block.key += c;
    }
    if (i + 1 >= block.end) {  // the key has no terminating NUL: no value, no children
        block.valueOffset = block.childrenOffset = block.end;
        return block;
    }
    block.valueOffset = std::min(Align4(i + 2), block.end);
    // A text value counts its length in UTF-16 units, a binary one in bytes.
    const std::size_t valueBytes = type == 1 ? valueLength * 2 : valueLength;
    block.valueSize = std::min(valueBytes, block.end - block.valueOffset);
    block.childrenOffset = std::min(Align4(block.valueOffset + block.valueSize), block.end);
    return block;
}

std::optional<std::span<const std::uint8_t>> VersionResource::QueryValue(std::string_view path) const {
    auto block = ReadBlock(0, FBytes.size());
    if (!block) return std::nullopt;
    while (!path.empty()) {
        const std::size_t sep = path.find('\\');
        const std::string_view part = path.substr(0, sep);
        path = sep == std::string_view::npos ? std::string_view{} : path.substr(sep + 1);
        if (part.empty()) continue;
        const std::u16string key = utf16::FromUtf8(part);
        std::optional<Block> found;
        for (std::size_t at = block->childrenOffset; at < block->end;) {
            auto child = ReadBlock(at, block->end);
            if (!child) break;
            if (SameKey(child->key, key)) {
                found = child;
                break;
            }
            at = Align4(child->end);
        }
        if (!found) return std::nullopt;
        block = found;
    }
    return std::span<const std::uint8_t>(FBytes).subspan(block->valueOffset, block->valueSize);
}

std::optional<FixedFileInfo> VersionResource::Fixed() const {
    const auto value = QueryValue("\\");
    if (!value || value->size() < FixedFileInfo::kSize || Dword(*value, 0) != FixedFileInfo::kSignature)
        return std::nullopt;
    std::uint32_t f[13];
    for (std::size_t k = 0; k < 13; ++k) f[k] = Dword(*value, 4 * k);
    return FixedFileInfo{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12]};
}

std::optional<std::vector<Translation>> VersionResource::Translations() const {
    const auto value = QueryValue("\\VarFileInfo\\Translation\\");
    if (!value || value->size() < 4) return std::nullopt;
    std::vector<Translation> pairs;
    for (std::size_t i = 0; i + 4 <= value->size(); i += 4) {
        const auto& v = *value;
        pairs.push_back({static_cast<std::uint16_t>(v[i] | (v[i + 1] << 8)),
                         static_cast<std::uint16_t>(v[i + 2] | (v[i + 3] << 8))});
    }
    return pairs;
}

std::optional<std::string> VersionResource::String(std::string_view path) const {
    const auto value = QueryValue(path);
    if (!value) return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i + 1 < value->size(); i += 2) {
        const char16_t c = static_cast<char16_t>((*value)[i] | ((*value)[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    return utf16::ToUtf8(text);
}

std::string VersionResource::TableName(Translation t) {
    char name[9];
    std::snprintf(name, sizeof name, "%04X%04X", t.language, t.codePage);
    return name;
}

}  // namespace kvistra
