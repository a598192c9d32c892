// Kvistra: repairs GEDCOM files exported by Holger so that they pass a
// GEDCOM 5.5 / 5.5.1 validator.
#include <QApplication>
#include <QIcon>

#include "AppIcon.h"
#include "Gedcom_Main.h"
#include "QtDialogs.h"
#include "ScreenshotRun.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("se.kvistra.Kvistra"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kvistra"), kvistra::KvistraIcon()));

    kvistra::TQtDialogs dialogs;
    // Only the screenshot script sets KVISTRA_SCREENSHOT; see scripts/screenshot.
    if (kvistra::ScreenshotRequested())
        return kvistra::RunScreenshot(app);

    kvistra::TGedcom_MainForm window(dialogs);
    window.show();
    return app.exec();
}
