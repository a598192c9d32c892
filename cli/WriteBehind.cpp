#include "WriteBehind.h"

#include <algorithm>

namespace kvistra::cli {

namespace {
// Characters per block: enough that the lock is rare, small enough to stay
// in the cache between the two threads.
constexpr std::size_t kBlockUnits = std::size_t{1} << 18;
}  // namespace

WriteBehind::WriteBehind(LineSink& sink, std::size_t depth)
    : sink_(sink), depth_(std::max<std::size_t>(depth, 1)), current_(std::make_unique<Block>()),
      thread_([this] { Run(); }) {
    current_->text.reserve(kBlockUnits + 1024);
}

WriteBehind::~WriteBehind() { Finish(); }

void WriteBehind::Clear() {
    current_->clear = true;
    current_->text.clear();
    current_->ends.clear();
}

void WriteBehind::AppendLine(std::u16string_view line) {
    Block& b = *current_;
    b.text.append(line);
    b.ends.push_back(static_cast<std::uint32_t>(b.text.size()));
    if (b.text.size() >= kBlockUnits) Send();
}

void WriteBehind::Send() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_.size() < depth_; });
    ready_.push_back(std::move(current_));
    if (free_.empty()) {
        current_ = std::make_unique<Block>();
        current_->text.reserve(kBlockUnits + 1024);
    } else {
        current_ = std::move(free_.front());
        free_.pop_front();
    }
    changed_.notify_all();
}

void WriteBehind::Finish() {
    if (!thread_.joinable()) return;
    if (current_->clear || !current_->ends.empty()) Send();
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void WriteBehind::Run() {
    for (;;) {
        std::unique_ptr<Block> block;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !ready_.empty() || finishing_; });
            if (ready_.empty()) return;
            block = std::move(ready_.front());
            ready_.pop_front();
            changed_.notify_all();
        }
        if (block->clear) sink_.Clear();
        std::uint32_t start = 0;
        const std::u16string_view text = block->text;
        for (const std::uint32_t end : block->ends) {
            sink_.AppendLine(text.substr(start, end - start));
            start = end;
        }
        block->clear = false;
        block->text.clear();
        block->ends.clear();
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(block));
    }
}

}  // namespace kvistra::cli
