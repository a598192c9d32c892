#pragma once
// Launcher: how the program starts other programs and opens documents. A
// program is started with an argument list and a working folder, never
// through a shell command line, so no file name can change what is run; a
// document or web address is opened with the program the desktop associates
// with it. Tests put a recording launcher in place of the desktop one.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kvistra {

// How a started program's window is shown (the Windows show commands; kept
// with the request, Linux desktops decide for themselves).
enum class TShowWindow : int {
    swHide,
    swShowNormal,
    swShowMinimized,
    swShowMaximized,
    swShowNoActivate,
    swShow,
    swMinimize,
    swShowMinNoActive,
    swShowNA,
    swRestore,
    swShowDefault,
};

struct LaunchResult {
    bool ok = false;
    int error = 0;         // errno-style reason of a failure; 0 on success
    qint64 processId = 0;  // the started process, when one is known
};

class Launcher {
public:
    virtual ~Launcher() = default;

    // Starts program with exactly these arguments in workingDirectory (the
    // current folder when empty). A program name without a slash is looked
    // up on the PATH.
    virtual LaunchResult StartProgram(const QString& program, const QStringList& arguments,
                                      const QString& workingDirectory,
                                      TShowWindow show = TShowWindow::swShowNormal) = 0;

    // Opens a local file or a web address with its associated program. A
    // local file that would run as a program (WouldRunAsProgram) is refused
    // with EACCES: opening a document never starts what it names.
    virtual LaunchResult OpenDocument(const QString& fileOrUrl) = 0;

    // Prints a local file with the system's print command.
    virtual LaunchResult PrintDocument(const QString& file) = 0;
};

// The real launcher: QProcess::startDetached with an argument list,
// QDesktopServices::openUrl, and "lp" for printing.
class DesktopLauncher : public Launcher {
public:
    LaunchResult StartProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                              TShowWindow show = TShowWindow::swShowNormal) override;
    LaunchResult OpenDocument(const QString& fileOrUrl) override;
    LaunchResult PrintDocument(const QString& file) override;

    // Why a program could not be started, found before trying: 0 when it
    // looks startable, else ENOENT, EACCES, ENOEXEC, or ENOTDIR for a
    // working folder that does not exist.
    static int ProgramProblem(const QString& program, const QString& workingDirectory, QString* resolved = nullptr);
};

// The launcher used when none is given: the desktop launcher unless a test
// has put another in its place.
Launcher& DefaultLauncher();
void SetDefaultLauncher(Launcher* launcher);  // nullptr: back to the desktop launcher

// True for a text that names a web address or another URL rather than a file.
bool LooksLikeUrl(const QString& text);

// True for a local file that opening could run: a file with an execute
// permission, or a desktop launcher (".desktop").
bool WouldRunAsProgram(const QString& path);

}  // namespace kvistra
