#include "TerminalProgress.h"

#include <cstdio>

namespace kvistra::cli {

namespace {
constexpr int kBarWidth = 30;
constexpr auto kQuietTime = std::chrono::seconds(1);
}  // namespace

TerminalProgress::TerminalProgress(bool enabled, std::string label) : enabled_(enabled), label_(std::move(label)) {}

TerminalProgress::~TerminalProgress() { Done(); }

void TerminalProgress::SetPosition(int position) {
    position_ = position;
    Draw();
}

void TerminalProgress::StepIt() {
    ++position_;
    Draw();
}

void TerminalProgress::Draw() {
    if (!enabled_ || max_ <= 0) return;
    const int percent = position_ >= max_ ? 100 : static_cast<int>(100LL * position_ / max_);
    if (percent == shownPercent_) return;
    if (!drawn_ && Clock::now() - start_ < kQuietTime) return;
    shownPercent_ = percent;
    drawn_ = true;
    const int filled = percent * kBarWidth / 100;
    std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled, "##############################",
                 kBarWidth - filled, "", percent);
    std::fflush(stderr);
}

void TerminalProgress::Done() {
    if (!drawn_) return;
    drawn_ = false;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

}  // namespace kvistra::cli
