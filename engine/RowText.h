#pragma once
// The row that the correction stages work on, and a summary of its characters
// that lets a search rule a pattern out without looking at the row. Every
// change of the row goes through here and keeps the summary in step with it,
// so no stage can leave it behind the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvistra {

// One bit for each character (by its low six bits) that occurs in a text. A
// text can contain a pattern only when it has all of the pattern's bits.
constexpr std::uint64_t CharMask(std::u16string_view s) {
    std::uint64_t m0 = 0, m1 = 0;
    std::size_t i = 0;
    for (; i + 2 <= s.size(); i += 2) {
        m0 |= std::uint64_t{1} << (s[i] & 63);
        m1 |= std::uint64_t{1} << (s[i + 1] & 63);
    }
    if (i < s.size()) m0 |= std::uint64_t{1} << (s[i] & 63);
    return m0 | m1;
}
inline constexpr std::uint64_t kBlankBit = std::uint64_t{1} << (u' ' & 63);

class RowText {
public:
    operator std::u16string_view() const { return text_; }
    // The bits of the row's characters (CharMask), and perhaps a few more: a
    // change that only takes characters away keeps the bits it had.
    std::uint64_t Mask() const { return mask_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    // The row becomes v (which must not point into the row).
    void Assign(std::u16string_view v) {
        text_.assign(v);
        mask_ = CharMask(v);
    }
    // The row becomes v and one blank (v must not point into the row).
    void AssignPlusBlank(std::u16string_view v) {
        text_.assign(v).push_back(u' ');
        mask_ = CharMask(v) | kBlankBit;
    }
    // The row becomes what write leaves in it; its bits are worked out anew.
    template <class Write>
    void Rewrite(Write&& write) {
        write(text_);
        mask_ = CharMask(text_);
    }
    // The same for a text made only of characters among bits (those of the
    // text it was made from), which then stand for the row.
    template <class Write>
    void RewriteWithin(std::uint64_t bits, Write&& write) {
        write(text_);
        mask_ = bits;
    }

    // Changes that only take characters away.
    void Clear() { text_.clear(); }
    // Removes every c.
    void Erase(char16_t c) { std::erase(text_, c); }
    // Removes the characters of code 32 and below at both ends; most rows lose
    // at most one trailing blank.
    void Trim() {
        std::size_t e = text_.size();
        while (e > 0 && text_[e - 1] <= 32) --e;
        if (e != text_.size()) text_.resize(e);
        std::size_t b = 0;
        while (b < text_.size() && text_[b] <= 32) ++b;
        if (b != 0) text_.erase(0, b);
    }
    // Trimmed, then one blank.
    void TrimPlusBlank() {
        Trim();
        text_.push_back(u' ');
        mask_ |= kBlankBit;
    }

private:
    std::u16string text_;
    std::uint64_t mask_ = 0;
};

}  // namespace kvistra
