// kvistra-screenshot: the window as a user sees it, for scripts/screenshot.
// It starts the real main window with the Swedish translation, gives it the
// size asked for, runs "Öppna" on the given file through the normal chain
// (read, correct, save, check) and writes the window as PNG pictures:
//
//   kvistra-screenshot --size 1060x702|max --open FILE --out PNG [--check-out PNG] [--menu-out PNG]
//
// WIDTHxHEIGHT is the size of the picture, so of the window without the
// window manager's frame; "max" is the window maximised on its screen.
// --check-out also writes the window with the check result's page in front,
// --menu-out the window with the corrected pane's context menu open (taken
// from the screen, as the menu is a window of its own).
// Message boxes are answered without being shown and printed on standard
// error; the open dialog is answered with FILE.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <QElapsedTimer>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <cstdio>

#include "AppIcon.h"
#include "CheckResultPanel.h"
#include "Dialogs.h"
#include "Gedcom_Main.h"
#include "MainPage.h"
#include "Pane.h"
#include "StepRunner.h"
#include "SwedishTranslation.h"

using namespace kvistra;

namespace {

class TScreenshotDialogs final : public Dialogs {
public:
    explicit TScreenshotDialogs(QString file) : file_(std::move(file)) {}
    MsgAnswer Message(QWidget*, const QString& text, const QString& title, MsgButtons buttons) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title),
                     qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    bool OpenFile(QWidget*, const OpenFileRequest&, QString& chosen) override
    {
        chosen = file_;
        return !chosen.isEmpty();
    }
    bool SaveFile(QWidget*, const OpenFileRequest&, QString&) override { return false; }

private:
    QString file_;
};

// Lets the window manager and the window catch up, at least ms milliseconds
// and until done() holds or two seconds have passed.
template <class Done>
void Settle(int ms, Done done)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms || (!done() && t.elapsed() < 2000)) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

bool Write(QWidget& window, const QString& png)
{
    const QPixmap picture = window.grab();
    const bool ok = !png.isEmpty() && picture.save(png, "PNG");
    std::fprintf(stderr, "%s %s (%dx%d)\n", ok ? "wrote" : "could not write", qPrintable(png), picture.width(),
                 picture.height());
    return ok;
}

// The window with the corrected pane's context menu open, as the screen shows it.
bool WriteWithMenu(TGedcom_MainForm& window, const QString& png)
{
    const kvistra::test::MainPage page(window);
    TPane* pane = page.corrected();
    QMenu* menu = pane->createStandardContextMenu();
    menu->popup(pane->mapToGlobal(QPoint(pane->width() / 3, pane->height() / 4)));
    Settle(300, [&] { return menu->isVisible(); });
    const QRect area = window.frameGeometry().united(menu->frameGeometry());
    const QPixmap picture = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    menu->close();
    delete menu;
    const bool ok = !png.isEmpty() && picture.save(png, "PNG");
    std::fprintf(stderr, "%s %s (%dx%d)\n", ok ? "wrote" : "could not write", qPrintable(png), picture.width(),
                 picture.height());
    return ok;
}

// The file's records between its header and its end, repeated until the file
// has about this many rows; the header and the end row stay.
bool Enlarge(const QString& path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    f.close();
    const qsizetype body = bytes.indexOf("\n0 ") + 1;
    const qsizetype end = bytes.lastIndexOf("0 TRLR");
    if (body <= 0 || end <= body)
        return false;
    const QByteArray records = bytes.mid(body, end - body);
    const int times = std::max(1, rows / std::max<int>(1, static_cast<int>(records.count('\n'))));
    QByteArray out = bytes.left(body);
    out.reserve(body + records.size() * times + 16);
    for (int i = 0; i < times; ++i)
        out += records;
    out += bytes.mid(end);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(out) == out.size();
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(KvistraIcon());
    InstallSwedishTranslation(app);

    QString size = QStringLiteral("1060x702"), open, out, checkOut, menuOut, stepOut;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--size"))
            size = value;
        else if (key == QLatin1String("--open"))
            open = value;
        else if (key == QLatin1String("--out"))
            out = value;
        else if (key == QLatin1String("--check-out"))
            checkOut = value;
        else if (key == QLatin1String("--menu-out"))
            menuOut = value;
        else if (key == QLatin1String("--step-out"))
            stepOut = value;
    }
    if ((out.isEmpty() && stepOut.isEmpty()) || open.isEmpty()) {
        std::fprintf(stderr,
                     "kvistra-screenshot --size 1060x702|max --open FIL --out PNG [--check-out PNG] "
                     "[--menu-out PNG] [--step-out PNG]\n");
        return 2;
    }
    if (!stepOut.isEmpty() && !Enlarge(open, 1000000)) {
        std::fprintf(stderr, "could not enlarge %s\n", qPrintable(open));
        return 1;
    }

    TScreenshotDialogs dialogs(open);
    TGedcom_MainForm window(dialogs);
    const kvistra::test::MainPage page(window);
    if (size == QLatin1String("max")) {
        window.showMaximized();
        Settle(300, [&] { return window.isMaximized() && window.isVisible(); });
    } else {
        const QStringList wh = size.split(QLatin1Char('x'));
        const QSize wanted(wh.value(0).toInt(), wh.value(1).toInt());
        window.setWindowState(Qt::WindowNoState);
        window.show();
        Settle(300, [&] { return window.isVisible(); });
        window.resize(wanted);
        Settle(300, [&] { return window.size() == wanted; });
    }
    // Mid-step: a while into the correction (the second step's work).
    bool stepOk = stepOut.isEmpty();
    if (!stepOut.isEmpty()) {
        auto* runner = window.findChild<TStepRunner*>();
        QObject::connect(runner, &TStepRunner::BusyChanged, &window, [&, started = 0](bool busy) mutable {
            if (!busy || ++started != 2)
                return;
            QTimer::singleShot(700, &window, [&] {
                if (!page.stopButton()->isEnabled()) {
                    std::fprintf(stderr, "the correction ended before the picture\n");
                    return;
                }
                stepOk = Write(window, stepOut);
            });
        });
    }
    page.open();
    Settle(300, [] { return true; });
    bool ok = stepOk && (out.isEmpty() || Write(window, out));
    if (!checkOut.isEmpty()) {
        page.resultTabs()->setCurrentWidget(window.CheckPanel());
        Settle(200, [] { return true; });
        ok = Write(window, checkOut) && ok;
    }
    if (!menuOut.isEmpty())
        ok = WriteWithMenu(window, menuOut) && ok;
    return ok ? 0 : 1;
}
