#include "Decode.h"

#include "Ansel.h"
#include "ByteTable.h"
#include "FileIo.h"
#include "TextFileDetail.h"
#include "Utf8Rows.h"

#include <sys/stat.h>

#include <unicode/ucnv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>

namespace kvistra {

using namespace detail;

namespace {

// Makes room for about units characters in a buffer that is filled once from
// end to end.
void PrepareBuffer(std::u16string& buffer, std::size_t units) {
    buffer.reserve(units);
    PreferHugePages(buffer.data(), buffer.capacity() * sizeof(char16_t));
    buffer.resize(units);
}

std::size_t ExpectedUnits(std::size_t bytes, int encoding) {
    return encoding == kEncUnicode || encoding == kEncBigEndian ? bytes / 2 + 1 : bytes;
}

}  // namespace

// ---------------------------------------------------------------- rows

DecodedText& DecodedText::operator=(DecodedText&& other) noexcept {
    if (this == &other) return *this;
    const char16_t* oldBegin = other.text.data();
    const char16_t* oldEnd = oldBegin + other.text.size();
    text = std::move(other.text);
    lines = std::move(other.lines);
    replaced = other.replaced;
    other.text.clear();
    other.lines.clear();
    other.replaced = 0;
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

// ---------------------------------------------------------------- decoding

struct TextDecoder::Impl {
    explicit Impl(int e) : encoding(Normalized(e)), gate(Encoding(encoding).bom), table(SingleByteTable(encoding)) {
        if (encoding == kEncAnsel) ansel = std::make_unique<AnselDecoder>();
        if (table || ansel) return;  // a code page whose bytes our table decodes needs no converter
        cnv = OpenConverter(encoding);
        UErrorCode status = U_ZERO_ERROR;
        if (cnv) ucnv_setToUCallBack(cnv.get(), ToUnicodeReplace, &replaced, nullptr, nullptr, &status);
    }

    // A table or ANSEL writes U+FFFD only for a byte it cannot decode.
    void CountReplacements(const std::u16string& buffer, std::size_t from, std::size_t to) {
        if (table && !table->Replaces()) return;
        replaced += static_cast<std::size_t>(std::count(buffer.begin() + static_cast<std::ptrdiff_t>(from),
                                                        buffer.begin() + static_cast<std::ptrdiff_t>(to),
                                                        kReplacement));
    }

    void Convert(std::string_view bytes, bool last, std::u16string& buffer, std::size_t& used) {
        const std::size_t from = used;
        if (ansel) {
            ansel->Decode(bytes, last, buffer, used);
            return CountReplacements(buffer, from, used);
        }
        if (table) {
            if (buffer.size() - used < bytes.size()) buffer.resize(used + bytes.size() + 64);
            table->Decode(bytes, buffer.data() + used);
            used += bytes.size();
            return CountReplacements(buffer, from, used);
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
    std::unique_ptr<AnselDecoder> ansel;
    std::string head;
    std::size_t replaced = 0;
};

TextDecoder::TextDecoder(int encoding) : impl_(std::make_unique<Impl>(encoding)) {}
TextDecoder::~TextDecoder() = default;

std::size_t TextDecoder::Replaced() const { return impl_->replaced; }

void TextDecoder::Decode(std::string_view bytes, bool last, std::u16string& buffer, std::size_t& used) {
    Impl& d = *impl_;
    if (!d.gate.Pass(bytes, last, d.head)) return;
    if (!d.head.empty()) d.Convert(d.head, last && bytes.empty(), buffer, used);
    d.Convert(bytes, last, buffer, used);
}

DecodedText DecodeBytes(std::string_view bytes, int encoding) {
    encoding = Normalized(encoding);
    DecodedText result;
    PrepareBuffer(result.text, ExpectedUnits(bytes.size(), encoding) + 16);
    std::size_t used = 0;
    TextDecoder decoder(encoding);
    decoder.Decode(bytes, true, result.text, used);
    result.replaced = decoder.Replaced();
    result.text.resize(used);
    SplitLines(result.text, result.lines);
    return result;
}

namespace {

// Reads a file piece by piece; take gets each piece's bytes, the last one
// (perhaps empty) with last set. False with the message when it fails.
bool ReadPieces(const std::string& path, std::string& error,
                const std::function<void(const struct stat& st, std::string_view bytes, bool last)>& take) {
    struct stat st {};
    Fd fd(OpenForReading(path, st));
    if (fd.get() < 0) {
        error = ReadErrorMessage(path, errno);
        return false;
    }
    const std::size_t chunk = ReadChunkFor(st);
    std::unique_ptr<char[]> buf(new char[chunk]);
    for (bool last = false; !last;) {
        const ssize_t got = ReadFull(fd.get(), buf.get(), chunk);
        if (got < 0) {
            error = ReadErrorMessage(path, errno);
            return false;
        }
        last = static_cast<std::size_t>(got) < chunk;
        take(st, std::string_view(buf.get(), static_cast<std::size_t>(got)), last);
    }
    return true;
}

}  // namespace

bool ReadTextFile(const std::string& path, int encoding, DecodedText& out, std::string& error) {
    encoding = Normalized(encoding);
    DecodedText result;
    std::size_t used = 0;
    TextDecoder decoder(encoding);
    const bool read = ReadPieces(path, error, [&](const struct stat& st, std::string_view bytes, bool last) {
        if (used == 0 && result.text.empty()) {
            const std::size_t size = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : kReadChunk;
            PrepareBuffer(result.text, ExpectedUnits(size, encoding) + 16);
        }
        decoder.Decode(bytes, last, result.text, used);
    });
    if (!read) return false;
    result.replaced = decoder.Replaced();
    result.text.resize(used);
    SplitLines(result.text, result.lines);
    out = std::move(result);
    return true;
}

bool ReadTextRows(const std::string& path, int encoding, const std::function<void(std::u16string_view)>& row,
                  std::string& error, std::size_t* replaced) {
    TextDecoder decoder(Normalized(encoding));
    std::u16string text;
    std::size_t used = 0;
    std::vector<std::u16string_view> rows;
    const bool read = ReadPieces(path, error, [&](const struct stat&, std::string_view bytes, bool last) {
        if (text.size() < used + TextDecoder::MaxUnits(bytes.size()))
            text.resize(used + TextDecoder::MaxUnits(bytes.size()));
        decoder.Decode(bytes, last, text, used);
        rows.clear();
        const std::size_t taken = SplitCompleteRows(std::u16string_view(text.data(), used), last, rows);
        for (const std::u16string_view r : rows) row(r);
        // The start of a row whose end is still to come moves to the front.
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(taken), text.begin() + static_cast<std::ptrdiff_t>(used),
                  text.begin());
        used -= taken;
    });
    if (read && replaced) *replaced = decoder.Replaced();
    return read;
}

bool ReadFileRows(const std::string& path, int encoding, Utf8Rows& rows, RowsRead& found, std::string& error,
                  const std::function<void()>& checkpoint) {
    constexpr int kRowsPerPoint = 1 << 14;
    rows.Clear();
    found = {};
    if (Normalized(encoding) == kEncUtf8) {
        std::string bytes;
        const bool read = ReadPieces(path, error, [&](const struct stat& st, std::string_view piece, bool) {
            if (bytes.empty() && S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
            bytes.append(piece);
        });
        if (!read) return false;
        if (IsUtf8Bytes(bytes)) {
            std::string_view text(bytes);
            if (text.starts_with(Encoding(kEncUtf8).bom)) text.remove_prefix(Encoding(kEncUtf8).bom.size());
            Utf8Rows split;
            split.Attach(text);
            const bool nul = text.find('\0') != std::string_view::npos;
            rows.Reserve(static_cast<std::size_t>(split.Count()), text.size() + 1);
            for (int i = 0; i < split.Count(); ++i) {
                const std::string_view row = split.Row(i);
                found.nulRows += nul && row.find('\0') != std::string_view::npos;
                rows.AppendUtf8Line(row);
                if (i % kRowsPerPoint == kRowsPerPoint - 1) checkpoint();
            }
            return true;  // valid UTF-8: nothing replaced
        }
        rows.Clear();
    }
    const auto take = [&](std::u16string_view row) {
        found.nulRows += row.find(u'\0') != std::u16string_view::npos;
        found.replacedRows += row.find(kReplacement) != std::u16string_view::npos;
        rows.AppendLine(row);
        if (rows.Count() % kRowsPerPoint == 0) checkpoint();
    };
    return ReadTextRows(path, encoding, take, error, &found.replaced);
}

}  // namespace kvistra
