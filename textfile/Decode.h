#pragma once

// Reading: bytes decoded into rows, piece by piece or whole, rows counted
// without decoding, and the open command's guess of the read encoding.

#include "Encodings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvistra {

// A decoded file: the whole text in one buffer and its rows as views into it.
// Rows end at CR LF, a lone CR or a lone LF; a break at the very end adds no
// empty row. Moving keeps the views valid; copying is not allowed.
struct DecodedText {
    std::u16string text;
    std::vector<std::u16string_view> lines;
    // Characters that were not valid in the encoding, each read as U+FFFD
    // (a U+FFFD that the file itself holds does not count).
    std::size_t replaced = 0;

    DecodedText() = default;
    DecodedText(DecodedText&& other) noexcept { *this = std::move(other); }
    DecodedText& operator=(DecodedText&& other) noexcept;
    DecodedText(const DecodedText&) = delete;
    DecodedText& operator=(const DecodedText&) = delete;
};

// Decodes bytes in the encoding of an entry. The mark of that very encoding
// is skipped; any other leading bytes are text. Invalid bytes, and an odd
// trailing byte in UTF-16, become U+FFFD.
DecodedText DecodeBytes(std::string_view bytes, int encoding);

// Splits text into rows (views into it) as DecodeBytes does.
void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines);

// Splits the front of a text that is still arriving: every row that ends in a
// break is appended to lines, except that a CR at the very end waits, as it
// may be the first half of a CR LF. Returns how many characters were taken;
// the rest begins the next piece. With last, all of the text is taken and a
// rest that is not empty is a row, as in SplitLines.
std::size_t SplitCompleteRows(std::u16string_view text, bool last, std::vector<std::u16string_view>& lines);

// Decodes a file piece by piece with the same result as DecodeBytes on the
// whole: the mark of the encoding is skipped at the very start only, and a
// character whose bytes are split between two pieces is decoded once whole.
class TextDecoder {
public:
    explicit TextDecoder(int encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Decodes the next piece into buffer from position used on and moves used
    // to the end of the text. The buffer's size is room, not text: it grows
    // only when the room is short, so a buffer used again is not refilled.
    // last: no bytes follow (a character cut off at the end becomes U+FFFD).
    void Decode(std::string_view bytes, bool last, std::u16string& buffer, std::size_t& used);

    // Characters so far that were not valid in the encoding (each one became
    // U+FFFD); a U+FFFD written in the file is not counted.
    std::size_t Replaced() const;

    // Units of text that a piece of this many bytes can give at most.
    static std::size_t MaxUnits(std::size_t bytes) { return bytes + 64; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Where a row of single-byte or UTF-8 bytes ends: the first CR or LF in
// from..to, or to when there is none; sixteen bytes at a time.
const char* NextBreak(const char* from, const char* to);

// Counts the rows that decoding a file would give, piece by piece. Every
// encoding but UTF-7 writes CR and LF as plain units whatever surrounds them,
// so those are counted in the bytes without decoding.
class RowCounter {
public:
    explicit RowCounter(int encoding);
    ~RowCounter();
    RowCounter(const RowCounter&) = delete;
    RowCounter& operator=(const RowCounter&) = delete;

    void Feed(std::string_view bytes);
    // The number of rows, after the last piece.
    std::size_t Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads and decodes a whole file. On failure returns false and sets error to
// "Kan inte läsa <path>: <the system's reason>".
bool ReadTextFile(const std::string& path, int encoding, DecodedText& out, std::string& error);

// Reads and decodes a file piece by piece and hands on each row as soon as it
// is whole (the rows ReadTextFile gives, one at a time; a view is valid during
// the call only), so that the whole text is never in memory. replaced, when
// given, gets the count of characters that were not valid in the encoding.
// On failure returns false with the message of ReadTextFile; the rows handed
// on before it stand.
bool ReadTextRows(const std::string& path, int encoding, const std::function<void(std::u16string_view)>& row,
                  std::string& error, std::size_t* replaced = nullptr);

// True exactly when the bytes are valid UTF-8 (a leading mark is valid UTF-8
// too): pure ASCII and no bytes at all are true, windows-1252 text with
// å, ä, ö is false.
bool IsUtf8Bytes(std::string_view bytes);
// The same test on a file, read once in blocks; false when it cannot be read.
bool IsUtf8File(const std::string& path);

// UTF-16 without a mark, known by its NUL bytes: in the first 4 KB (at least
// two characters), NUL in 40 % or more of the odd bytes and almost never (under
// 3 %) in the even ones is little-endian (kEncUnicode), and the other way round
// big-endian (kEncBigEndian); -1 for anything else.
int Utf16WithoutMark(std::string_view head);

// The open command's guess of the read encoding: kEncUnicode for a file that
// starts FF FE, kEncBigEndian for FE FF, either of them by Utf16WithoutMark,
// kEncUtf8 when IsUtf8File, kEncAnsel when the header declares CHAR ANSEL and
// the bytes read as ANSEL far better than as windows-1252, else kEncUnknown
// ("okänd").
int GuessReadEncoding(const std::string& path);
// The same guess on bytes already read (a pipe cannot be read twice).
int GuessReadEncodingOfBytes(std::string_view bytes);

// What reading a file would give, learnt in one read of it without decoding:
// the encoding (the open command's guess unless one is given), the number of
// rows and of bytes.
struct FileSurvey {
    int encoding = kEncUnknown;
    std::size_t rows = 0;
    std::uint64_t bytes = 0;
    // A plain file, which can be read again; anything else (a pipe) is left
    // unread and the other fields are not set.
    bool regular = true;
    // Every character of the text is an ASCII one (a mark at the start does
    // not count). In UTF-7 a character written in base64 counts as another.
    bool ascii = true;
};
// encoding: an entry index, or -1 for the guess. On failure returns false
// with the message of ReadTextFile.
bool SurveyFile(const std::string& path, int encoding, FileSurvey& out, std::string& error);

}  // namespace kvistra
