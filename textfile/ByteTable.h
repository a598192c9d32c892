#pragma once

// Single-byte code pages as tables of 256 characters. Not for use outside
// textfile/.

#include <array>
#include <string_view>

namespace kvistra::detail {

// A single-byte code page as a table: every byte is one character, decoded
// by the converter once (U+FFFD for a byte it cannot decode).
class ByteTable {
public:
    explicit ByteTable(int encoding);
    // False if some byte did not give exactly one character: then the
    // converter decodes.
    bool Whole() const { return whole_; }
    // The character of one byte; U+FFFD when the converter cannot decode it.
    char16_t Unit(int byte) const { return units_[static_cast<std::size_t>(byte)]; }
    // Some byte cannot be decoded (its unit is U+FFFD).
    bool Replaces() const { return replaces_; }

    // One character per byte into out.
    void Decode(std::string_view bytes, char16_t* out) const;

private:
    std::array<char16_t, 256> units_{};
    bool whole_ = true;
    bool replaces_ = false;
};

// The table of a single-byte entry, or null for the others.
const ByteTable* SingleByteTable(int encoding);

}  // namespace kvistra::detail
