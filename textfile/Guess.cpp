#include "Decode.h"

#include "FileIo.h"
#include "TextFileDetail.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kvistra {

using namespace detail;

namespace {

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

}  // namespace

int Utf16WithoutMark(std::string_view head) {
    head = head.substr(0, 4096);
    const std::size_t pairs = head.size() / 2;
    if (pairs < 2) return -1;
    std::size_t nulEven = 0, nulOdd = 0;
    for (std::size_t i = 0; i + 1 < head.size(); i += 2) {
        nulEven += head[i] == '\0';
        nulOdd += head[i + 1] == '\0';
    }
    const auto many = [pairs](std::size_t n) { return n * 10 >= pairs * 4; };
    const auto almostNone = [pairs](std::size_t n) { return n * 100 < pairs * 3; };
    if (many(nulOdd) && almostNone(nulEven)) return kEncUnicode;
    if (many(nulEven) && almostNone(nulOdd)) return kEncBigEndian;
    return -1;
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
    const std::size_t chunk = ReadChunkFor(st);
    std::unique_ptr<char[]> buf(new char[chunk]);
    Utf8Validator v;
    for (;;) {
        const ssize_t got = ReadFull(fd.get(), buf.get(), chunk);
        if (got < 0) return false;
        if (!v.Feed(std::string_view(buf.get(), static_cast<std::size_t>(got)))) return false;
        if (static_cast<std::size_t>(got) < chunk) break;
    }
    return v.Complete();
}

int GuessReadEncoding(const std::string& path) {
    struct stat st {};
    {
        Fd fd(OpenForReading(path, st));
        if (fd.get() < 0) return kEncUnknown;
        char head[4096];
        const ssize_t got = ReadFull(fd.get(), head, sizeof head);
        const std::string_view start(head, got > 0 ? static_cast<std::size_t>(got) : 0);
        if (start.starts_with(Encoding(kEncUnicode).bom)) return kEncUnicode;
        if (start.starts_with(Encoding(kEncBigEndian).bom)) return kEncBigEndian;
        if (const int utf16 = Utf16WithoutMark(start); utf16 >= 0) return utf16;
    }
    return IsUtf8File(path) ? kEncUtf8 : kEncUnknown;
}

int GuessReadEncodingOfBytes(std::string_view bytes) {
    if (bytes.starts_with(Encoding(kEncUnicode).bom)) return kEncUnicode;
    if (bytes.starts_with(Encoding(kEncBigEndian).bom)) return kEncBigEndian;
    if (const int utf16 = Utf16WithoutMark(bytes); utf16 >= 0) return utf16;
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
    const std::size_t chunk = ReadChunkFor(st);
    std::unique_ptr<char[]> buf(new char[chunk]);
    for (bool first = true;; first = false) {
        const ssize_t got = ReadFull(fd.get(), buf.get(), chunk);
        if (got < 0) {
            error = ReadErrorMessage(path, errno);
            return false;
        }
        const std::string_view piece(buf.get(), static_cast<std::size_t>(got));
        if (first) {
            if (guess && piece.starts_with(Encoding(kEncUnicode).bom)) encoding = kEncUnicode;
            else if (guess && piece.starts_with(Encoding(kEncBigEndian).bom)) encoding = kEncBigEndian;
            else if (guess && Utf16WithoutMark(piece) >= 0) encoding = Utf16WithoutMark(piece);
            counter = std::make_unique<RowCounter>(encoding < 0 ? kEncUnknown : encoding);
            if (encoding < 0) utf8Counter = std::make_unique<RowCounter>(kEncUtf8);
        }
        survey.bytes += piece.size();
        counter->Feed(piece);
        if (utf8Counter && validUtf8) {
            validUtf8 = validator.Feed(piece);
            utf8Counter->Feed(piece);
        }
        if (piece.size() < chunk) break;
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

}  // namespace kvistra
