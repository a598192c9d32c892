#pragma once
// The rows of the corrected file handed to a thread of their own, which
// encodes and writes them while the pass goes on with the next rows. Rows go
// over in blocks, so there is one lock per block and none per row; the order
// is kept, so the bytes are the same as when the pass writes them itself.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "LineList.h"

namespace kvistra::cli {

class WriteBehind final : public LineSink {
public:
    // sink: where the rows go, on the writer thread; it must not be used
    // elsewhere until Finish. depth: blocks that may wait for the writer.
    explicit WriteBehind(LineSink& sink, std::size_t depth = 8);
    ~WriteBehind() override;
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    void Clear() override;
    void AppendLine(std::u16string_view line) override;

    // Hands over the last rows and waits until the sink has all of them.
    void Finish();

private:
    struct Block {
        bool clear = false;  // the sink is cleared before these rows
        std::u16string text;
        std::vector<std::uint32_t> ends;  // where each row ends in text
    };
    void Send();
    void Run();

    LineSink& sink_;
    const std::size_t depth_;
    std::unique_ptr<Block> current_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Block>> ready_, free_;
    bool finishing_ = false;
    std::thread thread_;
};

}  // namespace kvistra::cli
