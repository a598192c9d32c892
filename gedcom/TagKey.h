#pragma once
// A tag packed into one number, so that tables of tags compare and hash
// numbers instead of texts.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvistra::gedcom {

// A tag of one to eight ASCII characters as one number: the length in the top
// byte, below it seven bits for each character (the first one lowest). Two
// such tags have the same key exactly when they are the same text. 0 for the
// empty tag, a longer one and one with any other character: no table holds
// such a tag. Nearly every row asks, so the characters are taken without a
// loop.
[[gnu::always_inline]] constexpr std::uint64_t TagKey(std::u16string_view tag) {
    const std::size_t n = tag.size();
    if (n - 1 >= 8) return 0;  // also n == 0
    std::uint64_t key = std::uint64_t{n} << 56;
    char16_t all = 0;
    const auto take = [&](std::size_t i) {
        all |= tag[i];
        key |= std::uint64_t{tag[i]} << (7 * i);
    };
    switch (n) {
        case 8: take(7); [[fallthrough]];
        case 7: take(6); [[fallthrough]];
        case 6: take(5); [[fallthrough]];
        case 5: take(4); [[fallthrough]];
        case 4: take(3); [[fallthrough]];
        case 3: take(2); [[fallthrough]];
        case 2: take(1); [[fallthrough]];
        default: take(0);
    }
    return all < 0x80 ? key : 0;
}

}  // namespace kvistra::gedcom
