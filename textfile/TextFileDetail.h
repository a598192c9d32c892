#pragma once

// What the parts of the text-file layer share among themselves: the ICU
// converters, the mark at the start of a file, word-at-a-time tests of
// bytes and units, and file descriptors. Not for use outside textfile/.

#include "Encodings.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kvistra::detail {

inline constexpr std::size_t kReadChunk = std::size_t{1} << 20;

// The piece a file is read in: kReadChunk, or for a smaller file one byte
// more than it holds (at least 16 KiB), so that a short file costs no large
// buffer and its first read already shows its end.
inline std::size_t ReadChunkFor(const struct stat& st) {
    constexpr std::size_t kLeast = std::size_t{16} << 10;
    if (!S_ISREG(st.st_mode) || st.st_size < 0 || static_cast<std::size_t>(st.st_size) >= kReadChunk) return kReadChunk;
    return std::max(static_cast<std::size_t>(st.st_size) + 1, kLeast);
}
inline constexpr char16_t kReplacement = 0xFFFD;

inline bool IsUnicodeEncoding(int e) {
    return e == kEncUtf7 || e == kEncUtf8 || e == kEncUnicode || e == kEncBigEndian;
}

inline int Normalized(int index) { return index >= 0 && index < kEncodingCount ? index : kEncUnknown; }

// Every byte sequence that the converter cannot decode becomes one U+FFFD; a
// single-byte code page would otherwise give U+001A. The context, when not
// null, is a std::size_t that counts them.
void U_CALLCONV ToUnicodeReplace(const void* counter, UConverterToUnicodeArgs* args, const char*, int32_t,
                                 UConverterCallbackReason reason, UErrorCode* err);

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// The ICU converter of an entry (null if ICU has none).
ConverterPtr OpenConverter(int encoding);

// Large buffers are filled once from end to end: huge pages save most of
// their page faults.
inline void PreferHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

inline bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One character of a row as UTF-8 at out (room for four bytes); i moves past
// a surrogate pair. Returns the end of what was written; a lone surrogate is
// written as U+FFFD and counted in lone.
char* PutUtf8(std::u16string_view line, std::size_t& i, char* out, int& lone);
// A whole row so, ASCII eight units at a time: room for three bytes a unit
// and eight more.
char* PutUtf8Row(std::u16string_view line, char* out, int& lone);

inline constexpr std::uint64_t kEach8 = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
inline constexpr std::uint64_t kEach16 = 0x0001000100010001ull, kLow15 = 0x7FFF7FFF7FFF7FFFull;

// The high bit of every byte (lane of 16 bits) of w that is zero, exactly.
inline std::uint64_t ZeroBytes(std::uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); }
inline std::uint64_t ZeroLanes16(std::uint64_t w) { return ~(((w & kLow15) + kLow15) | w | kLow15); }
// How many lanes have their high bit set, when no other bit is (a sum by
// multiplication: no popcount instruction is assumed).
inline std::size_t HighBits8(std::uint64_t m) { return static_cast<std::size_t>(((m >> 7) * kEach8) >> 56); }
inline std::size_t HighBits16(std::uint64_t m) { return static_cast<std::size_t>(((m >> 15) * kEach16) >> 48); }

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

// Closes a descriptor when it goes out of scope.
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
int OpenForReading(const std::string& path, struct stat& st);

}  // namespace kvistra::detail
