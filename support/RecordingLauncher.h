#pragma once
// RecordingLauncher: a launcher for tests. It starts nothing; it records each
// request and answers with the result a test has queued (success by default).

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

#include "Launcher.h"

namespace kvistra {

class RecordingLauncher : public Launcher {
public:
    enum class Kind { Program, Document, Print };
    struct Request {
        Kind kind;
        QString target;  // program, document or address
        QStringList arguments;
        QString workingDirectory;
        TShowWindow show = TShowWindow::swShowNormal;
    };

    LaunchResult StartProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                              TShowWindow show = TShowWindow::swShowNormal) override;
    LaunchResult OpenDocument(const QString& fileOrUrl) override;
    LaunchResult PrintDocument(const QString& file) override;

    // The next request fails with error; a request with nothing queued
    // succeeds with process id 1000 + the number of requests so far.
    void QueueFailure(int error) { FAnswers.push_back({false, error, 0}); }

    const QList<Request>& Requests() const { return FRequests; }
    void Clear() {
        FRequests.clear();
        FAnswers.clear();
    }

private:
    LaunchResult Answer(Request request);

    QList<Request> FRequests;
    std::deque<LaunchResult> FAnswers;
};

}  // namespace kvistra
