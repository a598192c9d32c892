#pragma once
// A progress bar on standard error for a pass that takes more than a second,
// drawn only when standard error is a terminal.

#include <chrono>
#include <string>

#include "LineList.h"

namespace kvistra::cli {

class TerminalProgress final : public ProgressIndicator {
public:
    TerminalProgress(bool enabled, std::string label);
    ~TerminalProgress() override;

    void SetMax(int max) override { max_ = max; }
    void SetPosition(int position) override;
    void Enable() override {}
    void StepIt() override;

    // Removes the bar from the terminal.
    void Done();

private:
    void Draw();

    using Clock = std::chrono::steady_clock;
    bool enabled_;
    std::string label_;
    Clock::time_point start_ = Clock::now();
    int max_ = 0, position_ = 0, shownPercent_ = -1;
    bool drawn_ = false;
};

}  // namespace kvistra::cli
