#include "StepRunner.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <string>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kvistra {

namespace {
constexpr int kProgressEveryMs = 40;  // the bar follows the work this often
}  // namespace

void TStepProgress::SetMax(int max)
{
    // A maximum of 0 would turn the bar into a busy indicator; a bar of one
    // unit shows the same empty-then-full course.
    max_.store(max > 0 ? max : 1, std::memory_order_relaxed);
}

void TStepProgress::SetPosition(int position)
{
    position_.store(position, std::memory_order_relaxed);
    Checkpoint();
}

void TStepProgress::StepIt()
{
    position_.fetch_add(1, std::memory_order_relaxed);
    Checkpoint();
}

void TStepProgress::Checkpoint() const
{
    if (stop_.load(std::memory_order_relaxed))
        throw StepStopped{};
}

void TStepProgress::Phase(int phase, int phases)
{
    SetMax(phases);
    SetPosition(phase);
}

void TStepProgress::StepStarted(PassStep step)
{
    if (context_ && show_)
        QMetaObject::invokeMethod(
            context_, [show = show_, step] { show(step); }, Qt::QueuedConnection);
}

TStepRunner::TStepRunner(QProgressBar* bar, QObject* parent) : QObject(parent), bar_(bar)
{
#ifdef __GLIBC__
    // The steps' work holds blocks of tens of megabytes that come and go
    // (decoded text, rows, documents). Taken from the heap they are used
    // again; as mappings of their own each one is fresh memory whose every
    // page faults in, which made a 2.3 M-row chain a sixth slower.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // The same for the worker's blocks: with an arena of its own a thread
    // takes blocks over 64 MB as fresh mappings all the same. And a step's
    // blocks given back stay for the next step, up to a few of them, instead
    // of going back to the system and faulting in again.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void TStepRunner::Stop()
{
    if (progress_)
        progress_->AskStop();
}

void TStepRunner::ShowProgress()
{
    if (!progress_)
        return;
    const int max = progress_->Max();
    if (bar_->maximum() != max || bar_->minimum() != 0)
        bar_->setRange(0, max);
    bar_->setValue(std::min(progress_->Position(), max));
}

bool TStepRunner::Run(const std::function<void(TStepProgress&)>& work)
{
    TStepProgress progress(this, showSteps_);
    QEventLoop loop;
    bool stopped = false;
    std::exception_ptr error;
    progress_ = &progress;
    bar_->setRange(0, 1);
    bar_->setValue(0);
    emit BusyChanged(true);
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, &TStepRunner::ShowProgress);
    timer.start(kProgressEveryMs);
    std::thread worker([&] {
        try {
            work(progress);
        } catch (const StepStopped&) {
            stopped = true;
        } catch (...) {
            error = std::current_exception();
        }
        // Noticed after everything the work posted before it (its steps).
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    timer.stop();
    ShowProgress();
    progress_ = nullptr;
    emit BusyChanged(false);
    if (error)
        std::rethrow_exception(error);
    return !stopped;
}

}  // namespace kvistra
