#pragma once
// The corrected file as the pass writes it: every row is encoded at once and
// the bytes go out in pieces of 64 KB, so a large file never exists a second
// time as UTF-16 text.

#include <memory>
#include <string>
#include <string_view>

#include "FileCheck.h"
#include "LineList.h"
#include "TextFile.h"

namespace kvistra::cli {

class EncodingSink final : public LineSink {
public:
    // file: where the bytes go; null means standard output.
    EncodingSink(int encoding, ReplacingFile* file);

    void Clear() override;
    void AppendLine(std::u16string_view line) override;

    // Writes what is left; false (with Error()) when any write failed.
    bool Finish();

    // Also gives every byte that goes out (the mark included) to the check
    // of the written file, as it goes out; null (the default): none.
    void Watch(WrittenCheck* check) { watch_ = check; }

    // Nothing goes out at all (a dry run); the rows are still counted and
    // the bytes watched.
    void Discard() { discard_ = true; }

    // Nothing goes out before Finish (standard output, where a pass that is
    // made again could not take back what it wrote).
    void WriteAtFinish() { atFinish_ = true; }

    int Rows() const { return encoder_->Rows(); }
    const EncodeReport& Report() const { return encoder_->Report(); }
    const std::string& Error() const { return error_; }

private:
    void Flush();

    int encoding_;
    ReplacingFile* file_;
    std::unique_ptr<LineEncoder> encoder_;
    bool wrote_ = false;
    std::string error_;
    WrittenCheck* watch_ = nullptr;
    bool atFinish_ = false;
    bool discard_ = false;
};

// A list nobody asked for: the pass may write to it, nothing is kept.
class DiscardSink final : public LineSink {
public:
    void Clear() override {}
    void AppendLine(std::u16string_view) override {}
    bool Discards() const override { return true; }
};

}  // namespace kvistra::cli
