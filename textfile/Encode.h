#pragma once

// Writing: rows encoded with the encoding's mark and CR LF after every row,
// and a count of the characters the encoding cannot hold.

#include "Encodings.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvistra {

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
    // Makes room for about this many more units of text (breaks included)
    // at once, when the caller knows them: the bytes then grow by no more
    // than a step or two instead of doubling from the first row on.
    void Reserve(std::size_t units);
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
    // UTF-8, UTF-16 and ANSEL are written here without a converter; returns
    // the number of characters the encoding cannot hold (in UTF-8 and UTF-16
    // lone surrogates, written as U+FFFD).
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

}  // namespace kvistra
