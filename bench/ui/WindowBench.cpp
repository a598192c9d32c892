// The window on a large file: "Öppna" (manual mode, so only the guess), then
// "Läs in" and "Rätta fil" timed one by one, then "Spara rättad fil", on a
// generated exporter-style file of 1,000,000 rows (or the row count given as
// the first argument). Prints the times and the process's peak memory.
// Goal: read plus correct under 4 s and under 2 GB.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

#include "Gedcom_Main.h"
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

// One person of 20 rows in the exporter's style: underscore tags, an empty
// title row, date values with words, a media link, Swedish letters.
void AppendPerson(QByteArray& out, int n)
{
    const QByteArray id = QByteArray::number(n);
    out += "0 @I" + id + "@ INDI\r\n1 NAME Anders" + id + " /\xc3\x85kesson/\r\n2 GIVN Anders" + id +
           "\r\n2 SURN \xc3\x85kesson\r\n1 SEX M\r\n1 BIRT\r\n2 DATE ca 1850\r\n2 PLAC \xc3\x84ngelholm\r\n"
           "1 CHR\r\n2 DATE 12.10.1850\r\n2 PLAC V\xc3\xa4stra Karup\r\n1 _HDC 1\r\n1 TITL\r\n"
           "1 NOTE Bonde i \xc3\x96stra Ljungby.\r\n2 CONT\r\n1 OBJE\r\n2 FORM jpg\r\n"
           "2 FILE C:\\Bilder\\Anders" + id + ".jpg\r\n2 TITL Anders p\xc3\xa5 g\xc3\xa5rden\r\n1 FAMS @F1@\r\n";
}

QByteArray Generate(int rows)
{
    QByteArray out = "0 HEAD\r\n1 SOUR HOLGER\r\n2 VERS 8.0\r\n1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n"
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
    {
        const QByteArray bytes = Generate(rows);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("file: %d rows, %.1f MiB\n", rows, static_cast<double>(bytes.size()) / 1048576.0);
    }
    std::printf("peak memory before the window: %.0f MiB\n", PeakMiB());

    TScriptedDialogs dialogs;
    TGedcom_MainForm window(dialogs, nullptr, QStringLiteral("kvistra-bench"));
    window.show();
    app.processEvents();
    window.cbManuelStep->setChecked(true);

    QElapsedTimer t;
    dialogs.QueueFile(path);
    t.start();
    window.acOpen->trigger();
    const double open = static_cast<double>(t.nsecsElapsed()) / 1e9;

    t.restart();
    window.acReadGedcomFile->trigger();
    app.processEvents();
    const double read = static_cast<double>(t.nsecsElapsed()) / 1e9;

    t.restart();
    window.acCorrectFile->trigger();
    app.processEvents();
    const double correct = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const double peak = PeakMiB();

    t.restart();
    window.acCorrectedFileSave->trigger();
    const double save = static_cast<double>(t.nsecsElapsed()) / 1e9;

    // No validator is chosen: the built-in check reads the saved file back
    // and checks it and the source pane.
    t.restart();
    window.acValidateCorrectedfile->trigger();
    const double check = static_cast<double>(t.nsecsElapsed()) / 1e9;

    std::printf("rows in panes: source %d, corrected %d, error list %d, media %d\n", window.Gedcomfile->RowCount(),
                window.CorrectedFile->RowCount(), window.CorrectedLines->RowCount(), window.Mediafiler->RowCount());
    std::printf("open (UTF-8 guess): %6.3f s\n", open);
    std::printf("read:               %6.3f s\n", read);
    std::printf("correct:            %6.3f s  (corrections/rows: %s)\n", correct,
                qPrintable(window.CorrectedRows->text()));
    std::printf("read + correct:     %6.3f s  (goal < 4 s)\n", read + correct);
    std::printf("save:               %6.3f s  -> %s\n", save, qPrintable(window.edCorrectFileName->text()));
    std::printf("built-in check:     %6.3f s  (saved file read back and checked, and the source pane)\n", check);
    std::printf("peak memory after correct: %.0f MiB (goal < 2048 MiB); after save and check: %.0f MiB\n", peak, PeakMiB());
    std::printf("messages asked: %d\n", static_cast<int>(dialogs.messages().size()));
    for (const auto& m : dialogs.messages())
        std::printf("  [%s] %s\n", qPrintable(m.title), qPrintable(m.text));
    return 0;
}
