#include "Launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>

namespace kvistra {

namespace {

Launcher* gDefault = nullptr;

// A file the kernel can run: an ELF image or a script with "#!".
bool IsRunnableImage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head.startsWith(
               "\x7F"
               "ELF") ||
           head.startsWith("#!");
}

}  // namespace

bool LooksLikeUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // One-letter schemes would be drive letters; a file path has no scheme.
    return url.isValid() && url.scheme().size() > 1 && !text.startsWith(QLatin1Char('/'));
}

bool WouldRunAsProgram(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    return info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

int DesktopLauncher::ProgramProblem(const QString& program, const QString& workingDirectory, QString* resolved) {
    if (!workingDirectory.isEmpty() && !QFileInfo(workingDirectory).isDir()) return ENOTDIR;
    QString path = program;
    if (!program.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty()) return ENOENT;
    } else if (QFileInfo(program).isRelative() && !workingDirectory.isEmpty()) {
        path = QDir(workingDirectory).filePath(program);
    }
    const QFileInfo info(path);
    if (!info.exists()) return ENOENT;
    if (info.isDir() || !info.isExecutable()) return EACCES;
    if (!IsRunnableImage(path)) return ENOEXEC;
    if (resolved) *resolved = info.absoluteFilePath();
    return 0;
}

LaunchResult DesktopLauncher::StartProgram(const QString& program, const QStringList& arguments,
                                           const QString& workingDirectory, TShowWindow) {
    QString resolved;
    if (const int problem = ProgramProblem(program, workingDirectory, &resolved)) return {false, problem, 0};
    QProcess process;
    process.setProgram(resolved);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) return {false, EACCES, 0};
    return {true, 0, pid};
}

LaunchResult DesktopLauncher::OpenDocument(const QString& fileOrUrl) {
    QUrl url;
    if (LooksLikeUrl(fileOrUrl)) {
        url = QUrl(fileOrUrl);
    } else {
        const QFileInfo info(fileOrUrl);
        if (!info.exists()) return {false, QFileInfo(info.absolutePath()).isDir() ? ENOENT : ENOTDIR, 0};
        if (!info.isReadable() || WouldRunAsProgram(fileOrUrl)) return {false, EACCES, 0};
        url = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    // The desktop service reports no reason: a refusal means no program is
    // associated with the document.
    if (!QDesktopServices::openUrl(url)) return {false, ENOSYS, 0};
    return {true, 0, 0};
}

LaunchResult DesktopLauncher::PrintDocument(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists()) return {false, QFileInfo(info.absolutePath()).isDir() ? ENOENT : ENOTDIR, 0};
    if (!info.isReadable()) return {false, EACCES, 0};
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty()) return {false, ENOSYS, 0};
    return StartProgram(lp, {QStringLiteral("--"), info.absoluteFilePath()}, info.absolutePath());
}

Launcher& DefaultLauncher() {
    static DesktopLauncher desktop;
    return gDefault ? *gDefault : desktop;
}

void SetDefaultLauncher(Launcher* launcher) { gDefault = launcher; }

}  // namespace kvistra
