#pragma once
// TShellExec: opens or prints a document, or starts a program, and turns a
// failure into the Swedish message of its code. A reusable component: the
// main window launches through the Launcher itself and carries none.

#include <QObject>
#include <QString>
#include <exception>
#include <string>

#include "Launcher.h"

namespace kvistra {

enum class TShellOperation : int { soOpen, soPrint };

// The I/O error a failed Execute raises: the message and the shell code.
class EInOutError : public std::exception {
public:
    EInOutError(QString message, int errorCode);
    const char* what() const noexcept override { return FUtf8.c_str(); }
    const QString& Message() const { return FMessage; }
    int ErrorCode() const { return FErrorCode; }

private:
    QString FMessage;
    std::string FUtf8;
    int FErrorCode;
};

class TShellExec : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString Params READ Params WRITE SetParams)
    Q_PROPERTY(QString ErrMsg READ ErrMsg)
    Q_PROPERTY(qint64 PgmHdl READ PgmHdl)

public:
    // launcher: how to start things; nullptr means DefaultLauncher().
    explicit TShellExec(QObject* aOwner = nullptr, Launcher* launcher = nullptr);

    const QString& Directory() const { return FDirectory; }
    void SetDirectory(const QString& v) { FDirectory = v; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& v) { FFileName = v; }
    TShellOperation Operation() const { return FOperation; }
    void SetOperation(TShellOperation v) { FOperation = v; }
    const QString& Params() const { return FParams; }
    void SetParams(const QString& v) { FParams = v; }
    TShowWindow ShowWindow() const { return FShowWindow; }
    const QString& ErrMsg() const { return FErrmsg; }
    // The started process's id after a successful Execute that started one;
    // 0 after a document was handed to the desktop, which names no process.
    qint64 PgmHdl() const { return FPgmHdl; }

    // "print" for soPrint, else "open".
    QString Verb() const;

    // Performs the operation once. Raises EInOutError on failure, with
    // ErrMsg holding the same message; PgmHdl then keeps its earlier value.
    //
    // "open" starts FileName as a program with Params (split into arguments
    // the way a command line splits, but never run by a shell) when it names
    // an executable file or a program on the PATH; anything else, a web
    // address included, is opened with its associated program. "print" hands
    // the file to the system's print command. A relative FileName is taken
    // from Directory when one is set.
    void Execute();

private:
    LaunchResult Launch() const;
    QString ResolvedFileName() const;

    QString FDirectory;
    QString FFileName;
    TShellOperation FOperation = TShellOperation::soOpen;
    QString FParams;
    TShowWindow FShowWindow = TShowWindow::swShowNormal;
    QString FErrmsg;
    qint64 FPgmHdl = 0;
    Launcher* FLauncher;
};

}  // namespace kvistra
