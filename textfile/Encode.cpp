#include "Encode.h"

#include "Ansel.h"
#include "ByteTable.h"
#include "TextFileDetail.h"

#include <unicode/ucnv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace kvistra {

using namespace detail;

namespace {

constexpr std::size_t kEncodeChunk = std::size_t{1} << 16;  // UTF-16 units handed to ICU at a time

std::size_t BytesPerUnit(int encoding) {
    switch (encoding) {
        case kEncUtf8: return 3;
        case kEncUnicode:
        case kEncBigEndian: return 2;
        case kEncUtf7: return 4;
        default: return 1;
    }
}

// Which BMP characters the ANSI code page holds: the images of its 256 bytes.
class AnsiRepertoire {
public:
    explicit AnsiRepertoire(const ByteTable& table) {
        for (int b = 0; b < 256; ++b)
            if (const char16_t c = table.Unit(b); c != kReplacement) bits_[c >> 6] |= std::uint64_t{1} << (c & 63);
    }
    bool Holds(char16_t c) const { return (bits_[c >> 6] >> (c & 63)) & 1; }

private:
    std::array<std::uint64_t, 1024> bits_{};
};

bool AnsiHolds(char16_t c) {
    static const AnsiRepertoire repertoire{ByteTable(kEncAnsi)};
    return repertoire.Holds(c);
}

// Whether any unit of the text is half of a surrogate pair, four at a time.
bool HasSurrogate(std::u16string_view text) {
    constexpr std::uint64_t kTop5 = 0xF800F800F800F800ull, kSurrogates = 0xD800D800D800D800ull;
    std::size_t i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        if (ZeroLanes16((w & kTop5) ^ kSurrogates)) return true;
    }
    for (; i < text.size(); ++i)
        if ((text[i] & 0xF800) == 0xD800) return true;
    return false;
}

// Number of characters in a row that the encoding cannot hold.
int CountUnmappable(std::u16string_view line, int encoding) {
    if (encoding == kEncAnsel) return AnselUnencodable(line);
    // The UTF encodings hold everything but a lone surrogate.
    if (IsUnicodeEncoding(encoding) && !HasSurrogate(line)) return 0;
    int count = 0;
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 4 <= n) {
            std::uint64_t w;
            std::memcpy(&w, line.data() + i, 8);
            if ((w & 0xFF80FF80FF80FF80ull) == 0) {  // four ASCII characters
                i += 3;
                continue;
            }
        }
        const char16_t c = line[i];
        if (c < 0x80) continue;
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A whole pair is one character; a lone half is never writable.
            const bool pair = IsHigh(c) && i + 1 < n && IsLow(line[i + 1]);
            if (pair) ++i;
            if (!pair || !IsUnicodeEncoding(encoding)) ++count;
            continue;
        }
        if (encoding == kEncAscii || ((encoding == kEncAnsi || encoding == kEncUnknown) && !AnsiHolds(c))) ++count;
    }
    return count;
}

}  // namespace

struct LineEncoder::Converter {
    ConverterPtr cnv;
};

LineEncoder::LineEncoder(int encoding)
    : encoding_(Normalized(encoding)),
      direct_(encoding_ == kEncUtf8 || encoding_ == kEncUnicode || encoding_ == kEncBigEndian ||
              encoding_ == kEncAnsel) {
    // UTF-8, UTF-16 and ANSEL need no converter, and their rows wait for none.
    if (!direct_) cnv_.reset(new Converter{OpenConverter(encoding_)});
    if (!direct_ && !IsUnicodeEncoding(encoding_)) {
        UErrorCode err = U_ZERO_ERROR;
        static const UChar kQuestion = u'?';
        ucnv_setSubstString(cnv_->cnv.get(), &kQuestion, 1, &err);
    }
    const std::string_view bom = Encoding(encoding_).bom;
    if (!bom.empty()) {
        std::memcpy(Room(bom.size()), bom.data(), bom.size());
        used_ += bom.size();
    }
}

LineEncoder::~LineEncoder() = default;

char* LineEncoder::Room(std::size_t n) {
    // Grows by doubling, so that the zeros a larger size writes are paid
    // for once per doubling, not once per row.
    if (bytes_.size() - used_ < n) bytes_.resize(std::max(used_ + n, bytes_.size() * 2));
    return bytes_.data() + used_;
}

void LineEncoder::Reserve(std::size_t units) {
    // A byte a unit in the single-byte encodings, ANSEL and mostly UTF-8
    // (a character that takes more makes the bytes grow once more).
    const std::size_t bytes = used_ + units * (encoding_ == kEncUnicode || encoding_ == kEncBigEndian ? 2 : 1);
    if (bytes > bytes_.size()) bytes_.resize(bytes);
    if (!direct_) pending_.reserve(std::min(units, kEncodeChunk + 2));
}

void LineEncoder::AddLine(std::u16string_view line) {
    ++rows_;
    if (direct_) {
        if (const int n = AddDirect(line)) {
            if (report_.unmappable == 0) report_.firstRow = rows_;
            report_.unmappable += n;
        }
        return;
    }
    if (const int n = CountUnmappable(line, encoding_)) {
        if (report_.unmappable == 0) report_.firstRow = rows_;
        report_.unmappable += n;
    }
    pending_.append(line);
    pending_.append(u"\r\n");
    if (pending_.size() >= kEncodeChunk) Convert(false);
}

void LineEncoder::Finish() {
    if (!direct_) Convert(true);
}

namespace detail {

// One character of a row as UTF-8 at out; i moves past a surrogate pair.
// Returns the end of what was written; a lone surrogate is written as U+FFFD
// and counted in lone.
char* PutUtf8(std::u16string_view line, std::size_t& i, char* p, int& lone) {
    char32_t c = line[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
        if (IsHigh(static_cast<char16_t>(c)) && i + 1 < line.size() && IsLow(line[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (line[++i] - 0xDC00);
        } else {
            c = kReplacement;
            ++lone;
        }
    }
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

}  // namespace detail

namespace {

#if defined(__SSE2__)
// The units from i to the end of a row (fewer than eight), zero-padded to
// eight, read in whole words that end at the row's end, never beyond it.
inline __m128i LastUnits(std::u16string_view line, std::size_t i) {
    const char16_t* s = line.data();
    const std::size_t n = line.size(), avail = n - i;
    std::uint64_t lo = 0, hi = 0;
    if (avail >= 4) {
        std::memcpy(&lo, s + i, 8);
        if (avail > 4) {
            std::memcpy(&hi, s + n - 4, 8);
            hi >>= 16 * (8 - avail);
        }
    } else if (n >= 4) {
        std::memcpy(&lo, s + n - 4, 8);
        lo >>= 16 * (4 - avail);
    } else {
        for (std::size_t k = 0; k < avail; ++k) lo |= std::uint64_t{s[i + k]} << (16 * k);
    }
    return _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(lo)),
                              _mm_cvtsi64_si128(static_cast<long long>(hi)));
}

#endif

}  // namespace

namespace detail {

char* PutUtf8Row(std::u16string_view line, char* p, int& lone) {
    const std::size_t n = line.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight units at a time: their low bytes are written, and the ASCII
    // ones at the front are kept; the first other character follows on its
    // own. The last units of a row are taken from a copy padded with zeros.
    while (i < n) {
        const std::size_t avail = n - i;
        __m128i v;
        if (avail >= 8) {
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
        } else {
            v = LastUnits(line, i);
        }
        const __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128()))) &
                               0xFFFF;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
        std::size_t ascii = other == 0 ? 8 : static_cast<std::size_t>(__builtin_ctz(other)) / 2;
        if (ascii > avail) ascii = avail;
        p += ascii;
        i += ascii;
        if (i < n && ascii < 8) {
            p = PutUtf8(line, i, p, lone);
            ++i;
        }
    }
#else
    for (; i < n; ++i) p = PutUtf8(line, i, p, lone);
#endif
    return p;
}

}  // namespace detail

int LineEncoder::AddDirect(std::u16string_view line) {
    if (encoding_ == kEncAnsel) {
        // At most four bytes a unit (three marks and the letter), and the break.
        char* const begin = Room(line.size() * 4 + 2);
        int unencodable = 0;
        char* p = PutAnselRow(line, begin, unencodable);
        *p++ = '\r';
        *p++ = '\n';
        used_ += static_cast<std::size_t>(p - begin);
        return unencodable;
    }
    // At most three bytes a unit (a pair of four bytes is two units), the
    // break, and room for eight bytes written at once.
    char* const begin = Room(line.size() * 3 + 12);
    char* p = begin;
    int lone = 0;
    const std::size_t n = line.size();
    if (encoding_ == kEncUtf8) {
        p = PutUtf8Row(line, p, lone);
        *p++ = '\r';
        *p++ = '\n';
    } else {
        const bool big = encoding_ == kEncBigEndian;
        const auto put = [&p, big](char16_t u) {
            p[big ? 1 : 0] = static_cast<char>(u & 0xFF);
            p[big ? 0 : 1] = static_cast<char>(u >> 8);
            p += 2;
        };
        for (std::size_t i = 0; i < n; ++i) {
            const char16_t c = line[i];
            if (c < 0xD800 || c > 0xDFFF) {
                put(c);
            } else if (IsHigh(c) && i + 1 < n && IsLow(line[i + 1])) {
                put(c);
                put(line[++i]);
            } else {
                put(kReplacement);
                ++lone;
            }
        }
        put(u'\r');
        put(u'\n');
    }
    used_ += static_cast<std::size_t>(p - begin);
    return lone;
}

void LineEncoder::Convert(bool flush) {
    const UChar* src = pending_.data();
    const UChar* const srcEnd = src + pending_.size();
    std::size_t room = pending_.size() * BytesPerUnit(encoding_) + 16;
    for (;;) {
        char* target = Room(room);
        char* const limit = target + room;
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(cnv_->cnv.get(), &target, limit, &src, srcEnd, nullptr, flush, &err);
        used_ = static_cast<std::size_t>(target - bytes_.data());
        if (err != U_BUFFER_OVERFLOW_ERROR) break;
        room = room * 2;
    }
    pending_.clear();
}

EncodeReport CheckEncodable(const std::vector<std::u16string_view>& lines, int encoding) {
    encoding = Normalized(encoding);
    EncodeReport report;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const int n = CountUnmappable(lines[i], encoding)) {
            if (report.unmappable == 0) report.firstRow = static_cast<int>(i) + 1;
            report.unmappable += n;
        }
    }
    return report;
}

std::string EncodeLines(const std::vector<std::u16string_view>& lines, int encoding, EncodeReport* report) {
    LineEncoder encoder(encoding);
    // The text, and the room that the longest row asks for at the end.
    std::size_t units = 0, longest = 0;
    for (auto l : lines) {
        units += l.size() + 2;
        longest = std::max(longest, l.size());
    }
    encoder.Reserve(units + 4 * longest + 12);
    for (auto l : lines) encoder.AddLine(l);
    encoder.Finish();
    if (report) *report = encoder.Report();
    return encoder.TakeBytes();
}

std::string EncodeAnsi(const std::vector<std::u16string_view>& lines, EncodeReport* report) {
    return EncodeLines(lines, kEncAnsi, report);
}

}  // namespace kvistra
