#include "Ansel.h"

#include "TextFileDetail.h"

#include <unicode/unorm2.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kvistra::detail {

namespace {

// The bytes above 0x7F that ANSEL defines. Marks come before their letter.
// Read only: 0xC7 (ß) and 0xCD, 0xCE (the midline e and o, read as e and o):
// ß is written as 0xCF, the GEDCOM addition. Written only: Ð as Đ.
struct AnselByte {
    unsigned char byte;
    char16_t unit;
    bool mark;
    bool written = true;  // the byte the character is written as
    bool read = true;     // the character the byte is read as
};
constexpr AnselByte kAnselBytes[] = {
    {0xA1, u'\u0141', false},               // Ł
    {0xA2, u'\u00D8', false},               // Ø
    {0xA3, u'\u0110', false},               // Đ
    {0xA3, u'\u00D0', false, true, false},  // Ð, written as Đ
    {0xA4, u'\u00DE', false},               // Þ
    {0xA5, u'\u00C6', false},               // Æ
    {0xA6, u'\u0152', false},               // Œ
    {0xA7, u'\u02B9', false},               // soft sign
    {0xA8, u'\u00B7', false},               // middle dot
    {0xA9, u'\u266D', false},               // music flat
    {0xAA, u'\u00AE', false},               // ®
    {0xAB, u'\u00B1', false},               // ±
    {0xAC, u'\u01A0', false},               // Ơ
    {0xAD, u'\u01AF', false},               // Ư
    {0xAE, u'\u02BC', false},               // alif
    {0xB0, u'\u02BB', false},               // ayn
    {0xB1, u'\u0142', false},               // ł
    {0xB2, u'\u00F8', false},               // ø
    {0xB3, u'\u0111', false},               // đ
    {0xB4, u'\u00FE', false},               // þ
    {0xB5, u'\u00E6', false},               // æ
    {0xB6, u'\u0153', false},               // œ
    {0xB7, u'\u02BA', false},               // hard sign
    {0xB8, u'\u0131', false},               // dotless i
    {0xB9, u'\u00A3', false},               // £
    {0xBA, u'\u00F0', false},               // ð
    {0xBC, u'\u01A1', false},               // ơ
    {0xBD, u'\u01B0', false},               // ư
    {0xBE, u'\u25A1', false},               // empty box (GEDCOM)
    {0xBF, u'\u25A0', false},               // black box (GEDCOM)
    {0xC0, u'\u00B0', false},               // °
    {0xC1, u'\u2113', false},               // script l
    {0xC2, u'\u2117', false},               // ℗
    {0xC3, u'\u00A9', false},               // ©
    {0xC4, u'\u266F', false},               // music sharp
    {0xC5, u'\u00BF', false},               // ¿
    {0xC6, u'\u00A1', false},               // ¡
    {0xC7, u'\u00DF', false, false},        // ß (later ANSEL)
    {0xC8, u'\u20AC', false},               // € (later ANSEL)
    {0xCD, u'e', false, false},             // midline e (GEDCOM)
    {0xCE, u'o', false, false},             // midline o (GEDCOM)
    {0xCF, u'\u00DF', false},               // ß (GEDCOM)
    {0xE0, u'\u0309', true},                // hook above
    {0xE1, u'\u0300', true},                // grave
    {0xE2, u'\u0301', true},                // acute
    {0xE3, u'\u0302', true},                // circumflex
    {0xE4, u'\u0303', true},                // tilde
    {0xE5, u'\u0304', true},                // macron
    {0xE6, u'\u0306', true},                // breve
    {0xE7, u'\u0307', true},                // dot above
    {0xE8, u'\u0308', true},                // umlaut (diaeresis)
    {0xE9, u'\u030C', true},                // caron
    {0xEA, u'\u030A', true},                // ring above
    {0xEB, u'\uFE20', true},                // ligature, left half
    {0xEC, u'\uFE21', true},                // ligature, right half
    {0xED, u'\u0315', true},                // comma above right
    {0xEE, u'\u030B', true},                // double acute
    {0xEF, u'\u0310', true},                // candrabindu
    {0xF0, u'\u0327', true},                // cedilla
    {0xF1, u'\u0328', true},                // ogonek
    {0xF2, u'\u0323', true},                // dot below
    {0xF3, u'\u0324', true},                // double dot below
    {0xF4, u'\u0325', true},                // ring below
    {0xF5, u'\u0333', true},                // double underscore
    {0xF6, u'\u0332', true},                // underscore
    {0xF7, u'\u0326', true},                // comma below
    {0xF8, u'\u031C', true},                // right cedilla
    {0xF9, u'\u032E', true},                // breve below
    {0xFA, u'\uFE22', true},                // double tilde, left half
    {0xFB, u'\uFE23', true},                // double tilde, right half
    {0xFC, u'\u0338', true},                // slash through the letter (GEDCOM)
    {0xFE, u'\u0313', true},                // comma above
};

constexpr char16_t kMarkFirst = 0xE0;  // the marks are the bytes E0..FE
constexpr std::size_t kMarkCount = 0x1F;

struct ByteMeaning {
    std::array<char16_t, 256> unit{};
    std::array<std::uint8_t, 256> kind{};  // 0 undefined, 1 character, 2 mark
};

constexpr ByteMeaning MakeMeaning() {
    ByteMeaning m;
    for (int b = 0; b < 0x80; ++b) {
        m.unit[static_cast<std::size_t>(b)] = static_cast<char16_t>(b);
        m.kind[static_cast<std::size_t>(b)] = 1;
    }
    for (int b = 0x80; b < 0x100; ++b) m.unit[static_cast<std::size_t>(b)] = kReplacement;
    for (const AnselByte& a : kAnselBytes) {
        if (!a.read) continue;
        m.unit[a.byte] = a.unit;
        m.kind[a.byte] = a.mark ? 2 : 1;
    }
    return m;
}
constexpr ByteMeaning kMeaning = MakeMeaning();

bool IsMarkByte(unsigned char b) { return kMeaning.kind[b] == 2; }
bool IsBreak(unsigned char b) { return b == '\r' || b == '\n'; }

const UNormalizer2* Nfc() {
    static const UNormalizer2* nfc = [] {
        UErrorCode err = U_ZERO_ERROR;
        return unorm2_getNFCInstance(&err);
    }();
    return nfc;
}

// One ASCII letter with one mark composed, or 0 when they make no single
// character: the usual case, looked up without the normalizer.
class PairTable {
public:
    PairTable() {
        const UNormalizer2* nfc = Nfc();
        for (std::size_t m = 0; m < kMarkCount; ++m) {
            const auto byte = static_cast<unsigned char>(kMarkFirst + m);
            if (!IsMarkByte(byte)) continue;
            for (char16_t base = 0; base < 0x80; ++base) {
                const UChar32 c = unorm2_composePair(nfc, base, kMeaning.unit[byte]);
                if (c > 0 && c < 0x10000) composed_[m * 0x80 + base] = static_cast<char16_t>(c);
            }
        }
    }
    char16_t Composed(char16_t base, unsigned char mark) const { return composed_[(mark - kMarkFirst) * 0x80u + base]; }

private:
    std::array<char16_t, kMarkCount * 0x80> composed_{};
};

const PairTable& Pairs() {
    static const PairTable table;
    return table;
}

// ---------------------------------------------------------------- writing

// How a character up to U+2FFF is written: up to three marks and the letter
// (a sequence), a mark of its own that goes before the letter it follows,
// or nothing (ANSEL cannot hold it). Worked out once from the table and the
// canonical decompositions.
struct Written {
    std::uint8_t length = 0;  // 0: not writable
    bool mark = false;
    std::array<unsigned char, 4> bytes{};
};

constexpr char16_t kWrittenEnd = 0x3000;  // no character from here on is in ANSEL but the halves FE20..FE23

class WriteTable {
public:
    WriteTable() {
        std::array<unsigned char, 0x10000> byteOf{};  // the byte a table character is written as
        for (const AnselByte& a : kAnselBytes)
            if (a.written) byteOf[a.unit] = a.byte;
        for (char16_t c = 0x80; c < kWrittenEnd; ++c) {
            Written& w = table_[c];
            if (byteOf[c] != 0 && kMeaning.kind[byteOf[c]] == 2) {
                w.length = 1;
                w.mark = true;
                w.bytes[0] = byteOf[c];
                continue;
            }
            unsigned char marks[8];
            std::size_t count = 0;
            unsigned char letter = 0;
            if (Decompose(c, byteOf, marks, count, letter) && count <= 3) {
                std::memcpy(w.bytes.data(), marks, count);
                w.bytes[count] = letter;
                w.length = static_cast<std::uint8_t>(count + 1);
            }
        }
    }
    const Written& Of(char16_t c) const { return table_[c]; }

private:
    // The letter's byte and its marks, inner marks first: a character of the
    // table as itself, anything else by its canonical decomposition, one
    // step at a time (so "Ớ" is Ơ with an acute, though Ơ has no mark of its
    // own in ANSEL).
    static bool Decompose(UChar32 c, const std::array<unsigned char, 0x10000>& byteOf, unsigned char* marks,
                          std::size_t& count, unsigned char& letter) {
        if (c < 0x80) {
            letter = static_cast<unsigned char>(c);
            return true;
        }
        if (c < 0x10000 && byteOf[static_cast<std::size_t>(c)] != 0 &&
            kMeaning.kind[byteOf[static_cast<std::size_t>(c)]] == 1) {
            letter = byteOf[static_cast<std::size_t>(c)];
            return true;
        }
        UChar parts[8];
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = unorm2_getRawDecomposition(Nfc(), c, parts, 8, &err);
        if (U_FAILURE(err) || n <= 0 || (parts[0] & 0xF800) == 0xD800) return false;
        if (!Decompose(parts[0], byteOf, marks, count, letter)) return false;
        for (int32_t k = 1; k < n; ++k) {
            const unsigned char b = byteOf[parts[k]];
            if (b == 0 || kMeaning.kind[b] != 2 || count == 8) return false;
            marks[count++] = b;
        }
        return true;
    }

    std::array<Written, kWrittenEnd> table_{};
};

const WriteTable& Writes() {
    static const auto table = std::make_unique<WriteTable>();
    return *table;
}

// The mark byte of the ligature and double tilde halves, or 0.
unsigned char HalfMark(char16_t c) {
    return c >= 0xFE20 && c <= 0xFE23 ? static_cast<unsigned char>(0xEB + (c - 0xFE20) % 2 + (c >= 0xFE22 ? 0x0F : 0))
                                      : 0;
}

}  // namespace

int AnselByteKind(unsigned char byte) { return kMeaning.kind[byte]; }
char16_t AnselUnit(unsigned char byte) { return kMeaning.unit[byte]; }

// ---------------------------------------------------------------- reading

void AnselDecoder::Put(char16_t base, std::string_view marks, std::u16string& buffer, std::size_t& used) {
    if (marks.size() == 1 && base < 0x80) {
        if (const char16_t c = Pairs().Composed(base, static_cast<unsigned char>(marks[0]))) {
            buffer[used++] = c;
            return;
        }
    }
    scratch_.assign(1, base);
    for (const char m : marks) scratch_.push_back(kMeaning.unit[static_cast<unsigned char>(m)]);
    // Composition never lengthens a letter with its marks; the normalizer
    // may still ask for more room than the text it gives.
    std::u16string& out = buffer;
    if (out.size() - used < scratch_.size() * 2 + 8)
        out.resize(std::max(used + scratch_.size() * 2 + 8, out.size() + out.size() / 2));
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = unorm2_normalize(Nfc(), scratch_.data(), static_cast<int32_t>(scratch_.size()), out.data() + used,
                                       static_cast<int32_t>(out.size() - used), &err);
    if (U_SUCCESS(err)) {
        used += static_cast<std::size_t>(n);
    } else {
        std::memcpy(out.data() + used, scratch_.data(), scratch_.size() * sizeof(char16_t));
        used += scratch_.size();
    }
}

void AnselDecoder::Decode(std::string_view bytes, bool last, std::u16string& buffer, std::size_t& used) {
    // A byte gives at most one unit, but for marks with no letter (a blank
    // is added) and the marks held from the piece before.
    const std::size_t room = bytes.size() + held_.size() + 16;
    if (buffer.size() - used < room) buffer.resize(used + room);
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;

    // A run of marks: those held and those at the front of this piece.
    const auto finishMarks = [&](std::string_view marks) {
        if (i == n && !last) return false;  // the letter may be in the next piece
        char16_t base = u' ';
        if (i < n && !IsBreak(src[i])) base = kMeaning.unit[src[i++]];
        const std::size_t need = (n - i) + marks.size() + 16;
        if (buffer.size() - used < need) buffer.resize(std::max(used + need, buffer.size() + buffer.size() / 2));
        Put(base, marks, buffer, used);
        return true;
    };
    if (!held_.empty()) {
        while (i < n && IsMarkByte(src[i])) held_.push_back(static_cast<char>(src[i++]));
        if (!finishMarks(held_)) return;
        held_.clear();
    }

    char16_t* out = buffer.data();
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen ASCII bytes at a time: there the table is the identity.
        const __m128i zero = _mm_setzero_si128();
        while (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            if (_mm_movemask_epi8(v) != 0) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + used), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + used + 8), _mm_unpackhi_epi8(v, zero));
            i += 16;
            used += 16;
        }
        if (i == n) break;
#endif
        const unsigned char b = src[i];
        if (!IsMarkByte(b)) {
            out[used++] = kMeaning.unit[b];
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < n && IsMarkByte(src[i])) ++i;
        const std::string_view marks(bytes.data() + start, i - start);
        if (!finishMarks(marks)) {
            held_.assign(marks);
            return;
        }
        out = buffer.data();
    }
}

// ---------------------------------------------------------------- writing

char* PutAnselRow(std::u16string_view line, char* out, int& unencodable) {
    const WriteTable& table = Writes();
    char* p = out;
    char* letter = nullptr;  // the byte of the last letter written: marks that follow go before it
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = line[i];
        if (c < 0x80) {
            *p = static_cast<char>(c);
            letter = p++;
            continue;
        }
        unsigned char half = 0;
        if (c < kWrittenEnd || (half = HalfMark(c)) != 0) {
            const Written* w = c < kWrittenEnd ? &table.Of(c) : nullptr;
            if (half != 0 || w->mark) {
                const char mark = static_cast<char>(half != 0 ? half : w->bytes[0]);
                if (letter) {  // the mark goes before the letter it stands on
                    p[0] = *letter;
                    *letter = mark;
                    letter = p++;
                } else {  // no letter: over a blank
                    *p++ = mark;
                    *p = ' ';
                    letter = p++;
                }
                continue;
            }
            if (w->length != 0) {
                std::memcpy(p, w->bytes.data(), 4);
                p += w->length;
                letter = p - 1;
                continue;
            }
        }
        // Not in ANSEL; a surrogate pair is one character.
        if (IsHigh(c) && i + 1 < n && IsLow(line[i + 1])) ++i;
        ++unencodable;
        *p = '?';
        letter = p++;
    }
    return p;
}

int AnselUnencodable(std::u16string_view line) {
    const WriteTable& table = Writes();
    int count = 0;
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = line[i];
        if (c < 0x80 || HalfMark(c) != 0 || (c < kWrittenEnd && table.Of(c).length != 0)) continue;
        if (IsHigh(c) && i + 1 < n && IsLow(line[i + 1])) ++i;
        ++count;
    }
    return count;
}

}  // namespace kvistra::detail
