#pragma once
// VersionResource: a version resource in the Windows VS_VERSIONINFO layout,
// read the way VerQueryValue reads it. The resource is a tree of blocks; each
// block holds its length, its value length, its type (0 binary, 1 text), a
// NUL-terminated UTF-16 key, its value and its child blocks, each part
// starting on a 4-byte boundary of the resource. The root block's value is
// the fixed block, its children "StringFileInfo" (string tables named by
// language and code page, for example "041D04E4") and "VarFileInfo" (the
// "Translation" table of language/code-page pairs).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvistra {

// The fixed block (VS_FIXEDFILEINFO), thirteen 32-bit fields.
struct FixedFileInfo {
    static constexpr std::uint32_t kSignature = 0xFEEF04BD;
    static constexpr std::size_t kSize = 52;
    std::uint32_t signature = kSignature;
    std::uint32_t strucVersion = 0x00010000;
    std::uint32_t fileVersionMS = 0;  // major << 16 | minor
    std::uint32_t fileVersionLS = 0;  // release << 16 | build
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0x3F;
    std::uint32_t fileFlags = 0;
    std::uint32_t fileOS = 0x00040004;  // VOS_NT_WINDOWS32
    std::uint32_t fileType = 1;         // VFT_APP
    std::uint32_t fileSubtype = 0;
    std::uint32_t fileDateMS = 0;
    std::uint32_t fileDateLS = 0;
};

struct Translation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
};

class VersionResource {
public:
    explicit VersionResource(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}

    // The value of the block that a path such as "\", "\VarFileInfo\Translation\"
    // or "\StringFileInfo\041D04E4\Comments" names; keys compare without regard
    // to letter case and empty path parts are skipped. None when a part of the
    // path has no block.
    std::optional<std::span<const std::uint8_t>> QueryValue(std::string_view path) const;

    // The fixed block; none when the root has no value of the fixed block's
    // size and signature.
    std::optional<FixedFileInfo> Fixed() const;

    // The translation table; none when it is absent or holds no pair.
    std::optional<std::vector<Translation>> Translations() const;

    // A text value read up to its terminating NUL, in UTF-8; none when the
    // path names no block.
    std::optional<std::string> String(std::string_view path) const;

    // "041D04E4": language and code page as four upper-case hex digits each.
    static std::string TableName(Translation t);

    std::span<const std::uint8_t> Bytes() const { return FBytes; }

private:
    struct Block {
        std::size_t end = 0;  // one past the block's last byte
        std::u16string key;
        std::size_t valueOffset = 0;
        std::size_t valueSize = 0;
        std::size_t childrenOffset = 0;
    };
    std::optional<Block> ReadBlock(std::size_t offset, std::size_t limit) const;
    std::uint16_t Word(std::size_t offset) const;

    std::vector<std::uint8_t> FBytes;
};

}  // namespace kvistra
