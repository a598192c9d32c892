#include "ProgressBarIndicator.h"

#include <QProgressBar>
#include <algorithm>

namespace kvistra {

void TProgressBarIndicator::SetMax(int max)
{
    // A maximum of 0 would turn QProgressBar into a busy indicator; a bar of one
    // unit shows the same empty-then-full course.
    bar_->setRange(0, std::max(max, 1));
}

void TProgressBarIndicator::SetPosition(int position)
{
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
}

void TProgressBarIndicator::Enable()
{
    bar_->setEnabled(true);
}

void TProgressBarIndicator::StepIt()
{
    if (bar_->value() < bar_->maximum())
        bar_->setValue(bar_->value() + 1);
}

}  // namespace kvistra
