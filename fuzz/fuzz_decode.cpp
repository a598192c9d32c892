// Decoding arbitrary bytes in one of the eight encodings, which the input
// picks (the same one every time it runs; over a run each gets its share),
// and encoding the rows back.
//
// Properties, for the encoding picked:
// - the rows are views into the decoded text, in order, separated by exactly
//   one CR LF, CR or LF, with at most one break after the last row, and hold
//   no break themselves; a moved DecodedText keeps them pointing into its text;
// - rows that the encoding can hold (CheckEncodable finds nothing) round-trip:
//   encoding them and decoding the bytes gives the same rows;
// - LineEncoder taken in pieces (Bytes / ClearBytes between rows, TakeBytes
//   at the end) writes the same bytes as EncodeLines in one piece, with the
//   same report;
// - valid UTF-8 decoded as "UTF-8" and even-length, well-paired UTF-16 decoded
//   as "UNICODE" / "Big-endian" give back exactly their bytes (less the mark);
// - ANSEL text is composed (NFC), and decoding it in two pieces, cut anywhere
//   (marks at the end of the first wait for their letter), gives the whole.

#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include "FuzzSupport.h"
#include "TextFile.h"

using namespace kvistra;
using namespace kvistra::fuzz;

namespace {

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// The encoding a finding names; its text is made only when a check fails.
struct Where {
    int encoding;
    bool moved = false;
    operator std::string() const { return "encoding " + ToUtf8(Encoding(encoding).text) + (moved ? " (moved)" : ""); }
};
std::string operator+(const Where& where, const char* text) { return std::string(where) + text; }

void CheckRows(const DecodedText& d, const Where& where) {
    const char16_t* const begin = d.text.data();
    const char16_t* const end = begin + d.text.size();
    const char16_t* at = begin;
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        const std::u16string_view row = d.lines[i];
        FUZZ_CHECK(row.data() >= begin && row.data() + row.size() <= end, where + ": row outside the text");
        if (i > 0) {
            const std::u16string_view gap(at, static_cast<std::size_t>(row.data() - at));
            FUZZ_CHECK(gap == u"\r\n" || gap == u"\r" || gap == u"\n", where + ": gap \"" + Printable(gap) + "\"");
        } else {
            FUZZ_CHECK(row.data() == begin, where + ": first row does not start the text");
        }
        for (char16_t c : row) FUZZ_CHECK(!IsBreak(c), where + ": break inside a row");
        at = row.data() + row.size();
    }
    const std::u16string_view rest(at, static_cast<std::size_t>(end - at));
    if (d.lines.empty()) {
        FUZZ_CHECK(d.text.empty() || d.text == u"\r\n" || d.text == u"\r" || d.text == u"\n",
                   where + ": text without rows");
    } else {
        FUZZ_CHECK(rest.empty() || rest == u"\r\n" || rest == u"\r" || rest == u"\n",
                   where + ": after the last row \"" + Printable(rest) + "\"");
    }
}

void CheckRoundTrip(const std::vector<std::u16string_view>& rows, int encoding, std::uint32_t cuts,
                    const Where& where) {
    EncodeReport report;
    const std::string encoded = EncodeLines(rows, encoding, &report);
    const EncodeReport checked = CheckEncodable(rows, encoding);
    FUZZ_CHECK(report.unmappable == checked.unmappable && report.firstRow == checked.firstRow, where);

    // In pieces, as the batch program writes a large file: the bytes so far
    // are written out and cleared, and the encoder keeps its buffer.
    LineEncoder pieces(encoding);
    std::string joined;
    joined.reserve(encoded.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        pieces.AddLine(rows[i]);
        if ((cuts >> (i % 32)) & 1) {
            joined += pieces.Bytes();
            pieces.ClearBytes();
        }
    }
    pieces.Finish();
    joined += pieces.TakeBytes();
    FUZZ_CHECK(joined == encoded, where + ": pieces differ from the whole");
    FUZZ_CHECK(pieces.Rows() == static_cast<int>(rows.size()), where);

    if (checked.unmappable != 0) return;
    const DecodedText back = DecodeBytes(encoded, encoding);
    FUZZ_CHECK(back.lines.size() == rows.size(),
               where + ": " + std::to_string(rows.size()) + " rows became " + std::to_string(back.lines.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        FUZZ_CHECK(back.lines[i] == rows[i], where + ": row " + std::to_string(i + 1) + " \"" + Printable(rows[i]) +
                                                 "\" came back as \"" + Printable(back.lines[i]) + "\"");
}

bool WellPaired(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (U16_IS_LEAD(s[i]) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
            ++i;
        } else if (U16_IS_SURROGATE(s[i])) {
            return false;
        }
    }
    return true;
}

std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
    std::u16string out(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = Bytes(data, size);
    const std::uint32_t cuts = Hash(bytes);
    const int e = static_cast<int>(((cuts >> 16) ^ (cuts >> 5)) % kEncodingCount);
    const Where where{e};
    DecodedText decoded = DecodeBytes(bytes, e);
    CheckRows(decoded, where);
    const DecodedText moved = std::move(decoded);
    CheckRows(moved, Where{e, true});
    CheckRoundTrip(moved.lines, e, cuts, where);

    const std::string_view bom = Encoding(e).bom;
    const std::string_view body = bytes.substr(0, bom.size()) == bom ? bytes.substr(bom.size()) : bytes;
    if (e == kEncUtf8 && IsUtf8Bytes(bytes)) FUZZ_CHECK(ToUtf8(moved.text) == body, where + ": valid UTF-8 changed");
    if ((e == kEncUnicode || e == kEncBigEndian) && body.size() % 2 == 0) {
        const std::u16string units = Utf16Units(body, e == kEncBigEndian);
        if (WellPaired(units)) FUZZ_CHECK(moved.text == units, where + ": valid UTF-16 changed");
    }
    if (e == kEncAnsel) {
        UErrorCode err = U_ZERO_ERROR;
        const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
        FUZZ_CHECK(unorm2_isNormalized(nfc, moved.text.data(), static_cast<int32_t>(moved.text.size()), &err) &&
                       U_SUCCESS(err),
                   where + ": not composed");
        const std::size_t cut = bytes.empty() ? 0 : cuts % (bytes.size() + 1);
        TextDecoder decoder(e);
        std::u16string buffer;
        std::size_t used = 0;
        decoder.Decode(bytes.substr(0, cut), false, buffer, used);
        decoder.Decode(bytes.substr(cut), true, buffer, used);
        FUZZ_CHECK(std::u16string_view(buffer.data(), used) == moved.text,
                   where + ": in two pieces cut at " + std::to_string(cut));
    }
    return 0;
}
