#pragma once
// Helpers shared by the fuzz targets: a property check that stops the run
// with a readable message, the input as text, and the row shapes that the
// targets look for.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "RowReader.h"

namespace kvistra::fuzz {

inline std::string Printable(std::u16string_view s, std::size_t max = 200) {
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < max; ++i) {
        const char16_t c = s[i];
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    if (s.size() > max) out += "...";
    return out;
}

// A broken property is a finding like a crash: print it and abort, so that
// libFuzzer writes the input out as a crash file.
[[noreturn]] inline void Fail(const char* file, int line, const char* what, const std::string& detail) {
    std::fprintf(stderr, "\n*** property broken at %s:%d: %s\n%s\n", file, line, what, detail.c_str());
    std::abort();
}

#define FUZZ_CHECK(cond, detail)                                               \
    do {                                                                       \
        if (!(cond)) ::kvistra::fuzz::Fail(__FILE__, __LINE__, #cond, detail); \
    } while (false)

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input as raw UTF-16 code units (little-endian pairs, an odd last byte
// dropped): reaches lone surrogates and every other unit, as a file read as
// "UNICODE" can.
inline std::u16string RawUtf16(std::string_view bytes) {
    std::u16string out(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

// Number of rows a text stands for when a line list adds it: the pieces
// between CR LF breaks; an empty text is none.
inline int Pieces(std::u16string_view s) {
    if (s.empty()) return 0;
    int n = 1;
    for (std::size_t at = s.find(u"\r\n"); at != std::u16string_view::npos; at = s.find(u"\r\n", at + 2)) ++n;
    return n;
}

inline bool IsTrimmedText(std::u16string_view s) { return s.empty() || (s.front() > 32 && s.back() > 32); }

// The tag of a row "level [@xref@] tag ...", or nothing, as the engine
// reads it (gedcom::ReadRow: "0  CONC  " is a CONC row to it).
inline std::u16string_view TagOf(std::u16string_view row) {
    const gedcom::RowRead r = gedcom::ReadRow<gedcom::kReadParts>(row);
    return r.Shaped() ? gedcom::TagOf(row, r) : std::u16string_view();
}

inline bool IsTextRow(std::u16string_view row) {
    const std::u16string_view tag = TagOf(row);
    return tag == u"CONC" || tag == u"CONT";
}

// A corrected row: trimmed, except that a text row keeps the blanks of its
// value and a row followed by a CONC row keeps the blanks at its end.
inline bool IsTrimmedRow(std::u16string_view row, bool nextIsConc) {
    if (IsTrimmedText(row)) return true;
    return row.front() > 32 && (IsTextRow(row) || nextIsConc);
}

// A place row with a lower-case name: no rule of any version touches it, so
// it must leave the corrector exactly as it came.
inline bool IsSafeRow(std::u16string_view row) {
    constexpr std::u16string_view kHead = u"2 PLAC ";
    if (row.size() <= kHead.size() || row.substr(0, kHead.size()) != kHead) return false;
    for (char16_t c : row.substr(kHead.size()))
        if (!((c >= u'a' && c <= u'z') || c == u'\u00E5' || c == u'\u00E4' || c == u'\u00F6')) return false;
    return true;
}

// A safe row built from some input bytes.
inline std::u16string MakeSafeRow(std::string_view bytes) {
    std::u16string row = u"2 PLAC ";
    constexpr std::u16string_view kLetters = u"abcdefghijklmnopqrstuvwxyz\u00E5\u00E4\u00F6";
    for (std::size_t i = 0; i < bytes.size() && i < 24; ++i)
        row += kLetters[static_cast<unsigned char>(bytes[i]) % kLetters.size()];
    if (row.size() == 7) row += u"by";
    return row;
}

// The texts of rules that take whole rows, and other words the rules look
// for: inside a value they are the user's text, which no rule may change.
inline constexpr std::u16string_view kRuleTexts[] = {
    u"3 MEDI PHOTO",   u"3 MEDI VIDEO", u"2 TYPE PHOTO", u"2 TYPE DOCUMENT", u"2 TYPE VIDEO", u"3 CONT",
    u"Lineage-Linked", u"FORM MA",      u"1 NOTE  x",    u"3 FORM TIFF",     u"0 @S1@ SUBM",  u"SOUR HOLGER",
    u"_HDC",           u"2 DATE 1850?", u"1 MARR",       u"1 CHR",           u"1 BIRT",       u"2 TYPE",
    u"1 EVEN",         u"2 FILE a.jpg", u"? + /",        u"1 CHAR ANSEL"};

// A row no rule of any version takes, so that it must leave the corrector
// as it came: a place, note, occupation, title or continuation of lower-case
// letters, half of them with a rule's text after the letters
// ("2 NOTE abc 3 MEDI PHOTO").
inline std::u16string MakeKeptRow(std::string_view bytes) {
    static constexpr std::u16string_view kTags[] = {u"PLAC", u"NOTE", u"OCCU", u"TITL", u"CONT"};
    std::u16string row = MakeSafeRow(bytes);
    if (bytes.empty()) return row;
    const auto pick = static_cast<unsigned char>(bytes[0]);
    row.replace(2, 4, kTags[pick % std::size(kTags)]);
    if (pick / 4 % 2 != 0) row.append(u" ").append(kRuleTexts[pick / 8 % std::size(kRuleTexts)]);
    return row;
}

// Rows that split a row into two: the submitter record under its old name.
inline bool MaySplit(std::u16string_view row) {
    constexpr std::u16string_view kSubm = u"@S1@ SUBM";
    // Only the submitter record's own row: level 0, the tag SUBM.
    const std::size_t first = row.find_first_not_of(u" \t");
    if (first == std::u16string_view::npos || row[first] != u'0') return false;
    if (row.find(u" SUBM") == std::u16string_view::npos) return false;
    for (std::size_t i = 0; i + kSubm.size() <= row.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < kSubm.size() && same; ++k) {
            char16_t c = row[i + k];
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
            same = c == kSubm[k];
        }
        if (same) return true;
    }
    return false;
}

inline std::uint32_t Hash(std::string_view bytes) {
    std::uint32_t h = 2166136261u;
    for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// The bytes as a file that has a path and lives in memory only.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view bytes) : fd_(::memfd_create("kvistra-fuzz", MFD_CLOEXEC)) {
        FUZZ_CHECK(fd_ >= 0, "memfd_create");
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            FUZZ_CHECK(n > 0, "write");
            done += static_cast<std::size_t>(n);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

}  // namespace kvistra::fuzz
