/*
 * Keeps rows as UTF-8 in one buffer with a 32-bit start offset for each row. The text is either
 * held elsewhere (Attach, later Rebase to a copy) or appended here into an own buffer that grows
 * by doubling. Line decodes the 1024-row block holding a row with DecodeUtf8 into one of two
 * slots, chosen by the parity of the block's number, so neighbouring blocks never evict each
 * other. Appending into a decoded block's range, Clear and Rebase each drop decoded blocks, so
 * those blocks are decoded again on the next read.
 */
#include "Utf8Rows.h"

#include "TextFileDetail.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace kvistra {

using namespace detail;

// Grows out by the most PutUtf8Row may write (three bytes a unit plus eight, within the twelve),
// then cuts it back to where writing stopped; the count of lone surrogates is not used.
void AppendUtf8(std::string& out, std::u16string_view row) {
    const std::size_t at = out.size();
    out.resize(at + row.size() * 3 + 12);
    int lone = 0;
    const char* end = PutUtf8Row(row, out.data() + at, lone);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

namespace {

// The second and later bytes of a sequence; the first byte limits the
// second one's range (no overlong forms, no surrogates, nothing past U+10FFFF).
bool Continues(unsigned char b, unsigned char lo = 0x80, unsigned char hi = 0xBF) { return b >= lo && b <= hi; }

}  // namespace

// A non-ASCII byte either starts a well-formed sequence of two to four bytes, taken whole, or
// becomes one U+FFFD with only that byte consumed, so a sequence cut short gives one U+FFFD per
// byte. At most one unit is written per byte consumed, which is why room for one unit a byte is
// enough.
std::size_t DecodeUtf8(std::string_view bytes, char16_t* out) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    char16_t* const begin = out;
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen bytes at a time, each widened to a unit; the ASCII ones at
        // the front are kept (out has room for a unit a byte), the first
        // other byte is decoded below.
        if (n - i >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
            const auto other = static_cast<unsigned>(_mm_movemask_epi8(v));
            // Bit k of the mask is set when byte k is not ASCII, so its lowest set bit counts the
            // ASCII bytes in front; the units stored past them are overwritten later.
            const std::size_t ascii = other == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(other));
            out += ascii;
            i += ascii;
            if (ascii == 16) continue;
        }
#endif
        // ASCII eight bytes at a time.
        if (n - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                for (int k = 0; k < 8; ++k) *out++ = s[i + static_cast<std::size_t>(k)];
                i += 8;
                continue;
            }
        }
        const unsigned char b = s[i];
        if (b < 0x80) {
            *out++ = b;
            ++i;
            continue;
        }
        const std::size_t left = n - i;
        char32_t c = kReplacement;
        std::size_t len = 1;
        // For example, C3 A9 gives (0x03 << 6) | 0x29 = U+00E9; lead bytes C0, C1 and F5 to FF
        // match no branch and become U+FFFD.
        if (b >= 0xC2 && b <= 0xDF && left >= 2 && Continues(s[i + 1])) {
            c = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && left >= 3 &&
                   Continues(s[i + 1], b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF) && Continues(s[i + 2])) {
            c = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4 && left >= 4 &&
                   Continues(s[i + 1], b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF) && Continues(s[i + 2]) &&
                   Continues(s[i + 3])) {
            c = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            len = 4;
        }
        // Above U+FFFF a surrogate pair is written, e.g. U+1F600: 0xF600 >> 10 = 0x3D gives D83D,
        // and 0xF600 & 0x3FF = 0x200 gives DE00.
        if (c >= 0x10000) {
            *out++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(c);
        }
        i += len;
    }
    return static_cast<std::size_t>(out - begin);
}

void Utf8Rows::Attach(std::string_view text) {
    Clear();
    own_.reset();
    capacity_ = 0;
    attached_ = true;
    bytes_ = text.data();
    size_ = text.size();
    // Row starts are 32-bit offsets, so longer text is refused.
    if (size_ > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Utf8Rows: over 4 GB of text");
    // A row begins after every break but the one at the very end; CR LF is one break.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    if (begin == end) return;
    starts_.reserve(text.size() / 16 + 16);
    starts_.push_back(0);
    for (const char* p = begin; p < end; ++p) {
        if (*p != '\n' && *p != '\r') continue;
        // For example, a CR LF b LF gives starts 0 and 3, and the LF at the very end adds no row.
        if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
        if (p + 1 < end) starts_.push_back(static_cast<std::uint32_t>(p + 1 - begin));
    }
}

void Utf8Rows::Rebase(std::string_view copy) {
    if (copy.size() != size_) throw std::logic_error("Utf8Rows::Rebase: not a copy of the rows");
    bytes_ = copy.data();
    attached_ = true;
    own_.reset();
    capacity_ = 0;
    // starts_ is kept as it is, so the copy must hold the same bytes (only its length is checked);
    // the decoded blocks are dropped so that later rows are decoded from the copy.
    for (Block& b : blocks_) b.first = -1;
}

std::string_view Utf8Rows::Row(int index) const {
    const auto i = static_cast<std::size_t>(index);
    const std::size_t begin = starts_[i];
    std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : size_;
    // Strips LF, then CR, so a row ends the same whether its break was LF, CR LF or a lone CR.
    if (end > begin && bytes_[end - 1] == '\n') --end;
    if (end > begin && bytes_[end - 1] == '\r') --end;
    return {bytes_ + begin, end - begin};
}

std::u16string_view Utf8Rows::Line(int index) const {
    const int first = index - index % kBlockRows;
    // first is index rounded down to a multiple of kBlockRows, and blocks alternate slots by
    // parity: index 2500 lies in the block from 2048 (slot 0), while rows 1024 to 2047 sit in slot
    // 1. index must lie in 0..Count()-1.
    Block& block = blocks_[static_cast<std::size_t>(first / kBlockRows) & 1];
    if (block.first != first) Decode(block, first);
    return block.rows[static_cast<std::size_t>(index - first)];
}

void Utf8Rows::Decode(Block& block, int first) const {
    const int last = std::min(Count(), first + kBlockRows);
    const std::size_t from = starts_[static_cast<std::size_t>(first)];
    const std::size_t to = static_cast<std::size_t>(last) < starts_.size() ? starts_[static_cast<std::size_t>(last)]
                                                                           : size_;
    // One unit a byte at most.
    if (block.text.size() < to - from) block.text.resize(to - from);
    block.rows.clear();
    char16_t* out = block.text.data();
    for (int i = first; i < last; ++i) {
        const std::string_view row = Row(i);
        const std::size_t units = DecodeUtf8(row, out);
        block.rows.emplace_back(out, units);
        out += units;
    }
    block.first = first;
}

void Utf8Rows::Clear() {
    starts_.clear();
    attached_ = false;
    bytes_ = own_.get();
    size_ = 0;
    for (Block& b : blocks_) b.first = -1;
}

void Utf8Rows::Reserve(std::size_t rows, std::size_t bytes) {
    starts_.reserve(rows);
    if (!attached_ && bytes > capacity_) Room(bytes - size_);
}

char* Utf8Rows::Room(std::size_t n) {
    if (size_ + n > capacity_) {
        // Grows to at least twice the capacity: a capacity of 4096 holding 4000 bytes, asked for
        // 200 more, becomes 8192; the old bytes are copied and bytes_ follows the new buffer.
        const std::size_t capacity = std::max({size_ + n, capacity_ * 2, std::size_t{4096}});
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (size_ > 0) std::memcpy(grown.get(), own_.get(), size_);
        own_ = std::move(grown);
        capacity_ = capacity;
        bytes_ = own_.get();
    }
    return own_.get() + size_;
}

void Utf8Rows::AppendUtf8Line(std::string_view row) {
    if (attached_) throw std::logic_error("Utf8Rows::AppendUtf8Line: the rows are someone else's");
    char* p = Room(row.size() + 1);
    if (!starts_.empty()) *p++ = '\n';
    const std::size_t start = static_cast<std::size_t>(p - own_.get());
    if (start + row.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Utf8Rows: over 4 GB of text");
    starts_.push_back(static_cast<std::uint32_t>(start));
    if (!row.empty()) std::memcpy(p, row.data(), row.size());
    size_ = start + row.size();
    const int last = Count() - 1;
    // A decoded block that covers the new row's index is dropped, e.g. the block from 1024 for row
    // 1500, since 1500 - 1024 < 1024.
    for (Block& b : blocks_)
        if (b.first >= 0 && last - b.first < kBlockRows) b.first = -1;
}

void Utf8Rows::AppendLine(std::u16string_view line) {
    if (attached_) throw std::logic_error("Utf8Rows::AppendLine: the rows are someone else's");
    // A break, three bytes a unit at most, and eight more written at once.
    char* const begin = Room(line.size() * 3 + 12);
    char* p = begin;
    if (!starts_.empty()) *p++ = '\n';
    // Only the row's start must fit a 32-bit offset, and that start is size_, or size_ plus one
    // for the break.
    if (size_ + 1 > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Utf8Rows: over 4 GB of text");
    starts_.push_back(static_cast<std::uint32_t>(size_ + static_cast<std::size_t>(p - begin)));
    int lone = 0;
    p = PutUtf8Row(line, p, lone);
    size_ += static_cast<std::size_t>(p - begin);
    // A block decoded before this row came is short of it.
    const int row = Count() - 1;
    for (Block& b : blocks_)
        if (b.first >= 0 && row - b.first < kBlockRows) b.first = -1;
}

}  // namespace kvistra
