#pragma once
// The corrected file as the pass writes it: every row is encoded at once and
// the bytes go out in pieces of 64 KB, so a large file never exists a second
// time as UTF-16 text.

#include <memory>
#include <string>
#include <string_view>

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

    // Also appends every byte that goes out to *kept (the mark included), so
    // that the written file can be looked at afterwards without reading it
    // back; null (the default) keeps nothing.
    void KeepBytes(std::string* kept) { kept_ = kept; }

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
    std::string* kept_ = nullptr;
    bool atFinish_ = false;
};

// A list nobody asked for: the pass may write to it, nothing is kept.
class DiscardSink final : public LineSink {
public:
    void Clear() override {}
    void AppendLine(std::u16string_view) override {}
    bool Discards() const override { return true; }
};

}  // namespace kvistra::cli
