#pragma once
// A file read as the pass goes: blocks of 16 KB are read, decoded and split
// into rows one after the other, so that a large file never exists whole,
// neither as bytes nor as text, and every byte is touched once.

#include <algorithm>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FileCheck.h"
#include "LineList.h"
#include "TextFile.h"

namespace kvistra::cli {

// Bytes read at a time: small enough that a block's bytes, text and rows stay
// in the processor's cache while the pass works through them, and that the
// few blocks in use take little memory: every page a program touches for the
// first time costs a fault, and a quarter megabyte a block made the reading
// cost a fifth more.
constexpr std::size_t kBlockBytes = std::size_t{1} << 14;

// Whole rows of a file: a block never ends inside a row (a row longer than a
// block makes the block longer).
struct RowBlock {
    std::u16string text;  // room for the text; the rows are views into it
    std::vector<std::u16string_view> rows;
    std::vector<RowParts> parts;  // of each row, worked out as the block is read (or none)
    int first = 0;                // the file's index of rows[0]
    int End() const { return first + static_cast<int>(rows.size()); }
};

// Reads and decodes a file block by block, as ReadTextFile reads it whole.
class BlockReader {
public:
    BlockReader(std::string path, int encoding, std::size_t blockBytes = kBlockBytes);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // False with ReadTextFile's message when the file cannot be opened.
    bool Open(std::string& error);
    // Fills the block with the next rows (its room is used again). False at
    // the end of the file, or when a read failed (error set).
    bool Next(RowBlock& block, std::string& error);
    std::uint64_t BytesRead() const { return bytes_; }
    // Rows read so far that hold a NUL character.
    int NulRows() const { return nulRows_; }
    // Rows read so far with bytes that are not valid in the encoding.
    int UndecodableRows() const { return decoder_.Replaced() == 0 ? 0 : std::max(badRows_, 1); }
    // Every row read from here on also goes to the check, as it was read.
    void Check(RowsOnThread* rows) { check_ = rows; }

private:
    std::string path_;
    std::size_t blockBytes_;
    int fd_ = -1;
    TextDecoder decoder_;
    std::unique_ptr<char[]> buffer_;
    std::u16string rest_;  // the start of a row whose end is still to be read
    int nextRow_ = 0;
    std::uint64_t bytes_ = 0;
    bool ended_ = false;
    // Rows are looked at for NUL characters from the first NUL byte on (in
    // UTF-7 a NUL is written without one).
    bool lookForNul_ = false;
    int nulRows_ = 0;
    // Rows are looked at for U+FFFD from the first byte the decoder could not read on.
    int badRows_ = 0;
    RowsOnThread* check_ = nullptr;
};

// Where the rows get their blocks from (the reader, or a test's source).
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // The next block; null at the end of the file or after a failure (Error()).
    virtual RowBlock* Next() = 0;
    // A block that is not needed any more, to be filled again.
    virtual void GiveBack(RowBlock* block) = 0;
    virtual const std::string& Error() const = 0;
    virtual std::uint64_t BytesRead() const = 0;
};

// Reads a block when one is asked for; the blocks given back are filled again.
class DirectBlocks final : public BlockSource {
public:
    explicit DirectBlocks(BlockReader& reader) : reader_(reader) {}
    RowBlock* Next() override;
    void GiveBack(RowBlock* block) override { free_.push_back(block); }
    const std::string& Error() const override { return error_; }
    std::uint64_t BytesRead() const override { return reader_.BytesRead(); }

private:
    BlockReader& reader_;
    std::vector<std::unique_ptr<RowBlock>> blocks_;
    std::vector<RowBlock*> free_;
    std::string error_;
};

// A thread that reads and decodes up to `depth` blocks ahead of the pass.
// Blocks are made when none is free, so a pass that keeps many blocks (a
// header search that runs far) never waits for itself.
class ReadAhead final : public BlockSource {
public:
    ReadAhead(BlockReader& reader, std::size_t depth = 4);
    ~ReadAhead() override;
    RowBlock* Next() override;
    void GiveBack(RowBlock* block) override;
    const std::string& Error() const override { return error_; }
    std::uint64_t BytesRead() const override { return bytes_; }

private:
    void Run();

    BlockReader& reader_;
    const std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<RowBlock>> blocks_;
    std::vector<RowBlock*> free_;
    std::deque<RowBlock*> ready_;
    bool ended_ = false, stop_ = false;
    std::string error_;        // set before ended_
    std::uint64_t bytes_ = 0;  // set before ended_
    std::thread thread_;
};

// The rows of a file as its blocks come, for a pass from the first row to
// the last. Count() is known before (SurveyFile). Until ReleaseBehind every
// block is kept, so the header steps may look ahead and the pass start again
// at row 0; after it, the blocks that end kLookAhead rows or more before the
// row asked for are given back, and rows must be asked for in order (looking
// up to kLookAhead rows ahead and coming back is in order).
class StreamedRows final : public LineSource {
public:
    StreamedRows(BlockSource& source, int count) : source_(source), count_(count) {}
    ~StreamedRows() override;
    StreamedRows(const StreamedRows&) = delete;
    StreamedRows& operator=(const StreamedRows&) = delete;

    int Count() const override { return count_; }
    // A view that stays valid until a row kLookAhead rows past its block is
    // asked for.
    std::u16string_view Line(int index) const override;
    // The parts of a row of the block that the last Line call found.
    const RowParts* Parts(int index) const override {
        if (currentParts_ && index >= currentFirst_ && index < currentEnd_ && index > lastRewritten_)
            return currentParts_ + (index - currentFirst_);
        return nullptr;
    }

    // Puts a new text in place of a row (the version steps' header row).
    void Rewrite(int index, std::u16string text);
    void ReleaseBehind() { release_ = true; }

    // After the pass: true when the file gave exactly Count() rows and
    // expectedBytes bytes, as it did when it was counted.
    bool Complete(std::uint64_t expectedBytes);

private:
    bool Fetch() const;
    std::u16string_view Find(int index) const;

    BlockSource& source_;
    const int count_;
    mutable std::deque<RowBlock*> blocks_;
    mutable std::size_t cursor_ = 0;
    mutable bool ended_ = false;
    mutable bool missed_ = false;  // a row that the file did not give
    // The block of the last row asked for, which the next row is nearly always in.
    mutable int currentFirst_ = 0, currentEnd_ = 0;
    mutable const std::u16string_view* currentRows_ = nullptr;
    mutable const RowParts* currentParts_ = nullptr;
    bool release_ = false;
    std::map<int, std::u16string> rewritten_;
    int lastRewritten_ = -1;
};

}  // namespace kvistra::cli
