#include "ScreenshotRun.h"

#include <QApplication>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "Dialogs.h"
#include "Gedcom_Main.h"

namespace kvistra {

namespace {

// Answers the open dialog with the given file and every message box the
// cautious way, without showing anything.
class TScreenshotDialogs final : public Dialogs {
public:
    explicit TScreenshotDialogs(QString file) : file_(std::move(file)) {}
    MsgAnswer Message(QWidget*, const QString& text, const QString& title, MsgButtons buttons) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    bool OpenFile(QWidget*, const OpenFileRequest&, QString& chosen) override
    {
        chosen = file_;
        return !chosen.isEmpty();
    }

private:
    QString file_;
};

void Settle(QApplication& app)
{
    for (int i = 0; i < 20; ++i) {
        app.processEvents();
        QThread::msleep(20);
    }
}

}  // namespace

bool ScreenshotRequested()
{
    return !qEnvironmentVariableIsEmpty("KVISTRA_SCREENSHOT");
}

int RunScreenshot(QApplication& app)
{
    const QString png = qEnvironmentVariable("KVISTRA_SCREENSHOT");
    const QString size = qEnvironmentVariable("KVISTRA_SCREENSHOT_SIZE", QStringLiteral("1060x702"));
    TScreenshotDialogs dialogs(qEnvironmentVariable("KVISTRA_SCREENSHOT_OPEN"));
    TGedcom_MainForm window(dialogs);
    window.setWindowState(Qt::WindowNoState);
    window.show();
    Settle(app);
    if (size == QLatin1String("max")) {
        window.setGeometry(window.screen()->availableGeometry());
    } else {
        const QStringList wh = size.split(QLatin1Char('x'));
        const int w = wh.value(0).toInt(), h = wh.value(1).toInt();
        window.resize(w, h + window.menuBar()->height() + window.statusBar()->height());
    }
    Settle(app);
    window.acOpen->trigger();
    Settle(app);
    const bool ok = window.grab().save(png, "PNG");
    std::fprintf(stderr, "%s %s (%dx%d)\n", ok ? "wrote" : "could not write", qPrintable(png), window.width(), window.height());
    return ok ? 0 : 1;
}

}  // namespace kvistra
