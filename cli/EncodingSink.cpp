#include "EncodingSink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Console.h"

namespace kvistra::cli {

namespace {
// Bytes written at a time: the encoder's buffer grows to about this size, and
// each of its pages is a fault the first time it is touched.
constexpr std::size_t kFlushBytes = std::size_t{1} << 16;

// A failure ends the run (WriteFailed): what was written cannot be taken back.
bool WriteStdout(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            WriteFailed(stdout, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
}  // namespace

EncodingSink::EncodingSink(int encoding, ReplacingFile* file)
    : encoding_(encoding), file_(file), encoder_(std::make_unique<LineEncoder>(encoding)) {}

void EncodingSink::Clear() {
    encoder_ = std::make_unique<LineEncoder>(encoding_);
    if (!wrote_ || !error_.empty()) return;
    if (!file_) {
        error_ = "Kan inte skriva till standard ut: utdata kan inte tas tillbaka";
    } else if (file_->Truncate(error_)) {
        wrote_ = false;
    }
}

void EncodingSink::AppendLine(std::u16string_view line) {
    encoder_->AddLine(line);
    if (!atFinish_ && encoder_->Bytes().size() >= kFlushBytes) Flush();
}

void EncodingSink::Flush() {
    if (error_.empty() && !discard_) {
        const std::string_view bytes = encoder_->Bytes();
        if (file_ ? file_->Write(bytes, error_) : WriteStdout(bytes)) wrote_ = true;
    }
    if (watch_) watch_->Bytes(encoder_->Bytes());
    encoder_->ClearBytes();
}

bool EncodingSink::Finish() {
    encoder_->Finish();
    Flush();
    return error_.empty();
}

}  // namespace kvistra::cli
