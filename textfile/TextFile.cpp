#include "TextFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace kvistra {

// Whether the ANSI code page holds a character (defined with the byte tables).
static bool AnsiHolds(char16_t c);

namespace {

constexpr std::array<EncodingInfo, kEncodingCount> kEncodings{{
    {u"okänd", kAnsiCodePage, {}, u"Corr_Default.ged"},
    {u"ASCII", "US-ASCII", {}, u"Corr_ASCII.ged"},
    {u"UTF-7", "UTF-7", {}, u"Corr_UTF-7.ged"},
    {u"UTF-8", "UTF-8", "\xEF\xBB\xBF", u"Corr_UTF-8.ged"},
    {u"UNICODE", "UTF-16LE", "\xFF\xFE", u"Corr_UNICODE.ged"},
    {u"ANSI", kAnsiCodePage, {}, u"Corr_ANSI.ged"},
    {u"Big-endian", "UTF-16BE", "\xFE\xFF", u"Corr_Big_e.ged"},
}};

struct Alias {
    std::string_view name;
    int encoding;
};
constexpr std::array<Alias, 8> kAliases{{
    {"utf-8", kEncUtf8},
    {"utf8", kEncUtf8},
    {"utf-16le", kEncUnicode},
    {"utf-16be", kEncBigEndian},
    {"cp1252", kEncAnsi},
    {"windows-1252", kEncAnsi},
    {"us-ascii", kEncAscii},
    {"utf7", kEncUtf7},
}};

constexpr std::size_t kReadChunk = std::size_t{1} << 20;
constexpr std::size_t kEncodeChunk = std::size_t{1} << 16;  // UTF-16 units handed to ICU at a time
constexpr char16_t kReplacement = 0xFFFD;

bool IsUnicodeEncoding(int e) { return e == kEncUtf7 || e == kEncUtf8 || e == kEncUnicode || e == kEncBigEndian; }

int Normalized(int index) { return index >= 0 && index < kEncodingCount ? index : kEncUnknown; }

// Every byte sequence that the converter cannot decode becomes one U+FFFD; a
// single-byte code page would otherwise give U+001A.
void U_CALLCONV ToUnicodeReplace(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                 UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, err);
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(int encoding) {
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr cnv(ucnv_open(Encoding(encoding).converter, &err));
    if (U_FAILURE(err)) cnv.reset();
    return cnv;
}

// Large buffers are filled once from end to end: huge pages save most of
// their page faults.
void PreferHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::size_t BytesPerUnit(int encoding) {
    switch (encoding) {
        case kEncUtf8: return 3;
        case kEncUnicode:
        case kEncBigEndian: return 2;
        case kEncUtf7: return 4;
        default: return 1;
    }
}

// Holds back the first bytes of a file until it is clear whether they are
// the encoding's mark, which is skipped; any other bytes are text.
class MarkGate {
public:
    explicit MarkGate(std::string_view mark) : mark_(mark) {}

    // False while the question is open (all of bytes are held back). Once it
    // is settled, head is what was held back as text (empty for the mark) and
    // bytes is the rest of the piece; later pieces pass untouched.
    bool Pass(std::string_view& bytes, bool last, std::string& head) {
        head.clear();
        if (settled_) return true;
        while (!bytes.empty() && held_.size() < mark_.size()) {
            held_.push_back(bytes.front());
            bytes.remove_prefix(1);
        }
        const bool markSoFar = mark_.starts_with(held_);
        if (markSoFar && held_.size() < mark_.size() && !last) return false;
        settled_ = true;
        if (!(markSoFar && held_.size() == mark_.size())) head = held_;
        held_.clear();
        return true;
    }

private:
    std::string_view mark_;
    std::string held_;
    bool settled_ = false;
};

// Rows counted in a stream of units: breaks so far, whether the last unit
// was a CR (a LF right after it ends no further row) and whether units
// follow the last break (they make one more row).
struct BreakCount {
    std::size_t breaks = 0;
    bool prevCR = false;
    bool open = false;
    std::size_t Rows() const { return breaks + (open ? 1 : 0); }
};

constexpr std::uint64_t kEach8 = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kEach16 = 0x0001000100010001ull, kLow15 = 0x7FFF7FFF7FFF7FFFull;

// The high bit of every byte (lane of 16 bits) of w that is zero, exactly.
[[maybe_unused]] std::uint64_t ZeroBytes(std::uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); }
std::uint64_t ZeroLanes16(std::uint64_t w) { return ~(((w & kLow15) + kLow15) | w | kLow15); }
// How many lanes have their high bit set, when no other bit is (a sum by
// multiplication: no popcount instruction is assumed).
[[maybe_unused]] std::size_t HighBits8(std::uint64_t m) { return static_cast<std::size_t>(((m >> 7) * kEach8) >> 56); }
std::size_t HighBits16(std::uint64_t m) { return static_cast<std::size_t>(((m >> 15) * kEach16) >> 48); }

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
    const std::uint64_t crLane = kEach16 * (bigEndian ? 0x0D00 : 0x000D), lfLane = kEach16 * (bigEndian ? 0x0A00 : 0x000A);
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

// Makes room for about units characters in a buffer that is filled once from
// end to end.
void PrepareBuffer(std::u16string& buffer, std::size_t units) {
    buffer.reserve(units);
    PreferHugePages(buffer.data(), buffer.capacity() * sizeof(char16_t));
    buffer.resize(units);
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

// Validates UTF-8 piece by piece (a sequence may span two pieces): the
// well-formed byte sequences of the Unicode standard, so no overlong forms,
// no surrogates and nothing above U+10FFFF.
class Utf8Validator {
public:
    bool Feed(std::string_view bytes) {
        if (!ok_) return false;
        auto p = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto end = p + bytes.size();
        while (p < end) {
            if (need_ == 0) {
                while (end - p >= 8) {
                    std::uint64_t w;
                    std::memcpy(&w, p, 8);
                    if (w & 0x8080808080808080ull) break;
                    p += 8;
                }
                if (p == end) break;
                const unsigned char b = *p++;
                if (b < 0x80) continue;
                if (b < 0xC2 || b > 0xF4) return ok_ = false;
                if (b < 0xE0) {
                    need_ = 1;
                } else if (b < 0xF0) {
                    need_ = 2;
                    lo_ = b == 0xE0 ? 0xA0 : 0x80;
                    hi_ = b == 0xED ? 0x9F : 0xBF;
                } else {
                    need_ = 3;
                    lo_ = b == 0xF0 ? 0x90 : 0x80;
                    hi_ = b == 0xF4 ? 0x8F : 0xBF;
                }
                continue;
            }
            const unsigned char b = *p++;
            if (b < lo_ || b > hi_) return ok_ = false;
            lo_ = 0x80;
            hi_ = 0xBF;
            --need_;
        }
        return true;
    }
    bool Complete() const { return ok_ && need_ == 0; }

private:
    int need_ = 0;
    unsigned char lo_ = 0x80, hi_ = 0xBF;
    bool ok_ = true;
};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};


// Opens a file for reading; a folder is refused with EISDIR. Returns -1 with errno set.
int OpenForReading(const std::string& path, struct stat& st) {
    const int fd = OpenInputFile(path);
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// ---------------------------------------------------------------- table

const EncodingInfo& Encoding(int index) { return kEncodings[static_cast<std::size_t>(Normalized(index))]; }

std::string ToUtf8(std::u16string_view text) {
    std::string out(text.size() * 3, '\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &err);
    out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(len) : 0);
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &err);
    out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(len) : 0);
    return out;
}

int FindEncoding(std::string_view name) {
    const std::u16string wide = FromUtf8(name);
    for (int i = 0; i < kEncodingCount; ++i) {
        const std::u16string_view text = kEncodings[static_cast<std::size_t>(i)].text;
        UErrorCode err = U_ZERO_ERROR;
        if (u_strCaseCompare(wide.data(), static_cast<int32_t>(wide.size()), text.data(),
                             static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &err) == 0 &&
            U_SUCCESS(err))
            return i;
    }
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    for (const Alias& a : kAliases)
        if (a.name == lower) return a.encoding;
    return -1;
}

// ---------------------------------------------------------------- reading

DecodedText& DecodedText::operator=(DecodedText&& other) noexcept {
    if (this == &other) return *this;
    const char16_t* oldBegin = other.text.data();
    const char16_t* oldEnd = oldBegin + other.text.size();
    text = std::move(other.text);
    lines = std::move(other.lines);
    other.text.clear();
    other.lines.clear();
    // A short text moves by copy: point the views at the new buffer.
    if (text.data() != oldBegin) {
        for (auto& l : lines)
            if (l.data() >= oldBegin && l.data() <= oldEnd)
                l = std::u16string_view(text.data() + (l.data() - oldBegin), l.size());
    }
    return *this;
}

std::size_t SplitCompleteRows(std::u16string_view text, bool last, std::vector<std::u16string_view>& lines) {
    const char16_t* const begin = text.data();
    const char16_t* const end = begin + text.size();
    const char16_t* start = begin;
    // A break at q ends the row from start; the LF of a CR LF ends nothing
    // (start is already past it). False: a CR at the very end of an
    // unfinished text, whose LF may still come.
    const auto take = [&](const char16_t* q) {
        if (q < start) return true;
        if (*q == u'\r' && q + 1 == end && !last) return false;
        lines.emplace_back(start, static_cast<std::size_t>(q - start));
        start = q + 1;
        if (*q == u'\r' && start < end && *start == u'\n') ++start;
        return true;
    };
    const char16_t* p = begin;
#if defined(__SSE2__)
    // Eight characters at a time; every break among them in turn.
    for (; end - p >= 8; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('\r')),
                                            _mm_cmpeq_epi16(v, _mm_set1_epi16('\n')));
        for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(breaks)) & 0x5555u; m != 0; m &= m - 1)
            if (!take(p + __builtin_ctz(m) / 2)) return static_cast<std::size_t>(start - begin);
    }
#endif
    for (; p < end; ++p)
        if ((*p == u'\r' || *p == u'\n') && !take(p)) return static_cast<std::size_t>(start - begin);
    if (last && start < end) {
        lines.emplace_back(start, static_cast<std::size_t>(end - start));
        start = end;
    }
    return static_cast<std::size_t>(start - begin);
}

void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines) {
    lines.clear();
    // Rows have more than eight characters on average in any real file; the
    // part of the reserve that stays unused is never touched.
    lines.reserve(text.size() / 8 + 16);
    PreferHugePages(lines.data(), lines.capacity() * sizeof(std::u16string_view));
    SplitCompleteRows(text, true, lines);
}

// ---------------------------------------------------------------- pieces

// A single-byte code page as a table: every byte is one character, decoded
// by the converter once (U+FFFD for a byte it cannot decode).
class ByteTable {
public:
    explicit ByteTable(int encoding) {
        ConverterPtr cnv = OpenConverter(encoding);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setToUCallBack(cnv.get(), ToUnicodeReplace, nullptr, nullptr, nullptr, &status);
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            UChar out[4];
            UErrorCode err = U_ZERO_ERROR;
            ucnv_reset(cnv.get());
            const int32_t n = ucnv_toUChars(cnv.get(), out, 4, &byte, 1, &err);
            whole_ = whole_ && U_SUCCESS(err) && n == 1;
            units_[static_cast<std::size_t>(b)] = n >= 1 ? out[0] : kReplacement;
        }
    }
    // False if some byte did not give exactly one character: then the
    // converter decodes.
    bool Whole() const { return whole_; }
    // The character of one byte; U+FFFD when the converter cannot decode it.
    char16_t Unit(int byte) const { return units_[static_cast<std::size_t>(byte)]; }

    void Decode(std::string_view bytes, char16_t* out) const {
        const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t n = bytes.size();
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            if (_mm_movemask_epi8(v) == 0) {  // sixteen ASCII bytes: the table is the identity there
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
                continue;
            }
            for (std::size_t k = i; k < i + 16; ++k) out[k] = units_[src[k]];
        }
#endif
        for (; i < n; ++i) out[i] = units_[src[i]];
    }

private:
    std::array<char16_t, 256> units_{};
    bool whole_ = true;
};

// The table of a single-byte entry, or null for the others.
const ByteTable* SingleByteTable(int encoding) {
    static const ByteTable ansi(kEncAnsi), ascii(kEncAscii);
    const ByteTable* table = encoding == kEncAnsi || encoding == kEncUnknown ? &ansi
                             : encoding == kEncAscii                      ? &ascii
                                                                          : nullptr;
    return table && table->Whole() ? table : nullptr;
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

static bool AnsiHolds(char16_t c) {
    static const AnsiRepertoire repertoire{ByteTable(kEncAnsi)};
    return repertoire.Holds(c);
}

struct TextDecoder::Impl {
    explicit Impl(int e)
        : encoding(Normalized(e)), cnv(OpenConverter(encoding)), gate(Encoding(encoding).bom),
          table(SingleByteTable(encoding)) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setToUCallBack(cnv.get(), ToUnicodeReplace, nullptr, nullptr, nullptr, &status);
    }

    void Convert(std::string_view bytes, bool last, std::u16string& buffer, std::size_t& used) {
        if (table) {
            if (buffer.size() - used < bytes.size()) buffer.resize(used + bytes.size() + 64);
            table->Decode(bytes, buffer.data() + used);
            used += bytes.size();
            return;
        }
        const char* src = bytes.data();
        const char* const srcEnd = src + bytes.size();
        for (;;) {
            UChar* target = buffer.data() + used;
            UErrorCode err = U_ZERO_ERROR;
            ucnv_toUnicode(cnv.get(), &target, buffer.data() + buffer.size(), &src, srcEnd, nullptr, last, &err);
            used = static_cast<std::size_t>(target - buffer.data());
            if (err != U_BUFFER_OVERFLOW_ERROR) break;
            buffer.resize(buffer.size() + buffer.size() / 4 + 64);
        }
    }

    int encoding;
    ConverterPtr cnv;
    MarkGate gate;
    const ByteTable* table;
    std::string head;
};

TextDecoder::TextDecoder(int encoding) : impl_(std::make_unique<Impl>(encoding)) {}
TextDecoder::~TextDecoder() = default;

void TextDecoder::Decode(std::string_view bytes, bool last, std::u16string& buffer, std::size_t& used) {
    Impl& d = *impl_;
    if (!d.gate.Pass(bytes, last, d.head)) return;
    if (!d.head.empty()) d.Convert(d.head, last && bytes.empty(), buffer, used);
    d.Convert(bytes, last, buffer, used);
}

struct RowCounter::Impl {
    explicit Impl(int e) : encoding(Normalized(e)), gate(Encoding(encoding).bom) {
        if (encoding == kEncUtf7) decoder = std::make_unique<TextDecoder>(encoding);
    }

    void Feed(std::string_view bytes, bool last) {
        if (decoder) {  // UTF-7 may write a break in base64: count the text
            std::size_t used = 0;
            if (scratch.size() < TextDecoder::MaxUnits(bytes.size())) scratch.resize(TextDecoder::MaxUnits(bytes.size()));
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

namespace {
std::size_t ExpectedUnits(std::size_t bytes, int encoding) {
    return encoding == kEncUnicode || encoding == kEncBigEndian ? bytes / 2 + 1 : bytes;
}
}  // namespace

DecodedText DecodeBytes(std::string_view bytes, int encoding) {
    encoding = Normalized(encoding);
    DecodedText result;
    PrepareBuffer(result.text, ExpectedUnits(bytes.size(), encoding) + 16);
    std::size_t used = 0;
    TextDecoder(encoding).Decode(bytes, true, result.text, used);
    result.text.resize(used);
    SplitLines(result.text, result.lines);
    return result;
}

bool ReadTextFile(const std::string& path, int encoding, DecodedText& out, std::string& error) {
    encoding = Normalized(encoding);
    struct stat st {};
    Fd fd(OpenForReading(path, st));
    if (fd.get() < 0) {
        error = ReadErrorMessage(path, errno);
        return false;
    }
    const std::size_t size = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : kReadChunk;
    DecodedText result;
    PrepareBuffer(result.text, ExpectedUnits(size, encoding) + 16);
    std::size_t used = 0;
    TextDecoder decoder(encoding);
    std::unique_ptr<char[]> buf(new char[kReadChunk]);
    for (;;) {
        const ssize_t got = ReadFull(fd.get(), buf.get(), kReadChunk);
        if (got < 0) {
            error = ReadErrorMessage(path, errno);
            return false;
        }
        const bool last = static_cast<std::size_t>(got) < kReadChunk;
        decoder.Decode(std::string_view(buf.get(), static_cast<std::size_t>(got)), last, result.text, used);
        if (last) break;
    }
    result.text.resize(used);
    SplitLines(result.text, result.lines);
    out = std::move(result);
    return true;
}

bool IsUtf8Bytes(std::string_view bytes) {
    Utf8Validator v;
    v.Feed(bytes);
    return v.Complete();
}

bool IsUtf8File(const std::string& path) {
    struct stat st {};
    Fd fd(OpenForReading(path, st));
    if (fd.get() < 0) return false;
    std::unique_ptr<char[]> buf(new char[kReadChunk]);
    Utf8Validator v;
    for (;;) {
        const ssize_t got = ReadFull(fd.get(), buf.get(), kReadChunk);
        if (got < 0) return false;
        if (!v.Feed(std::string_view(buf.get(), static_cast<std::size_t>(got)))) return false;
        if (static_cast<std::size_t>(got) < kReadChunk) break;
    }
    return v.Complete();
}

int GuessReadEncoding(const std::string& path) {
    struct stat st {};
    {
        Fd fd(OpenForReading(path, st));
        if (fd.get() < 0) return kEncUnknown;
        char head[2];
        const ssize_t got = ReadFull(fd.get(), head, 2);
        if (got == 2 && std::string_view(head, 2) == Encoding(kEncUnicode).bom) return kEncUnicode;
        if (got == 2 && std::string_view(head, 2) == Encoding(kEncBigEndian).bom) return kEncBigEndian;
    }
    return IsUtf8File(path) ? kEncUtf8 : kEncUnknown;
}

int GuessReadEncodingOfBytes(std::string_view bytes) {
    if (bytes.starts_with(Encoding(kEncUnicode).bom)) return kEncUnicode;
    if (bytes.starts_with(Encoding(kEncBigEndian).bom)) return kEncBigEndian;
    return IsUtf8Bytes(bytes) ? kEncUtf8 : kEncUnknown;
}

bool SurveyFile(const std::string& path, int encoding, FileSurvey& out, std::string& error) {
    struct stat st {};
    // Not even opened: the last reader of a pipe to close it throws away
    // what is waiting in it.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        out = FileSurvey{};
        out.regular = false;
        return true;
    }
    Fd fd(OpenForReading(path, st));
    if (fd.get() < 0) {
        error = ReadErrorMessage(path, errno);
        return false;
    }
    FileSurvey survey;
    if (!S_ISREG(st.st_mode)) {
        survey.regular = false;
        out = survey;
        return true;
    }
    // The guess: a UTF-16 mark decides at once; otherwise the rows are
    // counted both ways until the whole file has shown whether it is UTF-8.
    const bool guess = encoding < 0;
    std::unique_ptr<RowCounter> counter, utf8Counter;
    Utf8Validator validator;
    bool validUtf8 = true;
    std::unique_ptr<char[]> buf(new char[kReadChunk]);
    for (bool first = true;; first = false) {
        const ssize_t got = ReadFull(fd.get(), buf.get(), kReadChunk);
        if (got < 0) {
            error = ReadErrorMessage(path, errno);
            return false;
        }
        const std::string_view piece(buf.get(), static_cast<std::size_t>(got));
        if (first) {
            if (guess && piece.starts_with(Encoding(kEncUnicode).bom)) encoding = kEncUnicode;
            else if (guess && piece.starts_with(Encoding(kEncBigEndian).bom)) encoding = kEncBigEndian;
            counter = std::make_unique<RowCounter>(encoding < 0 ? kEncUnknown : encoding);
            if (encoding < 0) utf8Counter = std::make_unique<RowCounter>(kEncUtf8);
        }
        survey.bytes += piece.size();
        counter->Feed(piece);
        if (utf8Counter && validUtf8) {
            validUtf8 = validator.Feed(piece);
            utf8Counter->Feed(piece);
        }
        if (piece.size() < kReadChunk) break;
    }
    validUtf8 = validUtf8 && validator.Complete();
    if (encoding < 0) {
        encoding = validUtf8 ? kEncUtf8 : kEncUnknown;
        if (validUtf8) counter = std::move(utf8Counter);
    }
    survey.encoding = Normalized(encoding);
    survey.rows = counter->Finish();
    out = survey;
    return true;
}

// ---------------------------------------------------------------- writing

struct LineEncoder::Converter {
    ConverterPtr cnv;
};

LineEncoder::LineEncoder(int encoding)
    : encoding_(Normalized(encoding)), cnv_(new Converter{OpenConverter(encoding_)}),
      direct_(encoding_ == kEncUtf8 || encoding_ == kEncUnicode || encoding_ == kEncBigEndian) {
    if (!IsUnicodeEncoding(encoding_)) {
        UErrorCode err = U_ZERO_ERROR;
        static const UChar kQuestion = u'?';
        ucnv_setSubstString(cnv_->cnv.get(), &kQuestion, 1, &err);
    }
    const std::string_view bom = Encoding(encoding_).bom;
    if (!bom.empty()) {
        std::memcpy(Room(bom.size()), bom.data(), bom.size());
        used_ += bom.size();
    }
    pending_.reserve(kEncodeChunk + 1024);
}

LineEncoder::~LineEncoder() = default;

char* LineEncoder::Room(std::size_t n) {
    // Grows by doubling, so that the zeros a larger size writes are paid
    // for once per doubling, not once per row.
    if (bytes_.size() - used_ < n) bytes_.resize(std::max(used_ + n, bytes_.size() * 2));
    return bytes_.data() + used_;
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

}  // namespace

int LineEncoder::AddDirect(std::u16string_view line) {
    // At most three bytes a unit (a pair of four bytes is two units), the
    // break, and room for eight bytes written at once.
    char* const begin = Room(line.size() * 3 + 12);
    char* p = begin;
    int lone = 0;
    const std::size_t n = line.size();
    if (encoding_ == kEncUtf8) {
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
            const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128()))) & 0xFFFF;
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
        ucnv_fromUnicode(cnv_->cnv.get(), &target, limit, &src, srcEnd, nullptr, flush,
                         &err);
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
    for (auto l : lines) encoder.AddLine(l);
    encoder.Finish();
    if (report) *report = encoder.Report();
    return encoder.TakeBytes();
}

std::string EncodeAnsi(const std::vector<std::u16string_view>& lines, EncodeReport* report) {
    return EncodeLines(lines, kEncAnsi, report);
}

// Reads until the buffer is full or the file ends; -1 on error (errno set).
ssize_t ReadFull(int fd, char* buf, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buf + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

std::string ReadErrorMessage(const std::string& path, int err) {
    if (err == kNotAFile) return "Kan inte läsa " + path + ": det är ingen vanlig fil";
    return "Kan inte läsa " + path + ": " + std::strerror(err);
}

int OpenInputFile(const std::string& path) {
    // Non-blocking, so that a named pipe without a writer does not wait for
    // ever in open(); reads then see its end at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (S_ISDIR(st.st_mode)) err = EISDIR;
    // A device (/dev/zero, a terminal) may never end: only files and pipes.
    else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) err = kNotAFile;
    else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        err = errno;
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

std::string WriteErrorMessage(const std::string& path, int err) {
    return "Kan inte skriva " + path + ": " + std::strerror(err);
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool ReplacingFile::Fail(std::string& error, int err) {
    Abandon();
    error = WriteErrorMessage(path_, err);
    return false;
}

bool ReplacingFile::Open(const std::string& path, std::string& error) {
    Abandon();
    path_ = path;
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = dir + (slash == std::string::npos ? "/." : ".") + name + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Fail(error, errno);
    fd_ = fd;
    temp_ = pattern;
    // The new file gets the old one's permissions, or the usual ones for a new file.
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : NewFileMode();
    if (::fchmod(fd_, mode) != 0) return Fail(error, errno);
    return true;
}

bool ReplacingFile::Write(std::string_view bytes, std::string& error) {
    if (fd_ < 0) return Fail(error, EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(error, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReplacingFile::Truncate(std::string& error) {
    if (fd_ < 0) return Fail(error, EBADF);
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return Fail(error, errno);
    return true;
}

bool ReplacingFile::Commit(std::string& error) {
    if (fd_ < 0) return Fail(error, EBADF);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail(error, errno);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return Fail(error, errno);
    temp_.clear();
    return true;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
    ReplacingFile file;
    return file.Open(path, error) && file.Write(bytes, error) && file.Commit(error);
}

// ---------------------------------------------------------------- names

std::string OutputName(const std::string& sourcePath, std::u16string_view ending) {
    const std::size_t slash = sourcePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name = std::string_view(sourcePath).substr(nameStart);
    const std::string end8 = ToUtf8(ending);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::string out;
    bool replaced = false;
    for (std::size_t i = 0; i < name.size();) {
        if (i + 4 <= name.size() && name[i] == '.' && lower(name[i + 1]) == 'g' && lower(name[i + 2]) == 'e' &&
            lower(name[i + 3]) == 'd') {
            out += end8;
            replaced = true;
            i += 4;
        } else {
            out += name[i++];
        }
    }
    if (!replaced) out += end8;
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    return sourcePath.substr(0, nameStart) + out;
}

}  // namespace kvistra
