// Kvistra: repairs GEDCOM files exported by Holger so that they pass a
// GEDCOM 5.5 / 5.5.1 validator.
//
//   kvistra [FIL]
//
// FIL, when given, is opened as "Öppna" opens a chosen file.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "AppIcon.h"
#include "Gedcom_Main.h"
#include "QtDialogs.h"
#include "SwedishTranslation.h"

namespace {

const char kNoDisplay[] =
    "Kvistra behöver en grafisk skärm och når ingen (DISPLAY eller WAYLAND_DISPLAY saknas eller svarar inte); "
    "rätta filer utan fönster med kvistra-cli FIL.ged\n";

// Without a display (and without a platform asked for by name) Qt can only
// fail with its plugin message; say in Swedish what is wrong instead.
bool NoDisplay()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// While the application connects to the display, Qt's messages wait: a
// display that does not answer (or a platform that cannot start) ends the
// program with the one Swedish line and status 1, instead of Qt's English
// lines and an abort; a start that succeeds lets them out as they were.
QStringList* startMessages = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplay, stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    startMessages->append(qFormatLogMessage(type, context, message));
}

}  // namespace

int main(int argc, char* argv[])
{
    if (NoDisplay()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    QStringList held;
    startMessages = &held;
    const QtMessageHandler before = qInstallMessageHandler(HoldStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(before);
    startMessages = nullptr;
    for (const QString& m : held)
        std::fprintf(stderr, "%s\n", qPrintable(m));
    QApplication::setDesktopFileName(QStringLiteral("se.kvistra.Kvistra"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kvistra"), kvistra::KvistraIcon()));
    kvistra::InstallSwedishTranslation(app);

    kvistra::TQtDialogs dialogs;
    kvistra::TGedcom_MainForm window(dialogs);
    window.show();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        // Opened once the window is shown, so that the chain's progress shows.
        const QString file = args.at(1);
        QTimer::singleShot(0, &window,
                           [&window, file] { window.RunGuarded([&window, file] { window.OpenGedcomFile(file); }); });
    }
    return app.exec();
}
