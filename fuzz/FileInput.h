#pragma once
// The input as text for the row and checker targets (InputText), and the
// input of the whole-file targets: the bytes read as the batch program
// reads them (UTF-8 when valid, else the ANSI code page; a UTF-16 mark
// selects UTF-16), split into rows, at most kMaxRows of them, with one kept
// row (MakeKeptRow: lower-case letters, perhaps a rule's text in its value)
// put in at a place the input chooses, and a save encoding picked from the
// input.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "TextFile.h"

namespace kvistra::fuzz {

// The input as text: UTF-8, or with "\xFF\xFE" first the rest as raw UTF-16
// units (RawUtf16), lone surrogates included.
inline std::u16string InputText(std::string_view bytes) {
    return bytes.substr(0, 2) == "\xFF\xFE" ? RawUtf16(bytes.substr(2)) : FromUtf8(bytes);
}

struct FileInput {
    static constexpr std::size_t kMaxRows = 5000;

    explicit FileInput(std::string_view bytes)
        : decoded(DecodeBytes(bytes, EncodingOf(bytes))),
          safe(MakeKeptRow(bytes.substr(bytes.size() / 2, 6))),
          saveEncoding(static_cast<int>(Hash(bytes.substr(0, 16)) % kEncodingCount)) {
        lines = std::move(decoded.lines);
        if (lines.size() > kMaxRows) lines.resize(kMaxRows);
        safeAt = Hash(bytes) % (lines.size() + 1);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(safeAt), safe);
    }

    FileInput(const FileInput&) = delete;  // the rows view the text in place
    FileInput& operator=(const FileInput&) = delete;

    static int EncodingOf(std::string_view bytes) {
        if (bytes.substr(0, 2) == Encoding(kEncUnicode).bom) return kEncUnicode;
        if (bytes.substr(0, 2) == Encoding(kEncBigEndian).bom) return kEncBigEndian;
        return IsUtf8Bytes(bytes) ? kEncUtf8 : kEncUnknown;
    }
    std::u16string_view SaveFileType() const { return Encoding(saveEncoding).text; }

    DecodedText decoded;  // owns the text the rows view
    std::vector<std::u16string_view> lines;
    std::u16string safe;     // the kept row
    std::size_t safeAt = 0;  // its index among the rows
    int saveEncoding;
};

}  // namespace kvistra::fuzz
