// The window on a large file: "Öppna" (manual mode, so only the guess), then
// "Läs in", "Rätta fil", "Spara rättad fil" and the built-in check timed one
// by one, on a generated exporter-style file of 1,000,000 rows (or the row
// count given as the first argument). Prints for each step the wall-clock
// time and the CPU time of the whole process (all its threads; on a machine
// that others share the wall clock also counts their work), and the peak
// memory. Goals on the 2.3 M-row file: read plus correct at most 2.5 s, the
// whole chain at most 4 s, peak memory at most 12 times the file; every step
// linear in the rows (the 2.3 M figure at most 2.5 times the 1 M figure).
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

#include "Gedcom_Main.h"
#include "MainPage.h"
#include "Pane.h"
#include "ScriptedDialogs.h"

using namespace kvistra;

namespace {

double PeakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One step's wall-clock and CPU seconds.
struct Timing {
    double wall = 0, cpu = 0;
};

template <class Step>
Timing Timed(Step step)
{
    QElapsedTimer t;
    const double cpu = CpuSeconds();
    t.start();
    step();
    return {static_cast<double>(t.nsecsElapsed()) / 1e9, CpuSeconds() - cpu};
}

void Print(const char* name, Timing t, const char* note = "")
{
    std::printf("%-20s %6.3f s wall, %6.3f s CPU%s\n", name, t.wall, t.cpu, note);
}

// One person of 20 rows in the exporter's style: underscore tags, an empty
// title row, date values with words, a media link, Swedish letters.
void AppendPerson(QByteArray& out, int n)
{
    const QByteArray id = QByteArray::number(n);
    out += "0 @I" + id + "@ INDI\r\n1 NAME Anders" + id + " /\xc3\x85kesson/\r\n2 GIVN Anders" + id +
           "\r\n2 SURN \xc3\x85kesson\r\n1 SEX M\r\n1 BIRT\r\n2 DATE ca 1850\r\n2 PLAC \xc3\x84ngelholm\r\n"
           "1 CHR\r\n2 DATE 12.10.1850\r\n2 PLAC V\xc3\xa4stra Karup\r\n1 _HDC 1\r\n1 TITL\r\n"
           "1 NOTE Bonde i \xc3\x96stra Ljungby.\r\n2 CONT\r\n1 OBJE\r\n2 FORM jpg\r\n"
           "2 FILE C:\\Bilder\\Anders" +
           id + ".jpg\r\n2 TITL Anders p\xc3\xa5 g\xc3\xa5rden\r\n1 FAMS @F1@\r\n";
}

QByteArray Generate(int rows)
{
    QByteArray out =
        "0 HEAD\r\n1 SOUR HOLGER\r\n2 VERS 8.0\r\n1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n"
        "1 CHAR UTF-8\r\n";
    out.reserve(static_cast<qsizetype>(rows) * 24);
    int n = 1;
    int written = 7;
    while (written + 20 < rows) {
        AppendPerson(out, n++);
        written += 20;
    }
    while (written < rows - 1) {
        out += "1 NOTE fyllnad\r\n";
        ++written;
    }
    out += "0 TRLR\r\n";
    return out;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;

    QTemporaryDir dir;
    qputenv("APPDATA", dir.filePath("appdata").toUtf8());
    const QString path = dir.filePath("Stor export.ged");
    double fileMiB = 1;
    {
        const QByteArray bytes = Generate(rows);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        fileMiB = static_cast<double>(bytes.size()) / 1048576.0;
        std::printf("file: %d rows, %.1f MiB\n", rows, fileMiB);
    }
    std::printf("peak memory before the window: %.0f MiB\n", PeakMiB());

    TScriptedDialogs dialogs;
    TGedcom_MainForm window(dialogs, nullptr, QStringLiteral("kvistra-bench"));
    const kvistra::test::MainPage page(window);
    window.show();
    app.processEvents();
    page.manualSteps()->setChecked(true);

    dialogs.QueueFile(path);
    const Timing open = Timed([&] { page.open(); });
    const Timing read = Timed([&] {
        page.read();
        app.processEvents();
    });
    const Timing correct = Timed([&] {
        page.correct();
        app.processEvents();
    });
    const double peak = PeakMiB();
    const Timing save = Timed([&] { page.save(); });
    // No validator is chosen: the built-in check reads the saved file back
    // and checks it and the source pane.
    const Timing check = Timed([&] {
        page.validate();
        app.processEvents();
    });

    std::printf("rows in panes: source %d, corrected %d, error list %d, media %d\n", page.source()->RowCount(),
                page.corrected()->RowCount(), page.errorList()->RowCount(), page.mediaList()->RowCount());
    Print("open (UTF-8 guess):", open);
    Print("read:", read);
    Print("correct:", correct,
          qPrintable(QStringLiteral("  (corrections/rows: %1)").arg(page.rowsCorrected()->text())));
    Print("read + correct:", {read.wall + correct.wall, read.cpu + correct.cpu}, "  (goal at 2.3 M rows: 2.5 s)");
    Print("save:", save, qPrintable(QStringLiteral("  -> %1").arg(page.savedFile()->text())));
    Print("built-in check:", check, "  (saved file read back and checked, and the source)");
    Print("whole chain:",
          {read.wall + correct.wall + save.wall + check.wall, read.cpu + correct.cpu + save.cpu + check.cpu},
          "  (goal at 2.3 M rows: 4 s)");
    std::printf(
        "peak memory after correct: %.0f MiB; after save and check: %.0f MiB = %.1f times the file "
        "(goal: 12 times)\n",
        peak, PeakMiB(), PeakMiB() / fileMiB);
    // A change made for speed must not change the saved file: its digest
    // compares runs of two builds.
    QFile saved(page.savedFile()->text());
    if (saved.open(QIODevice::ReadOnly))
        std::printf("saved file: %lld bytes, SHA-1 %s\n", static_cast<long long>(saved.size()),
                    QCryptographicHash::hash(saved.readAll(), QCryptographicHash::Sha1).toHex().constData());
    std::printf("messages asked: %d\n", static_cast<int>(dialogs.messages().size()));
    for (const auto& m : dialogs.messages())
        std::printf("  [%s] %s\n", qPrintable(m.title), qPrintable(m.text));
    return 0;
}
