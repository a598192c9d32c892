#include "RecordingLauncher.h"

namespace kvistra {

LaunchResult RecordingLauncher::Answer(Request request) {
    FRequests.append(std::move(request));
    if (FAnswers.empty()) return {true, 0, 1000 + FRequests.size()};
    const LaunchResult result = FAnswers.front();
    FAnswers.pop_front();
    return result;
}

LaunchResult RecordingLauncher::StartProgram(const QString& program, const QStringList& arguments,
                                             const QString& workingDirectory, TShowWindow show) {
    return Answer({Kind::Program, program, arguments, workingDirectory, show});
}

LaunchResult RecordingLauncher::OpenDocument(const QString& fileOrUrl) {
    return Answer({Kind::Document, fileOrUrl, {}, {}, TShowWindow::swShowNormal});
}

LaunchResult RecordingLauncher::PrintDocument(const QString& file) {
    return Answer({Kind::Print, file, {}, {}, TShowWindow::swShowNormal});
}

}  // namespace kvistra
