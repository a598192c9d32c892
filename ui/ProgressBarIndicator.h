#pragma once
// The pass's progress indicator over the window's progress bar. QProgressBar
// repaints itself at once when the shown value changes.

#include "LineList.h"

class QProgressBar;

namespace kvistra {

class TProgressBarIndicator final : public ProgressIndicator {
public:
    explicit TProgressBarIndicator(QProgressBar* bar) : bar_(bar) {}
    void SetMax(int max) override;
    void SetPosition(int position) override;
    void Enable() override;
    void StepIt() override;

private:
    QProgressBar* bar_;
};

}  // namespace kvistra
