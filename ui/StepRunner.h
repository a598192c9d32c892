#pragma once
// TStepRunner: the long work of a step (reading, correcting, saving,
// checking) on a worker thread, while the window goes on taking events: the
// progress bar follows the work, the window repaints, can be moved and
// scrolled, and a request to stop reaches the work, which ends at its next
// progress point. Run returns when the work has ended, so the step that
// called it goes on, or chains into the next one, as before.
//
// The work touches no widget: it reports through TStepProgress, and the
// steps it reports (those of the correction pass) are posted to the window's
// thread.

#include <QObject>
#include <atomic>
#include <functional>

#include "LineList.h"

class QProgressBar;

namespace kvistra {

// Thrown by the work at a progress point once a stop was asked; the runner
// catches it.
struct StepStopped {};

// Progress of the work as the engine reports it (a maximum, a position,
// steps), read by the window's thread; every step is also a point where the
// work stops when asked.
class TStepProgress final : public ProgressIndicator {
public:
    // show: called on context's thread with each step the work reports, in
    // the order they were reported (before the end of the work is noticed
    // there); none: the steps are not shown.
    TStepProgress(QObject* context = nullptr, std::function<void(PassStep)> show = {})
        : context_(context), show_(std::move(show))
    {
    }
    void SetMax(int max) override;
    void SetPosition(int position) override;
    void Enable() override {}
    void StepIt() override;
    void StepStarted(PassStep step) override;
    // A progress point of the work's own: throws StepStopped when a stop was asked.
    void Checkpoint() const;
    // The work's phases as progress: phase of phases done.
    void Phase(int phase, int phases);

    int Max() const { return max_.load(std::memory_order_relaxed); }
    int Position() const { return position_.load(std::memory_order_relaxed); }
    void AskStop() { stop_.store(true, std::memory_order_relaxed); }

private:
    QObject* context_;
    std::function<void(PassStep)> show_;
    std::atomic<int> max_{1};
    std::atomic<int> position_{0};
    std::atomic<bool> stop_{false};
};

class TStepRunner final : public QObject {
    Q_OBJECT
public:
    explicit TStepRunner(QProgressBar* bar, QObject* parent = nullptr);

    // Runs work on a worker thread and takes the window's events until it
    // has ended. True when it ran to its end, false when it stopped because
    // a stop was asked; an error it raised is raised here again.
    bool Run(const std::function<void(TStepProgress&)>& work);
    bool Busy() const { return progress_ != nullptr; }
    // Asks the running work to stop; nothing when none runs.
    void Stop();
    // The window's handler of the steps the work reports (TStepProgress).
    void ShowStepsWith(std::function<void(PassStep)> show) { showSteps_ = std::move(show); }

Q_SIGNALS:
    // Around every run: the window holds its commands meanwhile.
    void BusyChanged(bool busy);

private:
    void ShowProgress();
    QProgressBar* bar_;
    TStepProgress* progress_ = nullptr;
    std::function<void(PassStep)> showSteps_;
};

}  // namespace kvistra
