#include "Decode.h"

#include "Ansel.h"
#include "FileIo.h"
#include "TextFileDetail.h"

#include <sys/stat.h>

#include <unicode/unorm2.h>

#include <algorithm>
#include <array>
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

// Whether a file that is no UTF-8 is ANSEL: its header declares "1 CHAR
// ANSEL" and its bytes above 0x7F read as ANSEL far better than as
// windows-1252. Holger declares ANSEL in files it writes in windows-1252,
// so the declaration alone decides nothing. ANSEL text has no byte that
// ANSEL leaves undefined and puts every run of marks before a letter; its
// most frequent bytes are not only those of å, ä, ö, Å, Ä, Ö and é in
// windows-1252 (marks used equally often, as in a table of them, count as
// ANSEL's); and its marks mostly make one character with their letter (ä,
// é, å), or stand often before a capital, as no windows-1252 letter of
// those bytes (small letters all) does in a name. Fed piece by piece; stops
// looking once the answer is no.
class AnselEvidence {
public:
    bool Alive() const { return alive_; }

    void Feed(std::string_view bytes) {
        if (!alive_) return;
        if (!headerDone_) ReadHeader(bytes);
        if (headerDone_ && !declared_) alive_ = false;
        auto p = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto end = p + bytes.size();
        while (alive_ && p < end) {
            if (mark_ == 0) {
                while (end - p >= 8) {  // eight ASCII bytes at a time
                    std::uint64_t w;
                    std::memcpy(&w, p, 8);
                    if (w & 0x8080808080808080ull) break;
                    p += 8;
                }
                if (p == end) break;
            }
            Byte(*p++);
        }
    }

    // After the last piece.
    bool Says() const {
        if (!alive_ || mark_ != 0 || (!headerDone_ && !DeclaredIn(head_)) || high_ == 0) return false;
        if (runs_ > 0 && composing_ * 10 < runs_ * 9 && capitals_ * 4 < runs_) return false;
        std::size_t most = 0;
        for (const std::size_t c : counts_) most = std::max(most, c);
        static constexpr auto kWindowsLetters = [] {
            std::array<bool, 128> letters{};
            for (const int b : {0xE4, 0xE5, 0xF6, 0xC4, 0xC5, 0xD6, 0xE9}) letters[b - 0x80] = true;
            return letters;
        }();
        for (std::size_t b = 0; b < counts_.size(); ++b)
            if (counts_[b] == most && !kWindowsLetters[b]) return true;
        return false;
    }

private:
    static bool IsLetter(unsigned char b) {
        if (b < 0x80) return (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
        return (b >= 0xA1 && b <= 0xA6) || b == 0xAC || b == 0xAD || (b >= 0xB1 && b <= 0xB6) || b == 0xB8 ||
               b == 0xBA || b == 0xBC || b == 0xBD;
    }

    void Byte(unsigned char b) {
        if (b >= 0x80) {
            ++high_;
            ++counts_[b - 0x80];
            const int kind = AnselByteKind(b);
            if (kind == 0) {
                alive_ = false;
                return;
            }
            if (kind == 2) {
                if (mark_ == 0) mark_ = b;
                return;
            }
        }
        if (mark_ == 0) return;
        // The letter after a run of marks.
        if (!IsLetter(b)) {
            alive_ = false;
            return;
        }
        ++runs_;
        if (b < 0x80 && unorm2_composePair(Nfc(), b, AnselUnit(mark_)) > 0) ++composing_;
        if (b >= 'A' && b <= 'Z') ++capitals_;
        mark_ = 0;
    }

    // The header: its rows up to the first record after it.
    void ReadHeader(std::string_view bytes) {
        const std::size_t take = std::min(bytes.size(), kHeaderBytes - head_.size());
        head_.append(bytes.substr(0, take));
        const std::size_t next = head_.find("\n0 ");
        const std::size_t nextCr = head_.find("\r0 ");
        const std::size_t endOfHead = std::min(next, nextCr);
        if (endOfHead == std::string::npos && head_.size() < kHeaderBytes) return;
        headerDone_ = true;
        declared_ = DeclaredIn(std::string_view(head_).substr(0, endOfHead));
        std::string().swap(head_);
    }

    // A row "1 CHAR ANSEL" (blanks around the parts allowed, ANSEL in any case).
    static bool DeclaredIn(std::string_view head) {
        while (!head.empty()) {
            const std::size_t stop = std::min(head.find('\n'), head.find('\r'));
            std::string_view row = head.substr(0, stop);
            head.remove_prefix(stop == std::string_view::npos ? head.size() : stop + 1);
            const auto trim = [](std::string_view& t) {
                while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
                while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
            };
            trim(row);
            if (!row.starts_with("1 ")) continue;
            row.remove_prefix(2);
            trim(row);
            if (!row.starts_with("CHAR ")) continue;
            row.remove_prefix(5);
            trim(row);
            if (row.size() == 5 && (row[0] | 0x20) == 'a' && (row[1] | 0x20) == 'n' && (row[2] | 0x20) == 's' &&
                (row[3] | 0x20) == 'e' && (row[4] | 0x20) == 'l')
                return true;
        }
        return false;
    }

    static const UNormalizer2* Nfc() {
        static const UNormalizer2* nfc = [] {
            UErrorCode err = U_ZERO_ERROR;
            return unorm2_getNFCInstance(&err);
        }();
        return nfc;
    }

    static constexpr std::size_t kHeaderBytes = 64 * 1024;
    std::string head_;
    bool headerDone_ = false, declared_ = false, alive_ = true;
    unsigned char mark_ = 0;  // the first mark of a run still waiting for its letter
    std::array<std::size_t, 128> counts_{};
    std::size_t high_ = 0, runs_ = 0, composing_ = 0, capitals_ = 0;
};

// The guess once the bytes have been looked at.
int Guessed(bool validUtf8, const AnselEvidence& ansel) {
    return validUtf8 ? kEncUtf8 : ansel.Says() ? kEncAnsel : kEncUnknown;
}

// Whether the bytes of a text hold only ASCII characters, learnt without
// decoding: where ASCII is written as single bytes (windows-1252, UTF-8,
// ANSEL, ASCII) every other character has a byte of 0x80 or more; UTF-16 has
// its units; UTF-7 writes the others in base64 after a "+". A byte that
// cannot be read (a lone last byte of UTF-16) counts as another character.
class AsciiWatch {
public:
    // encoding: kEncUnknown while the guess is open (UTF-8, ANSEL or windows-1252).
    explicit AsciiWatch(int encoding) : encoding_(encoding) {}
    void Feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size() && ascii_; ++i, ++at_) Byte(static_cast<unsigned char>(bytes[i]));
    }
    bool Ascii() const { return ascii_ && (!Utf16() || at_ % 2 == 0); }

private:
    bool Utf16() const { return encoding_ == kEncUnicode || encoding_ == kEncBigEndian; }

    void Byte(unsigned char b) {
        if (Utf16()) {
            if (at_ % 2 == 0) {
                held_ = b;
                return;
            }
            const unsigned unit = encoding_ == kEncUnicode ? held_ | b << 8 : held_ << 8 | b;
            ascii_ = unit < 0x80 || (unit == 0xFEFF && at_ == 1);
        } else if (encoding_ == kEncUtf7) {
            ascii_ = b < 0x80 && (held_ != '+' || b == '-');
            held_ = held_ == '+' && b == '-' ? 0 : b;  // "+-" is a plain "+"
        } else if ((encoding_ == kEncUtf8 || encoding_ == kEncUnknown) && at_ < 3 && mark_ == at_ &&
                   b == static_cast<unsigned char>("\xEF\xBB\xBF"[at_])) {
            ++mark_;  // the UTF-8 mark
        } else {
            ascii_ = b < 0x80 && (mark_ == 0 || mark_ == 3);
            mark_ = 3;
        }
    }

    const int encoding_;
    std::uint64_t at_ = 0;
    unsigned held_ = 0;
    std::uint64_t mark_ = 0;  // bytes of the UTF-8 mark seen at the start
    bool ascii_ = true;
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
    // One read: UTF-8 is looked for while the bytes may still be it, ANSEL
    // while they may still be that.
    Fd fd(OpenForReading(path, st));
    if (fd.get() < 0) return kEncUnknown;
    const std::size_t chunk = ReadChunkFor(st);
    std::unique_ptr<char[]> buf(new char[chunk]);
    Utf8Validator v;
    AnselEvidence ansel;
    bool utf8 = true;
    for (;;) {
        const ssize_t got = ReadFull(fd.get(), buf.get(), chunk);
        if (got < 0) return kEncUnknown;
        const std::string_view piece(buf.get(), static_cast<std::size_t>(got));
        utf8 = utf8 && v.Feed(piece);
        ansel.Feed(piece);
        if (static_cast<std::size_t>(got) < chunk || (!utf8 && !ansel.Alive())) break;
    }
    return Guessed(utf8 && v.Complete(), ansel);
}

int GuessReadEncodingOfBytes(std::string_view bytes) {
    if (bytes.starts_with(Encoding(kEncUnicode).bom)) return kEncUnicode;
    if (bytes.starts_with(Encoding(kEncBigEndian).bom)) return kEncBigEndian;
    if (const int utf16 = Utf16WithoutMark(bytes); utf16 >= 0) return utf16;
    if (IsUtf8Bytes(bytes)) return kEncUtf8;
    AnselEvidence ansel;
    ansel.Feed(bytes);
    return Guessed(false, ansel);
}

constexpr std::size_t kSurveyChunk = std::size_t{1} << 16;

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
    std::unique_ptr<AsciiWatch> ascii;
    Utf8Validator validator;
    AnselEvidence ansel;
    bool validUtf8 = true;
    // Small pieces: the survey keeps nothing of them, and every page of a
    // larger buffer would cost a fault the first time it is filled.
    const std::size_t chunk = std::min(ReadChunkFor(st), kSurveyChunk);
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
            // The guess still open is one of the encodings of single-byte ASCII.
            ascii = std::make_unique<AsciiWatch>(encoding < 0 ? kEncUnknown : encoding);
        }
        ascii->Feed(piece);
        survey.bytes += piece.size();
        counter->Feed(piece);
        if (utf8Counter && validUtf8) {
            validUtf8 = validator.Feed(piece);
            utf8Counter->Feed(piece);
        }
        // ANSEL's rows are counted as windows-1252's: a byte is a unit of CR or LF in both.
        if (utf8Counter) ansel.Feed(piece);
        if (piece.size() < chunk) break;
    }
    validUtf8 = validUtf8 && validator.Complete();
    if (encoding < 0) {
        encoding = Guessed(validUtf8, ansel);
        if (validUtf8) counter = std::move(utf8Counter);
    }
    survey.encoding = Normalized(encoding);
    survey.rows = counter->Finish();
    survey.ascii = ascii->Ascii();
    out = survey;
    return true;
}

}  // namespace kvistra
