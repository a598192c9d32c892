#include "ShellExe.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "ShellCodes.h"

namespace kvistra {

EInOutError::EInOutError(QString message, int errorCode)
    : FMessage(std::move(message)), FUtf8(FMessage.toStdString()), FErrorCode(errorCode) {}

TShellExec::TShellExec(QObject* aOwner, Launcher* launcher)
    : QObject(aOwner), FLauncher(launcher ? launcher : &DefaultLauncher()) {}

QString TShellExec::Verb() const {
    return FOperation == TShellOperation::soPrint ? QStringLiteral("print") : QStringLiteral("open");
}

QString TShellExec::ResolvedFileName() const {
    if (FDirectory.isEmpty() || LooksLikeUrl(FFileName) || QFileInfo(FFileName).isAbsolute()) return FFileName;
    if (!FFileName.contains(QLatin1Char('/')) && !QFileInfo::exists(QDir(FDirectory).filePath(FFileName)))
        return FFileName;  // a bare program name, found on the PATH
    return QDir(FDirectory).filePath(FFileName);
}

LaunchResult TShellExec::Launch() const {
    const QString file = ResolvedFileName();
    if (FOperation == TShellOperation::soPrint) return FLauncher->PrintDocument(file);
    if (LooksLikeUrl(file)) return FLauncher->OpenDocument(file);
    const QFileInfo info(file);
    const bool executableFile = info.isFile() && info.isExecutable();
    const bool programOnPath = !file.contains(QLatin1Char('/')) && !info.exists() &&
                               !QStandardPaths::findExecutable(file).isEmpty();
    if (executableFile || programOnPath)
        return FLauncher->StartProgram(file, QProcess::splitCommand(FParams), FDirectory, FShowWindow);
    return FLauncher->OpenDocument(file);
}

void TShellExec::Execute() {
    const LaunchResult result = Launch();
    if (result.ok) {
        FPgmHdl = result.processId;
        return;
    }
    const std::int32_t code = ShellCodeForErrno(result.error);
    FErrmsg = QString::fromUtf8(ShellErrorMessage(code).data(), static_cast<qsizetype>(ShellErrorMessage(code).size()));
    throw EInOutError(FErrmsg, code);
}

}  // namespace kvistra
