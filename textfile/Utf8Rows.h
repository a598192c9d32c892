#pragma once
// Rows kept in UTF-8, the form the window's panes hold their text in: the
// rows joined by breaks in one buffer (its own, or one that someone else
// holds, such as a pane's document) and where each row begins, four bytes a
// row. Read as a line list, the rows are decoded to UTF-16 a block at a time,
// so a file of millions of rows is never held a second time as UTF-16.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LineList.h"

namespace kvistra {

// Appends a row in UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view row);

// Decodes UTF-8 to UTF-16 at out, which has room for one unit a byte; a byte
// that does not belong to a valid sequence becomes U+FFFD. Returns the units
// written.
std::size_t DecodeUtf8(std::string_view bytes, char16_t* out);

// A row's view stays valid while the rows asked for after it lie in its block
// of rows or the next one: a pass from the first row to the last that looks a
// few rows ahead or back keeps to that (kLookAhead is far less than a block).
// Asking for rows at random is correct but decodes a block each time. One
// reader at a time: the decoded blocks are shared.
class Utf8Rows final : public LineSource, public LineSink {
public:
    static constexpr int kBlockRows = 1024;

    Utf8Rows() = default;
    Utf8Rows(const Utf8Rows&) = delete;
    Utf8Rows& operator=(const Utf8Rows&) = delete;

    // The rows of text that someone else holds and keeps unchanged while
    // these are read: rows end at LF, CR LF or a lone CR, and a break at the
    // very end adds no row (as a decoded file's rows do).
    void Attach(std::string_view text);
    // The same rows read from now on from a copy of Bytes() that someone
    // else holds (a pane given them); the own buffer goes.
    void Rebase(std::string_view copy);

    int Count() const override { return static_cast<int>(starts_.size()); }
    std::u16string_view Line(int index) const override;
    // Row index in UTF-8, without its break.
    std::string_view Row(int index) const;
    // All rows as held: for rows appended here, joined by LF.
    std::string_view Bytes() const { return {bytes_, size_}; }

    // Clear makes the rows its own again, empty.
    void Clear() override;
    void AppendLine(std::u16string_view line) override;
    // Appends a row given in UTF-8 (valid, without a break).
    void AppendUtf8Line(std::string_view row);
    void Reserve(std::size_t rows, std::size_t bytes);

private:
    struct Block {
        int first = -1;
        std::u16string text;
        std::vector<std::u16string_view> rows;
    };
    void Decode(Block& block, int first) const;
    // Room for n more bytes in the own buffer, which grows without being
    // filled with zeros first.
    char* Room(std::size_t n);

    std::unique_ptr<char[]> own_;
    std::size_t capacity_ = 0;
    const char* bytes_ = nullptr;
    std::size_t size_ = 0;
    bool attached_ = false;  // the bytes are someone else's
    std::vector<std::uint32_t> starts_;
    mutable std::array<Block, 2> blocks_;
};

// What reading a file into rows found out: characters that were not valid in
// the encoding (each read as U+FFFD), rows holding U+FFFD and rows holding NUL.
struct RowsRead {
    std::size_t replaced = 0;
    int replacedRows = 0;
    int nulRows = 0;
};

// Reads a file into rows, the rows ReadTextFile gives. A file read as UTF-8
// whose bytes are UTF-8 indeed is taken as it is, row by row, without being
// decoded; any other is decoded piece by piece. checkpoint is called every
// few thousand rows. False with the message of ReadTextFile when it fails.
bool ReadFileRows(const std::string& path, int encoding, Utf8Rows& rows, RowsRead& found, std::string& error,
                  const std::function<void()>& checkpoint);

}  // namespace kvistra
