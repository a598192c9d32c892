#include "Decode.h"

#include "TextFileDetail.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>

namespace kvistra {

using namespace detail;

namespace {

// Rows counted in a stream of units: breaks so far, whether the last unit
// was a CR (a LF right after it ends no further row) and whether units
// follow the last break (they make one more row).
struct BreakCount {
    std::size_t breaks = 0;
    bool prevCR = false;
    bool open = false;
    std::size_t Rows() const { return breaks + (open ? 1 : 0); }
};

void CountUnit(char16_t c, BreakCount& count) {
    if (c == u'\r') {
        ++count.breaks;
        count.prevCR = true;
        return;
    }
    if (c == u'\n' && !count.prevCR) ++count.breaks;
    count.prevCR = false;
}

// Breaks in single-byte or UTF-8 bytes, sixteen (or eight) bytes at a time.
void CountBytes(std::string_view bytes, BreakCount& count) {
    if (bytes.empty()) return;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // The first byte pairs with the last one of the piece before.
    CountUnit(static_cast<unsigned char>(*p++), count);
#if defined(__SSE2__)
    // A byte ends a row when it is a CR, or a LF whose byte before is no CR;
    // every such byte adds one to its lane, the lanes are summed before they
    // can overflow.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i lanes = zero;
        for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
            const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, cr),
                                              _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(v, lf)));
            lanes = _mm_sub_epi8(lanes, ends);
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count.breaks += static_cast<std::size_t>(_mm_cvtsi128_si64(sums) +
                                                 _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    count.prevCR = p[-1] == '\r';
#else
    std::uint64_t carry = count.prevCR ? 1 : 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t cr = ZeroBytes(w ^ (kEach8 * '\r')), lf = ZeroBytes(w ^ (kEach8 * '\n'));
        // A LF right after a CR ends no row of its own.
        count.breaks += HighBits8(cr | (lf & ~((cr << 8) | (carry << 7))));
        carry = cr >> 63;
    }
    count.prevCR = carry != 0;
#endif
    for (; p < end; ++p) CountUnit(static_cast<unsigned char>(*p), count);
    count.open = bytes.back() != '\r' && bytes.back() != '\n';
}

// Breaks in UTF-16 bytes (an even number of them), four units at a time.
void CountUtf16(std::string_view bytes, bool bigEndian, BreakCount& count) {
    if (bytes.empty()) return;
    const auto unit = [bigEndian](const char* q) {
        const auto a = static_cast<unsigned char>(q[0]), b = static_cast<unsigned char>(q[1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // Loaded as little-endian words, a big-endian CR reads 0x0D00.
    const std::uint64_t crLane = kEach16 * (bigEndian ? 0x0D00 : 0x000D),
                        lfLane = kEach16 * (bigEndian ? 0x0A00 : 0x000A);
    std::uint64_t carry = count.prevCR ? 1 : 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t cr = ZeroLanes16(w ^ crLane), lf = ZeroLanes16(w ^ lfLane);
        count.breaks += HighBits16(cr | (lf & ~((cr << 16) | (carry << 15))));
        carry = cr >> 63;
    }
    count.prevCR = carry != 0;
    for (; p < end; p += 2) CountUnit(unit(p), count);
    const char16_t last = unit(end - 2);
    count.open = last != u'\r' && last != u'\n';
}

void CountText(std::u16string_view text, BreakCount& count) {
    if (text.empty()) return;
    for (const char16_t c : text) CountUnit(c, count);
    count.open = text.back() != u'\r' && text.back() != u'\n';
}

}  // namespace

const char* NextBreak(const char* p, const char* const to) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; to - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))))
            return p + std::countr_zero(static_cast<unsigned>(m));
    }
#endif
    while (p < to && *p != '\r' && *p != '\n') ++p;
    return p;
}

struct RowCounter::Impl {
    explicit Impl(int e) : encoding(Normalized(e)), gate(Encoding(encoding).bom) {
        if (encoding == kEncUtf7) decoder = std::make_unique<TextDecoder>(encoding);
    }

    void Feed(std::string_view bytes, bool last) {
        if (decoder) {  // UTF-7 may write a break in base64: count the text
            std::size_t used = 0;
            if (scratch.size() < TextDecoder::MaxUnits(bytes.size()))
                scratch.resize(TextDecoder::MaxUnits(bytes.size()));
            decoder->Decode(bytes, last, scratch, used);
            CountText(std::u16string_view(scratch.data(), used), count);
            return;
        }
        if (!gate.Pass(bytes, last, head)) return;
        if (!head.empty()) Units(head);
        Units(bytes);
        // An odd byte at the end of UTF-16 is read as one U+FFFD.
        if (last && pending) {
            pending = false;
            count.open = true;
        }
    }

    void Units(std::string_view bytes) {
        if (encoding != kEncUnicode && encoding != kEncBigEndian) return CountBytes(bytes, count);
        const bool bigEndian = encoding == kEncBigEndian;
        if (pending && !bytes.empty()) {
            const char pair[2] = {pendingByte, bytes.front()};
            CountUtf16({pair, 2}, bigEndian, count);
            bytes.remove_prefix(1);
            pending = false;
        }
        if (bytes.size() % 2) {
            pending = true;
            pendingByte = bytes.back();
            bytes.remove_suffix(1);
        }
        CountUtf16(bytes, bigEndian, count);
    }

    int encoding;
    MarkGate gate;
    std::string head;
    BreakCount count;
    bool pending = false;  // UTF-16: the first byte of a unit whose second is still to come
    char pendingByte = 0;
    std::unique_ptr<TextDecoder> decoder;
    std::u16string scratch;
};

RowCounter::RowCounter(int encoding) : impl_(std::make_unique<Impl>(encoding)) {}
RowCounter::~RowCounter() = default;

void RowCounter::Feed(std::string_view bytes) { impl_->Feed(bytes, false); }

std::size_t RowCounter::Finish() {
    impl_->Feed({}, true);
    return impl_->count.Rows();
}

}  // namespace kvistra
