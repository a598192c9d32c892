// The window as a desktop program: Swedish standard dialogs, the close path
// and "Spara som…" after a failed save, no stale results after a new file,
// change marks and counterpart rows, and files opened by drop and from the
// command line.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

#include "ActionButton.h"
#include "ChoiceGroup.h"
#include "CheckResultPanel.h"
#include "FormFixture.h"
#include "Led.h"
#include "SwedishTranslation.h"

using namespace kvistra;
using namespace kvistra::test;

class DesktopTest : public QObject, private TFormFixture {
    Q_OBJECT
private:
    // Reads and corrects file in manual mode, so that nothing is saved yet.
    void ReadAndCorrect(const QString& file)
    {
        Start();
        OpenReadAndCorrect(file);
        QVERIFY(!w->CorrectedFile->IsEmpty());
    }
    // The folder of the source goes away after the read: the corrected file
    // cannot be written next to it (as with a folder the user may not write).
    QString LoseSourceFolder(const QString& file)
    {
        const QString folder = QFileInfo(file).absolutePath();
        const QString moved = folder + ".flyttad";
        [&] { QVERIFY(QDir().rename(folder, moved)); }();
        return moved;
    }

private Q_SLOTS:
    void initTestCase() { InstallSwedishTranslation(*qApp); }
    void init() { SetUp(); }
    void cleanup()
    {
        if (w)
            w->setAttribute(Qt::WA_DeleteOnClose, false);
        TearDown();
    }

    void standardButtonsAreSwedish();
    void menusAndCommandsHaveKeys();
    void closeAfterFailedSave();
    void saveAsAfterFailedSave();
    void newFileResetsEverything();
    void changesAreMarked();
    void sourceClickShowsCorrectedRow();
    void errorEntryShowsItsPerson();
    void droppedFileOpens();
    void commandLineFileIsCorrected();
};

void DesktopTest::standardButtonsAreSwedish()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QStringLiteral("Ja"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QStringLiteral("Nej"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QStringLiteral("Avbryt"));
    // Qt's own catalogue is loaded too: the file dialog's texts.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("Fil&namn:"));
}

void DesktopTest::menusAndCommandsHaveKeys()
{
    Start();
    QStringList menus;
    for (QAction* a : w->menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{"&Arkiv", "&Bearbeta", "&Visafil", "&Om"}));
    QCOMPARE(w->acOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(w->acCorrectedFileSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(w->acClose->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(w->acAbout->shortcut(), QKeySequence(Qt::Key_F1));
    // Every command has an Alt key, and the buttons show the same one; no
    // two buttons share one.
    QSet<QChar> keys;
    for (TActionButton* b : w->findChildren<TActionButton*>()) {
        if (b->Action() == w->acGetValidationfile)
            continue;  // "..."
        const QString t = b->text();
        const qsizetype amp = t.indexOf('&');
        QVERIFY2(amp >= 0 && amp + 1 < t.size(), qPrintable(t));
        QVERIFY2(!keys.contains(t.at(amp + 1).toLower()), qPrintable(t));
        keys.insert(t.at(amp + 1).toLower());
    }
    QCOMPARE(keys.size(), 8);
}

void DesktopTest::closeAfterFailedSave()
{
    const QString file = Sample("släkt/Släkt 2023.ged");
    ReadAndCorrect(file);
    LoseSourceFolder(file);
    w->show();

    // "Stäng", Cancel in "Avsluta": the save runs, fails, and says so; the
    // window stays.
    dialogs->clear();
    dialogs->QueueAnswer(MsgAnswer::Cancel);
    w->acClose->trigger();
    QVERIFY(w->isVisible());
    const auto m = dialogs->messages();
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].title, QStringLiteral("Avsluta"));
    QCOMPARE(m[1].title, QStringLiteral("Skrivfel"));
    QVERIFY2(m[1].text.contains("filen eller mappen finns inte"), qPrintable(m[1].text));
    QCOMPARE(m[1].buttons, MsgButtons::OkSaveAs);

    // "Stäng" still works: the question again, OK, and the window closes
    // with its settings written.
    dialogs->clear();
    dialogs->QueueAnswer(MsgAnswer::Ok);
    w->setWindowState(Qt::WindowNoState);
    w->acClose->trigger();
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Avsluta"));
    QVERIFY(!w->isVisible());
    QCOMPARE(Ini().ReadInteger("Settings", "Size", -1), 0);
    QCOMPARE(QString::fromStdString(Ini().ReadString("Settings", "FileName")), file);
    QCOMPARE(dialogs->unexpectedCount(), 0);
}

void DesktopTest::saveAsAfterFailedSave()
{
    const QString file = Sample("släkt/Släkt 2023.ged");
    ReadAndCorrect(file);
    LoseSourceFolder(file);
    // With the chain on, the save goes on to the check once it has written.
    w->cbManuelStep->setChecked(false);
    const QString elsewhere = Path("annan/Släkt2023Corr_UTF-8.ged");
    QDir().mkpath(Path("annan"));
    dialogs->clear();
    dialogs->QueueSaveFile(elsewhere);
    w->acCorrectedFileSave->trigger();

    const auto asked = dialogs->asked();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].buttons, MsgButtons::OkSaveAs);
    QVERIFY(asked[1].saveDialog);
    // The dialog starts in the home folder with the same file name.
    QCOMPARE(asked[1].request.folder, QDir::homePath());
    QCOMPARE(asked[1].request.fileName, QDir::home().filePath("Släkt2023Corr_UTF-8.ged"));
    QCOMPARE(asked[1].request.filter, QStringLiteral("Gedcom-filer (*.ged *.GED);;Alla filer (*)"));

    QVERIFY(ReadFile(elsewhere).startsWith("\xEF\xBB\xBF" "0 HEAD\r\n"));
    QCOMPARE(w->edCorrectFileName->text(), elsewhere);
    QVERIFY(w->CorrectedFileSaved());
    QVERIFY(w->ledCorrectedFileSave->IsOn() && w->ledCorrectedFileSave->Color() == QColor(0, 128, 0));
    // The chain went on: the check read the file where it was saved.
    QVERIFY(w->ledValidateCorrectedfile->IsOn() && w->ledValidateCorrectedfile->Color() == QColor(0, 128, 0));
    QCOMPARE(w->CheckPanel()->laFile->text(), "Kontrollerad fil: " + elsewhere);
    QCOMPARE(dialogs->unexpectedCount(), 0);
}

void DesktopTest::newFileResetsEverything()
{
    Start();
    dialogs->QueueFile(Sample("första.ged"));
    w->acOpen->trigger();
    w->acSaveErrorlist->trigger();
    QVERIFY(w->gbErrorlist->title().endsWith("första_Errorlist.txt"));
    QVERIFY(w->gbMediaFiles->title().startsWith("Mediafiler = "));
    QVERIFY(!w->edCorrectFileName->text().isEmpty());
    QCOMPARE(w->tabResults->tabText(1), QStringLiteral("Kontroll: 1 fel"));

    // The second file cannot be read: nothing of the first stays on show.
    dialogs->clear();
    dialogs->QueueFile(Path("saknas.ged"));
    w->acOpen->trigger();
    QVERIFY(dialogs->messages().last().text.contains("saknas.ged"));  // the read error
    QCOMPARE(w->gbErrorlist->title(), QStringLiteral("Fellista"));
    QCOMPARE(w->gbMediaFiles->title(), QStringLiteral("Mediafiler. Dubbelklicka för att visa filen."));
    QCOMPARE(w->CorrectedLines->PaneText(), QStringLiteral("Rättade rader"));
    QVERIFY(w->CorrectedFile->IsEmpty());
    QVERIFY(w->Mediafiler->IsEmpty());
    QVERIFY(w->edCorrectFileName->text().isEmpty());
    QVERIFY(w->CorrectRows->text().isEmpty());
    QVERIFY(w->CorrectedRows->text().isEmpty());
    QVERIFY(w->RowToCorrect_2->text().isEmpty());
    QCOMPARE(w->ProgressBar1->value(), 0);
    QCOMPARE(w->tabResults->tabText(1), QStringLiteral("Kontroll"));
    QVERIFY(w->RowMap().IsEmpty());
}

void DesktopTest::changesAreMarked()
{
    QByteArray bytes = SampleGedcom();
    bytes.replace("1 SEX F\r\n", "1 SEX F\r\n1 TITL\r\n");  // a title without text is dropped
    ReadAndCorrect(Sample("märkt.ged", bytes));
    const int title = 12;
    QCOMPARE(w->Gedcomfile->Row(title), QStringLiteral("1 TITL"));
    QVERIFY(w->Gedcomfile->HasMark(title, TPane::kRemoved));
    QVERIFY(!w->Gedcomfile->HasMark(title - 1, TPane::kRemoved));
    QVERIFY(w->RowMap().Removed(title));

    const int date = 14;
    QCOMPARE(w->Gedcomfile->Row(date), QStringLiteral("2 DATE omkring 1900"));
    const int became = w->RowMap().CorrectedOf(date);
    QCOMPARE(w->CorrectedFile->Row(became), QStringLiteral("2 DATE 1900"));
    QVERIFY(w->CorrectedFile->HasMark(became, TPane::kChanged));
    QCOMPARE(w->CorrectedFile->Row(became + 1), QStringLiteral("2 PLAC Ängelholm"));
    QVERIFY(!w->CorrectedFile->HasMark(became + 1, TPane::kChanged));
    QVERIFY(!w->CorrectedFile->HasMark(0, TPane::kChanged));
    // The submitter link the header gets is an added row.
    int link = -1;
    for (int j = 0; j < w->CorrectedFile->RowCount(); ++j)
        if (w->CorrectedFile->Row(j) == QStringLiteral("1 SUBM @S0@"))
            link = j;
    QVERIFY(link > 0);
    QVERIFY(w->CorrectedFile->HasMark(link, TPane::kChanged));

    // A new correction starts from clean marks.
    w->acCorrectFile->trigger();
    QVERIFY(w->Gedcomfile->HasMark(title, TPane::kRemoved));
    QVERIFY(!w->Gedcomfile->HasMark(title - 1, TPane::kRemoved));
}

void DesktopTest::sourceClickShowsCorrectedRow()
{
    // A long file, so that the panes scroll.
    QByteArray bytes = SampleGedcom();
    bytes.chop(QByteArray("0 TRLR\r\n").size());
    for (int i = 2; i < 200; ++i)
        bytes += "0 @I" + QByteArray::number(i) + "@ INDI\r\n1 NAME Per /Nr" + QByteArray::number(i) +
                 "/\r\n1 TITL\r\n";
    bytes += "0 TRLR\r\n";
    ReadAndCorrect(Sample("lång.ged", bytes));
    w->resize(1060, 702);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QApplication::setActiveWindow(w.get());

    const int row = 401;  // "1 NAME Per /Nr130/"
    QVERIFY(w->Gedcomfile->Row(row).startsWith("1 NAME Per /Nr"));
    w->Gedcomfile->SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(row - 2));
    w->Gedcomfile->setFocus();
    DoubleClickRow(w->Gedcomfile, row);
    const int became = w->RowMap().CorrectedOf(row);
    QCOMPARE(w->CorrectedFile->Row(became), w->Gedcomfile->Row(row));
    QVERIFY(became < row);  // the removed title rows make the corrected file shorter
    QTRY_VERIFY(w->CorrectedFile->HasMark(became, TPane::kCounterpart));
    // The row it became stands where the chosen row stands.
    QCOMPARE(w->CorrectedFile->FirstVisibleRow(), became - (row - w->Gedcomfile->FirstVisibleRow()));

    // And back: a row of the corrected pane shows the row it came from.
    w->CorrectedFile->setFocus();
    DoubleClickRow(w->CorrectedFile, became + 1);
    const int from = w->RowMap().SourceOf(became + 1);
    QCOMPARE(from, row + 2);  // the title row between them is gone
    QTRY_VERIFY(w->Gedcomfile->HasMark(from, TPane::kCounterpart));
}

void DesktopTest::errorEntryShowsItsPerson()
{
    ReadAndCorrect(Sample());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QApplication::setActiveWindow(w.get());
    int entry = -1;
    for (int i = 0; i < w->CorrectedLines->RowCount(); ++i)
        if (w->CorrectedLines->Row(i) == QStringLiteral("Åsa /Öberg/"))
            entry = i;
    QVERIFY2(entry >= 0, qPrintable(w->CorrectedLines->PaneText()));
    w->CorrectedLines->setFocus();
    DoubleClickRow(w->CorrectedLines, entry + 1);
    const int name = 10;
    QCOMPARE(w->Gedcomfile->Row(name), QStringLiteral("1 NAME Åsa /Öberg/"));
    QTRY_VERIFY(w->Gedcomfile->HasMark(name, TPane::kCounterpart));
    QVERIFY(w->CorrectedFile->HasMark(w->RowMap().CorrectedOf(name), TPane::kCounterpart));
}

void DesktopTest::droppedFileOpens()
{
    const QString file = Sample("släppt.ged");
    Start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto drop = [&](QWidget* target) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        QVERIFY(dropped.isAccepted());
    };
    // On the window, the file goes through the whole chain.
    drop(w.get());
    QTRY_VERIFY(!w->edCorrectFileName->text().isEmpty());
    QCOMPARE(w->edGedcomRawFile->text(), file);
    QVERIFY(QFile::exists(Path("släpptCorr_UTF-8.ged")));

    // On a pane, the file is opened, not pasted into the pane as text.
    QFile::remove(Path("släpptCorr_UTF-8.ged"));
    w->edCorrectFileName->clear();
    drop(w->CorrectedFile->viewport());
    QTRY_VERIFY(!w->edCorrectFileName->text().isEmpty());
    QVERIFY(QFile::exists(Path("släpptCorr_UTF-8.ged")));
    QCOMPARE(w->Gedcomfile->Row(0), QStringLiteral("0 HEAD"));
}

void DesktopTest::commandLineFileIsCorrected()
{
    // The real program, started as the menu entry starts it: kvistra FILE.
    const QString file = Sample("Från skrivbordet.ged");
    QProcess kvistra;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", Path("appdata"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    kvistra.setProcessEnvironment(env);
    kvistra.setWorkingDirectory(dir->path());
    kvistra.start(QStringLiteral(KVISTRA_BIN), {QStringLiteral("Från skrivbordet.ged")});  // relative to its folder
    QVERIFY(kvistra.waitForStarted());
    const QString saved = Path("FrånskrivbordetCorr_UTF-8.ged");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(saved).endsWith("0 TRLR\r\n"), 10000);
    kvistra.kill();
    kvistra.waitForFinished();
    QVERIFY(ReadFile(saved).contains("1 SUBM @"));
    QCOMPARE(QString::fromStdString(Ini().ReadString("Settings", "FileName")), file);
}

QTEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
