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

#include "AppIcon.h"
#include "Gedcom_Main.h"
#include "QtDialogs.h"
#include "SwedishTranslation.h"

namespace {

// Without a display (and without a platform asked for by name) Qt can only
// fail with its plugin message; say in Swedish what is wrong instead.
bool NoDisplay()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char* argv[])
{
    if (NoDisplay()) {
        std::fprintf(stderr,
                     "Kvistra behöver en grafisk skärm (DISPLAY eller WAYLAND_DISPLAY saknas); "
                     "rätta filer utan fönster med kvistra-cli FIL.ged\n");
        return 1;
    }
    QApplication app(argc, argv);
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
        QTimer::singleShot(0, &window, [&window, file] { window.RunGuarded([&window, file] { window.OpenGedcomFile(file); }); });
    }
    return app.exec();
}
