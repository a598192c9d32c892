#include "ByteTable.h"

#include "TextFileDetail.h"

#include <unicode/ucnv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvistra::detail {

ByteTable::ByteTable(int encoding) {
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
        replaces_ = replaces_ || units_[static_cast<std::size_t>(b)] == kReplacement;
    }
}

void ByteTable::Decode(std::string_view bytes, char16_t* out) const {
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

// The table of a single-byte entry, or null for the others.
const ByteTable* SingleByteTable(int encoding) {
    static const ByteTable ansi(kEncAnsi), ascii(kEncAscii);
    const ByteTable* table = encoding == kEncAnsi || encoding == kEncUnknown ? &ansi
                             : encoding == kEncAscii                         ? &ascii
                                                                             : nullptr;
    return table && table->Whole() ? table : nullptr;
}

}  // namespace kvistra::detail
