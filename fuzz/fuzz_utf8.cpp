// The UTF-8 test of the open command on arbitrary bytes.
//
// Properties:
// - IsUtf8Bytes agrees with a plain reference check of well-formed UTF-8
//   (no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut off);
// - IsUtf8File on the same bytes in a file agrees with IsUtf8Bytes;
// - GuessReadEncoding: FF FE gives "UNICODE", FE FF "Big-endian", then the
//   UTF-16 pattern of NUL bytes (Utf16WithoutMark) the one it names, else
//   "UTF-8" exactly when the bytes are valid UTF-8, else "ANSEL" or "okänd" as
//   GuessReadEncodingOfBytes says of the same bytes.

#include "FuzzSupport.h"
#include "TextFile.h"

using namespace kvistra;
using namespace kvistra::fuzz;

namespace {

bool ReferenceUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        std::size_t n;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F, n = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F, n = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07, n = 3;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;  // cut off
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        static constexpr std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = Bytes(data, size);
    const bool valid = IsUtf8Bytes(bytes);
    FUZZ_CHECK(valid == ReferenceUtf8(bytes), std::string("IsUtf8Bytes says ") + (valid ? "valid" : "invalid"));

    const MemoryFile file(bytes);
    FUZZ_CHECK(IsUtf8File(file.path()) == valid, "IsUtf8File differs from IsUtf8Bytes");
    // A file that is no UTF-8 may be guessed as ANSEL, by its bytes alone.
    const int guessed = GuessReadEncodingOfBytes(bytes);
    int expected = valid ? kEncUtf8 : guessed == kEncAnsel ? kEncAnsel : kEncUnknown;
    if (const int utf16 = Utf16WithoutMark(bytes); utf16 >= 0) expected = utf16;
    if (bytes.substr(0, 2) == "\xFF\xFE") expected = kEncUnicode;
    if (bytes.substr(0, 2) == "\xFE\xFF") expected = kEncBigEndian;
    FUZZ_CHECK(GuessReadEncoding(file.path()) == expected, "GuessReadEncoding");
    FUZZ_CHECK(guessed == expected, "GuessReadEncodingOfBytes differs from GuessReadEncoding");
    return 0;
}
