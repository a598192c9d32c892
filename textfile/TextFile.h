#pragma once

#include <cerrno>
#include <sys/types.h>
// The text-file layer: the seven encodings that the read and the save choice
// offer, reading a file into rows, the UTF-8 guess of the open command, writing
// rows in an encoding without ever losing the old file, and the names of the
// files written next to the source. No Qt here; the converters are ICU's.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvistra {

// The system ANSI code page: Swedish Windows writes windows-1252, and so do
// the files that Holger exports there. "okänd" and "ANSI" both mean it.
inline constexpr const char* kAnsiCodePage = "windows-1252";

constexpr int kEncodingCount = 7;

// Indexes of the encoding choice, in the order the choice groups show them.
enum EncodingIndex : int {
    kEncUnknown = 0,  // "okänd"
    kEncAscii = 1,
    kEncUtf7 = 2,
    kEncUtf8 = 3,
    kEncUnicode = 4,  // UTF-16 little-endian
    kEncAnsi = 5,
    kEncBigEndian = 6,  // UTF-16 big-endian
};

struct EncodingInfo {
    std::u16string_view text;    // the entry text; also the name written into the CHAR row
    const char* converter;       // ICU converter name
    std::string_view bom;        // byte-order mark written on save (and skipped on read)
    std::u16string_view ending;  // replaces ".ged" in the output name
};

// The entry for an index 0..6; any other index (nothing selected) is treated as 0.
const EncodingInfo& Encoding(int index);

// An entry text or a usual alias ("utf-8", "utf8", "utf-16le", "utf-16be",
// "cp1252", "windows-1252", "us-ascii", "utf7"), letter case ignored; -1 when
// unknown. The name is UTF-8.
int FindEncoding(std::string_view nameOrAlias);

// UTF-16 to UTF-8 and back, for file names and messages (invalid input becomes U+FFFD).
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// ---------------------------------------------------------------- reading

// A decoded file: the whole text in one buffer and its rows as views into it.
// Rows end at CR LF, a lone CR or a lone LF; a break at the very end adds no
// empty row. Moving keeps the views valid; copying is not allowed.
struct DecodedText {
    std::u16string text;
    std::vector<std::u16string_view> lines;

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

    // Units of text that a piece of this many bytes can give at most.
    static std::size_t MaxUnits(std::size_t bytes) { return bytes + 64; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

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

// True exactly when the bytes are valid UTF-8 (a leading mark is valid UTF-8
// too): pure ASCII and no bytes at all are true, windows-1252 text with
// å, ä, ö is false.
bool IsUtf8Bytes(std::string_view bytes);
// The same test on a file, read once in blocks; false when it cannot be read.
bool IsUtf8File(const std::string& path);

// The open command's guess of the read encoding: kEncUnicode for a file that
// starts FF FE, kEncBigEndian for FE FF, kEncUtf8 when IsUtf8File, else
// kEncUnknown ("okänd").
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
};
// encoding: an entry index, or -1 for the guess. On failure returns false
// with the message of ReadTextFile.
bool SurveyFile(const std::string& path, int encoding, FileSurvey& out, std::string& error);

// ---------------------------------------------------------------- writing

// Characters that the chosen encoding cannot hold: how many there are and the
// first row (1-based) that holds one; 0 and 0 when all fit. Unpaired
// surrogates count as such characters in every encoding.
struct EncodeReport {
    int unmappable = 0;
    int firstRow = 0;
};

// Encodes rows one after the other: the encoding's mark first, CR LF after
// every row, the last one included. Characters the encoding cannot hold are
// written as "?" (U+FFFD in the UTF encodings) and counted in Report().
// Bytes() grows until the caller takes them (TakeBytes), so a large file can
// be written in pieces.
class LineEncoder {
public:
    explicit LineEncoder(int encoding);
    ~LineEncoder();
    LineEncoder(const LineEncoder&) = delete;
    LineEncoder& operator=(const LineEncoder&) = delete;

    void AddLine(std::u16string_view line);
    // Ends the text (a UTF-7 text may still have bytes to write).
    void Finish();

    std::string_view Bytes() const { return {bytes_.data(), used_}; }
    void ClearBytes() { used_ = 0; }
    std::string TakeBytes() {
        bytes_.resize(used_);
        used_ = 0;
        return std::exchange(bytes_, {});
    }
    const EncodeReport& Report() const { return report_; }
    int Rows() const { return rows_; }
    int EncodingIndex() const { return encoding_; }

private:
    void Convert(bool flush);
    // UTF-8 and UTF-16 are written here without a converter; returns the
    // number of lone surrogates (written as U+FFFD).
    int AddDirect(std::u16string_view line);

    int encoding_;
    struct Converter;
    std::unique_ptr<Converter> cnv_;
    bool direct_ = false;
    // Room for at least n more bytes behind the ones so far.
    char* Room(std::size_t n);

    std::u16string pending_;  // rows waiting for the converter
    // The bytes so far are the first used_ of bytes_; the rest is room that
    // rows are written into directly.
    std::string bytes_;
    std::size_t used_ = 0;
    EncodeReport report_;
    int rows_ = 0;
};

// Counts what the encoding cannot hold, without encoding.
EncodeReport CheckEncodable(const std::vector<std::u16string_view>& lines, int encoding);
// The whole file's bytes in one piece.
std::string EncodeLines(const std::vector<std::u16string_view>& lines, int encoding, EncodeReport* report = nullptr);
// The error list: ANSI code page, no mark, CR LF after every row.
std::string EncodeAnsi(const std::vector<std::u16string_view>& lines, EncodeReport* report = nullptr);

// A file written beside its target and renamed over it on Commit, so that the
// old file stays as it was until the new one is complete. A file that is
// destroyed without Commit removes its temporary file. Messages name the
// target: "Kan inte skriva <path>: <the system's reason>".
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool Write(std::string_view bytes, std::string& error);
    // Empties what was written so far.
    bool Truncate(std::string& error);
    bool Commit(std::string& error);
    void Abandon();

private:
    bool Fail(std::string& error, int err);

    std::string path_, temp_;
    int fd_ = -1;
};

// Writes bytes to path through a ReplacingFile.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error);

// The message for a failed read or write of a file, with the system's reason
// for errno value err.
// Reads until the buffer is full or the file ends; -1 on error (errno set).
ssize_t ReadFull(int fd, char* buf, std::size_t size);

// Opens a file or pipe for reading (a descriptor, or -1 with errno set):
// folders (EISDIR) and devices (kNotAFile) are refused, and a named pipe
// without a writer reads as empty instead of blocking.
inline constexpr int kNotAFile = ENODEV;
int OpenInputFile(const std::string& path);

std::string ReadErrorMessage(const std::string& path, int err);
std::string WriteErrorMessage(const std::string& path, int err);

// ---------------------------------------------------------------- names

// The output name beside the source: in the file name only, every ".ged"
// (letter case ignored) becomes the ending and every blank is removed; the
// folder part stays as it is. A file name without ".ged" gets the ending
// appended, so the result never names the source itself.
std::string OutputName(const std::string& sourcePath, std::u16string_view ending);

inline constexpr std::u16string_view kErrorlistEnding = u"_Errorlist.txt";

}  // namespace kvistra
