#pragma once

// The eight encodings that the read and the save choice offer: their entry
// texts, ICU converters, marks and output name endings, and the names and
// aliases the batch program accepts.

#include <string>
#include <string_view>

namespace kvistra {

// The system ANSI code page: Swedish Windows writes windows-1252, and so do
// the files that Holger exports there. "okänd" and "ANSI" both mean it.
inline constexpr const char* kAnsiCodePage = "windows-1252";

constexpr int kEncodingCount = 8;

// Indexes of the encoding choice, in the order the choice groups show them.
enum EncodingIndex : int {
    kEncUnknown = 0,  // "okänd"
    kEncAscii = 1,
    kEncUtf7 = 2,
    kEncUtf8 = 3,
    kEncUnicode = 4,  // UTF-16 little-endian
    kEncAnsi = 5,
    kEncBigEndian = 6,  // UTF-16 big-endian
    kEncAnsel = 7,      // GEDCOM's own character set (ANSI Z39.47)
};

struct EncodingInfo {
    std::u16string_view text;    // the entry text; also the name written into the CHAR row
    const char* converter;       // ICU converter name; null for ANSEL, whose table is ours
    std::string_view bom;        // byte-order mark written on save (and skipped on read)
    std::u16string_view ending;  // replaces ".ged" in the output name
};

// The entry for an index 0..7; any other index (nothing selected) is treated as 0.
const EncodingInfo& Encoding(int index);

// An entry text or a usual alias ("utf-8", "utf8", "utf-16le", "utf-16be",
// "cp1252", "windows-1252", "us-ascii", "utf7", "z39.47"), letter case ignored; -1 when
// unknown. The name is UTF-8.
int FindEncoding(std::string_view nameOrAlias);

// UTF-16 to UTF-8 and back, for file names and messages (invalid input becomes U+FFFD).
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace kvistra
