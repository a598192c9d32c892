#pragma once
// A tag packed into one number, so that tables of tags compare and hash
// numbers instead of texts.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvistra::gedcom {

// A tag of one to eight ASCII characters as one number: the length in the top
// byte, below it seven bits for each character (the last one lowest). Two
// such tags have the same key exactly when they are the same text. 0 for the
// empty tag, a longer one and one with any other character: no table holds
// such a tag. The row reader (ReadRow) packs the tag in the same way as it
// reads it.
[[gnu::always_inline]] constexpr std::uint64_t TagKey(std::u16string_view tag) {
    const std::size_t n = tag.size();
    std::uint64_t key = 0;
    char16_t all = 0;
    for (const char16_t c : tag) {
        all |= c;
        key = key << 7 | c;
    }
    return n - 1 < 8 && all < 0x80 ? key | std::uint64_t{n} << 56 : 0;
}

}  // namespace kvistra::gedcom
