#include "VersionResourceBuilder.h"

#include <charconv>
#include <string_view>

#include "Utf16.h"

namespace kvistra {

namespace {

class BlockWriter {
public:
    std::vector<std::uint8_t> bytes;

    void Pad() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    void Word(std::uint16_t w) {
        bytes.push_back(static_cast<std::uint8_t>(w));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    void Dword(std::uint32_t d) {
        Word(static_cast<std::uint16_t>(d));
        Word(static_cast<std::uint16_t>(d >> 16));
    }
    void Text(std::u16string_view s) {
        for (char16_t c : s) Word(c);
        Word(0);
    }

    // Starts a block; returns where its length goes.
    std::size_t Begin(std::string_view key, std::uint16_t valueLength, std::uint16_t type) {
        Pad();
        const std::size_t start = bytes.size();
        Word(0);
        Word(valueLength);
        Word(type);
        Text(utf16::FromUtf8(key));
        Pad();
        return start;
    }
    void End(std::size_t start) {
        const std::size_t length = bytes.size() - start;
        bytes[start] = static_cast<std::uint8_t>(length);
        bytes[start + 1] = static_cast<std::uint8_t>(length >> 8);
    }
};

void WriteFixed(BlockWriter& w, const FixedFileInfo& f) {
    for (std::uint32_t v :
         {f.signature, f.strucVersion, f.fileVersionMS, f.fileVersionLS, f.productVersionMS, f.productVersionLS,
          f.fileFlagsMask, f.fileFlags, f.fileOS, f.fileType, f.fileSubtype, f.fileDateMS, f.fileDateLS})
        w.Dword(v);
}

void WriteString(BlockWriter& w, const std::string& key, const std::string& value) {
    const std::u16string text = utf16::FromUtf8(value);
    const std::size_t at = w.Begin(key, static_cast<std::uint16_t>(text.size() + 1), 1);
    w.Text(text);
    w.End(at);
}

}  // namespace

std::vector<std::uint8_t> BuildVersionResource(const VersionResourceLayout& layout) {
    BlockWriter w;
    const std::size_t root = w.Begin("VS_VERSION_INFO", layout.fixed ? FixedFileInfo::kSize : 0, 0);
    if (layout.fixed) WriteFixed(w, *layout.fixed);
    if (!layout.tables.empty()) {
        const std::size_t sfi = w.Begin("StringFileInfo", 0, 1);
        for (const auto& table : layout.tables) {
            const std::size_t st = w.Begin(table.name, 0, 1);
            for (const auto& [key, value] : table.strings) WriteString(w, key, value);
            w.End(st);
        }
        w.End(sfi);
    }
    if (layout.translations) {
        const std::size_t vfi = w.Begin("VarFileInfo", 0, 1);
        const std::size_t var = w.Begin("Translation", static_cast<std::uint16_t>(4 * layout.translations->size()), 0);
        for (const auto& t : *layout.translations) {
            w.Word(t.language);
            w.Word(t.codePage);
        }
        w.End(var);
        w.End(vfi);
    }
    w.End(root);
    return std::move(w.bytes);
}

std::pair<std::uint32_t, std::uint32_t> PackVersion(std::string_view dotted) {
    std::uint32_t parts[4] = {};
    for (int k = 0; k < 4 && !dotted.empty(); ++k) {
        const std::size_t dot = dotted.find('.');
        const std::string_view part = dotted.substr(0, dot);
        std::from_chars(part.data(), part.data() + part.size(), parts[k]);
        dotted = dot == std::string_view::npos ? std::string_view{} : dotted.substr(dot + 1);
    }
    return {(parts[0] & 0xFFFF) << 16 | (parts[1] & 0xFFFF), (parts[2] & 0xFFFF) << 16 | (parts[3] & 0xFFFF)};
}

}  // namespace kvistra
