#include "RowStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ReadChecks.h"

namespace kvistra::cli {


// ---------------------------------------------------------------- reader

BlockReader::BlockReader(std::string path, int encoding, std::size_t blockBytes)
    : path_(std::move(path)),
      blockBytes_(std::max<std::size_t>(blockBytes, 1)),
      decoder_(encoding),
      buffer_(new char[blockBytes_]),
      lookForNul_(encoding == kEncUtf7) {}

BlockReader::~BlockReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool BlockReader::Open(std::string& error) {
    fd_ = OpenInputFile(path_);
    struct stat st {};
    int err = fd_ < 0 ? errno : 0;
    if (fd_ >= 0 && ::fstat(fd_, &st) != 0) err = errno;
    else if (fd_ >= 0 && S_ISDIR(st.st_mode)) err = EISDIR;
    if (err == 0) return true;
    error = ReadErrorMessage(path_, err);
    return false;
}

bool BlockReader::Next(RowBlock& block, std::string& error) {
    block.rows.clear();
    block.first = nextRow_;
    if (ended_) return false;
    // The unfinished row of the last block comes first.
    std::size_t used = rest_.size();
    if (block.text.size() < used + TextDecoder::MaxUnits(blockBytes_))
        block.text.resize(used + TextDecoder::MaxUnits(blockBytes_));
    std::copy(rest_.begin(), rest_.end(), block.text.begin());
    rest_.clear();
    for (;;) {
        const ssize_t got = ReadFull(fd_, buffer_.get(), blockBytes_);
        if (got < 0) {
            error = ReadErrorMessage(path_, errno);
            ended_ = true;
            return false;
        }
        bytes_ += static_cast<std::uint64_t>(got);
        if (!lookForNul_ && got > 0 && std::memchr(buffer_.get(), 0, static_cast<std::size_t>(got)) != nullptr)
            lookForNul_ = true;
        const bool last = static_cast<std::size_t>(got) < blockBytes_;
        decoder_.Decode(std::string_view(buffer_.get(), static_cast<std::size_t>(got)), last, block.text, used);
        const std::size_t taken = SplitCompleteRows(std::u16string_view(block.text.data(), used), last, block.rows);
        ended_ = last;
        if (!block.rows.empty() || last) {
            // The pass needs each row's parts: they are worked out here, on
            // the reading thread.
            block.parts.resize(block.rows.size());
            for (std::size_t k = 0; k < block.rows.size(); ++k) block.parts[k] = PartsOfRow(block.rows[k]);
            if (lookForNul_) nulRows_ += RowsWithNul(block.rows);
            if (decoder_.Replaced() > 0) badRows_ += RowsWithReplacement(block.rows);
            if (check_) check_->AddLines(block.rows);
            rest_.assign(block.text.data() + taken, used - taken);
            nextRow_ += static_cast<int>(block.rows.size());
            return !block.rows.empty();
        }
        // No row has ended yet: the block reads on.
        if (block.text.size() < used + TextDecoder::MaxUnits(blockBytes_))
            block.text.resize(used + TextDecoder::MaxUnits(blockBytes_));
    }
}

// ---------------------------------------------------------------- sources

RowBlock* DirectBlocks::Next() {
    if (free_.empty()) {
        blocks_.push_back(std::make_unique<RowBlock>());
        free_.push_back(blocks_.back().get());
    }
    RowBlock* block = free_.back();
    if (!reader_.Next(*block, error_)) return nullptr;
    free_.pop_back();
    return block;
}

ReadAhead::ReadAhead(BlockReader& reader, std::size_t depth)
    : reader_(reader), depth_(std::max<std::size_t>(depth, 1)), thread_([this] { Run(); }) {}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAhead::Run() {
    std::string error;
    for (;;) {
        RowBlock* block;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || ready_.size() < depth_; });
            if (stop_) return;
            if (free_.empty()) {
                blocks_.push_back(std::make_unique<RowBlock>());
                free_.push_back(blocks_.back().get());
            }
            block = free_.back();
            free_.pop_back();
        }
        const bool got = reader_.Next(*block, error);
        std::lock_guard lock(mutex_);
        if (!got) {
            free_.push_back(block);
            error_ = error;
            bytes_ = reader_.BytesRead();
            ended_ = true;
            changed_.notify_all();
            return;
        }
        ready_.push_back(block);
        changed_.notify_all();
    }
}

RowBlock* ReadAhead::Next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
    if (ready_.empty()) return nullptr;
    RowBlock* block = ready_.front();
    ready_.pop_front();
    changed_.notify_all();
    return block;
}

void ReadAhead::GiveBack(RowBlock* block) {
    std::lock_guard lock(mutex_);
    free_.push_back(block);
}

// ---------------------------------------------------------------- rows

StreamedRows::~StreamedRows() {
    for (RowBlock* b : blocks_) source_.GiveBack(b);
}

bool StreamedRows::Fetch() const {
    if (ended_) return false;
    RowBlock* block = source_.Next();
    if (!block) {
        ended_ = true;
        return false;
    }
    blocks_.push_back(block);
    return true;
}

std::u16string_view StreamedRows::Line(int index) const {
    if (index >= currentFirst_ && index < currentEnd_ && index > lastRewritten_)
        return currentRows_[index - currentFirst_];
    if (index <= lastRewritten_) {
        const auto it = rewritten_.find(index);
        if (it != rewritten_.end()) return it->second;
    }
    return Find(index);
}

std::u16string_view StreamedRows::Find(int index) const {
    currentFirst_ = currentEnd_ = 0;
    if (release_) {
        // The pass looks a few rows ahead: the block of a row that many
        // rows back is kept.
        while (!blocks_.empty() && blocks_.front()->End() <= index - kLookAhead) {
            source_.GiveBack(blocks_.front());
            blocks_.pop_front();
            cursor_ = 0;
        }
    }
    if (cursor_ >= blocks_.size() || blocks_[cursor_]->first > index) cursor_ = 0;
    for (;;) {
        while (cursor_ < blocks_.size() && blocks_[cursor_]->End() <= index) ++cursor_;
        if (cursor_ < blocks_.size()) break;
        if (!Fetch()) {
            missed_ = true;
            return {};
        }
    }
    const RowBlock& block = *blocks_[cursor_];
    if (index < block.first) {  // given back already: asked for out of order
        missed_ = true;
        return {};
    }
    currentFirst_ = block.first;
    currentEnd_ = block.End();
    currentRows_ = block.rows.data();
    // A source that gave no parts leaves them to the pass.
    currentParts_ = block.parts.size() == block.rows.size() ? block.parts.data() : nullptr;
    return block.rows[static_cast<std::size_t>(index - block.first)];
}

void StreamedRows::Rewrite(int index, std::u16string text) {
    rewritten_[index] = std::move(text);
    lastRewritten_ = std::max(lastRewritten_, index);
}

bool StreamedRows::Complete(std::uint64_t expectedBytes) {
    bool extra = false;
    while (Fetch()) {
        extra = true;
        source_.GiveBack(blocks_.back());
        blocks_.pop_back();
    }
    return !missed_ && !extra && source_.Error().empty() && source_.BytesRead() == expectedBytes;
}

}  // namespace kvistra::cli
