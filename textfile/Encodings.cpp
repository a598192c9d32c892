#include "Encodings.h"

#include "TextFileDetail.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>

namespace kvistra {

namespace {

constexpr std::array<EncodingInfo, kEncodingCount> kEncodings{{
    {u"okänd", kAnsiCodePage, {}, u"Corr_Default.ged"},
    {u"ASCII", "US-ASCII", {}, u"Corr_ASCII.ged"},
    {u"UTF-7", "UTF-7", {}, u"Corr_UTF-7.ged"},
    {u"UTF-8", "UTF-8", "\xEF\xBB\xBF", u"Corr_UTF-8.ged"},
    {u"UNICODE", "UTF-16LE", "\xFF\xFE", u"Corr_UNICODE.ged"},
    {u"ANSI", kAnsiCodePage, {}, u"Corr_ANSI.ged"},
    {u"Big-endian", "UTF-16BE", "\xFE\xFF", u"Corr_Big_e.ged"},
    {u"ANSEL", nullptr, {}, u"Corr_ANSEL.ged"},
}};

struct Alias {
    std::string_view name;
    int encoding;
};
constexpr std::array<Alias, 9> kAliases{{
    {"utf-8", kEncUtf8},
    {"utf8", kEncUtf8},
    {"utf-16le", kEncUnicode},
    {"utf-16be", kEncBigEndian},
    {"cp1252", kEncAnsi},
    {"windows-1252", kEncAnsi},
    {"us-ascii", kEncAscii},
    {"utf7", kEncUtf7},
    {"z39.47", kEncAnsel},
}};

// Text from UTF-16 to UTF-8 or back with one of ICU's two converters of the
// same shape; what is not valid becomes U+FFFD. room: the most units the
// result can need.
template <class Out, class In, class Converter>
Out ConvertUtf(In text, std::size_t room, Converter convert) {
    Out out(room, {});
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    convert(out.data(), static_cast<int32_t>(out.size()), &len, text.data(), static_cast<int32_t>(text.size()), 0xFFFD,
            nullptr, &err);
    out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(len) : 0);
    return out;
}

}  // namespace

namespace detail {

// Every byte sequence that the converter cannot decode becomes one U+FFFD; a
// single-byte code page would otherwise give U+001A.
void U_CALLCONV ToUnicodeReplace(const void* counter, UConverterToUnicodeArgs* args, const char*, int32_t,
                                 UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
    if (counter) ++*static_cast<std::size_t*>(const_cast<void*>(counter));
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, err);
}

// Opening a converter looks its name up among ICU's aliases and sets up its
// tables: each entry's converter is opened once, and copies of it serve from
// then on. A copy starts as the original was opened; the original is never
// used itself, so copies can be made on any thread.
ConverterPtr OpenConverter(int encoding) {
    static const std::array<ConverterPtr, kEncodingCount> opened = [] {
        std::array<ConverterPtr, kEncodingCount> all;
        for (int i = 0; i < kEncodingCount; ++i) {
            const char* name = Encoding(i).converter;
            if (!name) continue;  // ANSEL: our own table
            UErrorCode err = U_ZERO_ERROR;
            all[static_cast<std::size_t>(i)].reset(ucnv_open(name, &err));
            if (U_FAILURE(err)) all[static_cast<std::size_t>(i)].reset();
        }
        return all;
    }();
    const UConverter* original = opened[static_cast<std::size_t>(Normalized(encoding))].get();
    if (original == nullptr) return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr cnv(ucnv_clone(original, &err));
    if (U_FAILURE(err)) cnv.reset();
    return cnv;
}

}  // namespace detail

const EncodingInfo& Encoding(int index) { return kEncodings[static_cast<std::size_t>(detail::Normalized(index))]; }

std::string ToUtf8(std::u16string_view text) {
    return ConvertUtf<std::string>(text, text.size() * 3, u_strToUTF8WithSub);
}

std::u16string FromUtf8(std::string_view text) {
    return ConvertUtf<std::u16string>(text, text.size(), u_strFromUTF8WithSub);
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

}  // namespace kvistra
