// The window as a desktop program: Swedish standard dialogs, the close path
// and "Spara som…" after a failed save, no stale results after a new file,
// change marks and counterpart rows, and files opened by drop and from the
// command line.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QScrollBar>
#include <QWheelEvent>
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
#include <QRadioButton>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

#include "ActionButton.h"
#include "ChoiceGroup.h"
#include "CheckResultPanel.h"
#include "FormFixture.h"
#include "Led.h"
#include "SwedishTranslation.h"
#include "TextFile.h"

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
        QVERIFY(!page().corrected()->IsEmpty());
    }
    // A long file, so that the panes scroll: 200 persons, each with a title
    // row that the correction removes.
    static QByteArray LongGedcom()
    {
        QByteArray bytes = SampleGedcom();
        bytes.chop(QByteArray("0 TRLR\r\n").size());
        for (int i = 2; i < 200; ++i)
            bytes += "0 @I" + QByteArray::number(i) + "@ INDI\r\n1 NAME Per /Nr" + QByteArray::number(i) +
                     "/\r\n1 TITL\r\n";
        return bytes + "0 TRLR\r\n";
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
    void keysSaveAndHelp();
    void paneContextMenuIsSwedish();
    void fileDialogIsSwedish();
    void noDisplayGivesOneSwedishLine_data();
    void noDisplayGivesOneSwedishLine();
    void sourcePaneIsReadOnly();
    void changedChoiceClearsTheResult_data();
    void changedChoiceClearsTheResult();
    void choiceWithoutResultSaysNothing();
    void scrollingKeepsTheCounterpartInView();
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
    QCOMPARE(page().command(Command::Open)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(page().command(Command::Save)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(page().command(Command::Close)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(page().command(Command::Help)->shortcut(), QKeySequence(Qt::Key_F1));
    QVERIFY(page().command(Command::About)->shortcut().isEmpty());
    // "Om" keeps its place in its menu, after the help.
    QCOMPARE(page().menu("Om")->actions(),
             (QList<QAction*>{page().command(Command::Help), page().command(Command::About)}));
    // Every command has an Alt key, and the buttons show the same one; no
    // two buttons share one.
    QSet<QChar> keys;
    for (TActionButton* b : w->findChildren<TActionButton*>()) {
        if (b->Action() == page().command(Command::ChooseValidator))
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
    page().run(Command::Close);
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
    page().run(Command::Close);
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
    page().manualSteps()->setChecked(false);
    const QString elsewhere = Path("annan/Släkt2023Corr_UTF-8.ged");
    QDir().mkpath(Path("annan"));
    dialogs->clear();
    dialogs->QueueSaveFile(elsewhere);
    page().save();

    const auto asked = dialogs->asked();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].buttons, MsgButtons::OkSaveAs);
    QVERIFY(asked[1].saveDialog);
    // The dialog starts in the home folder with the same file name.
    QCOMPARE(asked[1].request.folder, QDir::homePath());
    QCOMPARE(asked[1].request.fileName, QDir::home().filePath("Släkt2023Corr_UTF-8.ged"));
    QCOMPARE(asked[1].request.filter, QStringLiteral("Gedcom-filer (*.ged *.GED);;Alla filer (*)"));

    QVERIFY(
        ReadFile(elsewhere).startsWith("\xEF\xBB\xBF"
                                       "0 HEAD\r\n"));
    QCOMPARE(page().savedFile()->text(), elsewhere);
    QVERIFY(w->CorrectedFileSaved());
    QVERIFY(page().lamp(Step::Save)->IsOn() && page().lamp(Step::Save)->Color() == QColor(0, 128, 0));
    // The chain went on: the check read the file where it was saved.
    QVERIFY(page().lamp(Step::Validate)->IsOn() && page().lamp(Step::Validate)->Color() == QColor(0, 128, 0));
    QCOMPARE(w->CheckPanel()->laFile->text(), "Kontrollerad fil: " + elsewhere);
    QCOMPARE(dialogs->unexpectedCount(), 0);
}

void DesktopTest::newFileResetsEverything()
{
    Start();
    dialogs->QueueFile(Sample("första.ged"));
    page().open();
    page().saveErrorList();
    QVERIFY(page().errorListGroup()->title().endsWith("första_Errorlist.txt"));
    QVERIFY(page().mediaGroup()->title().startsWith("Mediafiler = "));
    QVERIFY(!page().savedFile()->text().isEmpty());
    QCOMPARE(page().resultTabs()->tabText(1), QStringLiteral("Kontroll: 1 fel"));

    // The second file cannot be read: nothing of the first stays on show.
    dialogs->clear();
    dialogs->QueueFile(Path("saknas.ged"));
    page().open();
    QVERIFY(dialogs->messages().last().text.contains("saknas.ged"));  // the read error
    QCOMPARE(page().errorListGroup()->title(), QStringLiteral("Fellista"));
    QCOMPARE(page().mediaGroup()->title(), QStringLiteral("Mediafiler. Dubbelklicka för att visa filen."));
    QCOMPARE(page().errorList()->PaneText(), QStringLiteral("Rättade rader"));
    QVERIFY(page().corrected()->IsEmpty());
    QVERIFY(page().mediaList()->IsEmpty());
    QVERIFY(page().savedFile()->text().isEmpty());
    QVERIFY(page().rowsRead()->text().isEmpty());
    QVERIFY(page().rowsCorrected()->text().isEmpty());
    QVERIFY(page().rowsInFile()->text().isEmpty());
    QCOMPARE(page().progress()->value(), 0);
    QCOMPARE(page().resultTabs()->tabText(1), QStringLiteral("Kontroll"));
    QVERIFY(w->RowMap().IsEmpty());
}

void DesktopTest::changesAreMarked()
{
    QByteArray bytes = SampleGedcom();
    bytes.replace("1 SEX F\r\n", "1 SEX F\r\n1 TITL\r\n");  // a title without text is dropped
    ReadAndCorrect(Sample("märkt.ged", bytes));
    const int title = 12;
    QCOMPARE(page().source()->Row(title), QStringLiteral("1 TITL"));
    QVERIFY(page().source()->HasMark(title, TPane::kRemoved));
    QVERIFY(!page().source()->HasMark(title - 1, TPane::kRemoved));
    QVERIFY(w->RowMap().Removed(title));

    const int date = 14;
    QCOMPARE(page().source()->Row(date), QStringLiteral("2 DATE omkring 1900"));
    const int became = w->RowMap().CorrectedOf(date);
    QCOMPARE(page().corrected()->Row(became), QStringLiteral("2 DATE 1900"));
    QVERIFY(page().corrected()->HasMark(became, TPane::kChanged));
    QCOMPARE(page().corrected()->Row(became + 1), QStringLiteral("2 PLAC Ängelholm"));
    QVERIFY(!page().corrected()->HasMark(became + 1, TPane::kChanged));
    QVERIFY(!page().corrected()->HasMark(0, TPane::kChanged));
    // The submitter link the header gets is an added row.
    int link = -1;
    for (int j = 0; j < page().corrected()->RowCount(); ++j)
        if (page().corrected()->Row(j) == QStringLiteral("1 SUBM @S0@"))
            link = j;
    QVERIFY(link > 0);
    QVERIFY(page().corrected()->HasMark(link, TPane::kChanged));

    // The source pane marks the changed row too, and not the unchanged one after it.
    QVERIFY(page().source()->HasMark(date, TPane::kChanged));
    QVERIFY(!page().source()->HasMark(date + 1, TPane::kChanged));
    QVERIFY(!page().source()->HasMark(title, TPane::kChanged));  // removed, not changed
    QVERIFY(!page().source()->HasMark(0, TPane::kChanged));

    // A new correction starts from clean marks.
    page().correct();
    QVERIFY(page().source()->HasMark(title, TPane::kRemoved));
    QVERIFY(!page().source()->HasMark(title - 1, TPane::kRemoved));
}

void DesktopTest::sourceClickShowsCorrectedRow()
{
    ReadAndCorrect(Sample("lång.ged", LongGedcom()));
    w->resize(1060, 702);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QApplication::setActiveWindow(w.get());

    const int row = 401;  // "1 NAME Per /Nr130/"
    QVERIFY(page().source()->Row(row).startsWith("1 NAME Per /Nr"));
    page().source()->SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(row - 2));
    page().source()->setFocus();
    DoubleClickRow(page().source(), row);
    const int became = w->RowMap().CorrectedOf(row);
    QCOMPARE(page().corrected()->Row(became), page().source()->Row(row));
    QVERIFY(became < row);  // the removed title rows make the corrected file shorter
    QTRY_VERIFY(page().corrected()->HasMark(became, TPane::kCounterpart));
    // The row it became stands where the chosen row stands.
    QCOMPARE(page().corrected()->FirstVisibleRow(), became - (row - page().source()->FirstVisibleRow()));

    // And back: a row of the corrected pane shows the row it came from.
    page().corrected()->setFocus();
    DoubleClickRow(page().corrected(), became + 1);
    const int from = w->RowMap().SourceOf(became + 1);
    QCOMPARE(from, row + 2);  // the title row between them is gone
    QTRY_VERIFY(page().source()->HasMark(from, TPane::kCounterpart));
}

void DesktopTest::errorEntryShowsItsPerson()
{
    ReadAndCorrect(Sample());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QApplication::setActiveWindow(w.get());
    int entry = -1;
    for (int i = 0; i < page().errorList()->RowCount(); ++i)
        if (page().errorList()->Row(i) == QStringLiteral("Åsa /Öberg/"))
            entry = i;
    QVERIFY2(entry >= 0, qPrintable(page().errorList()->PaneText()));
    page().errorList()->setFocus();
    DoubleClickRow(page().errorList(), entry + 1);
    const int name = 10;
    QCOMPARE(page().source()->Row(name), QStringLiteral("1 NAME Åsa /Öberg/"));
    QTRY_VERIFY(page().source()->HasMark(name, TPane::kCounterpart));
    QVERIFY(page().corrected()->HasMark(w->RowMap().CorrectedOf(name), TPane::kCounterpart));
}

// Ctrl+S saves wherever the focus is in the window; F1 shows the help.
void DesktopTest::keysSaveAndHelp()
{
    ReadAndCorrect(Sample());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    dialogs->clear();
    for (QWidget* focus : {static_cast<QWidget*>(page().corrected()), static_cast<QWidget*>(page().sourceFile())}) {
        QFile::remove(Path("Släkt2023Corr_UTF-8.ged"));
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(QFile::exists(Path("Släkt2023Corr_UTF-8.ged")), qPrintable(focus->objectName()));
        QCOMPARE(page().savedFile()->text(), Path("Släkt2023Corr_UTF-8.ged"));
    }
    QVERIFY(dialogs->asked().isEmpty());
    // The help names the steps, where files go and what strict mode is.
    QTest::keyClick(page().corrected(), Qt::Key_F1);
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Hjälp"));
    const QString help = dialogs->messages()[0].text;
    for (const char* part :
         {"Öppna", "Rätta fil", "Spara rättad fil (Ctrl+S)", "samma mapp som källfilen", "Strikt GEDCOM"})
        QVERIFY2(help.contains(QString::fromUtf8(part)), part);
}

// The texts of the panes' context menu, in the editable corrected pane and
// in the read-only source pane.
void DesktopTest::paneContextMenuIsSwedish()
{
    Start();
    const auto texts = [](TPane* pane) {
        QStringList out;
        std::unique_ptr<QMenu> menu(pane->createStandardContextMenu());
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    };
    QCOMPARE(texts(page().corrected()),
             (QStringList{"&Ångra", "&Gör om", "Klipp &ut", "&Kopiera", "Klistra &in", "Ta bort", "Markera alla"}));
    QCOMPARE(texts(page().source()), (QStringList{"&Kopiera", "Markera alla"}));
    // The one-line boxes' menu comes from Qt's catalogue.
    std::unique_ptr<QMenu> edit(page().sourceFile()->createStandardContextMenu());
    QVERIFY(edit->actions().constFirst()->text().startsWith(QStringLiteral("&Ångra")));
}

// Qt's own file dialog, as the program shows it: no English word left in
// what it shows of a folder with a subfolder and a GEDCOM file.
void DesktopTest::fileDialogIsSwedish()
{
    WriteFile(Path("mapp/Släkt.ged"), "0 HEAD\r\n0 TRLR\r\n");
    QDir().mkpath(Path("mapp/Bilder"));
    QFileDialog dialog(nullptr, QStringLiteral("Öppna gedcomfil"), Path("mapp"), TGedcom_MainForm::kGedcomFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto shown = [&dialog] {
        QStringList out;
        for (QWidget* child : dialog.findChildren<QWidget*>()) {
            if (auto* l = qobject_cast<QLabel*>(child))
                out << l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(child))
                out << b->text() << b->toolTip();
            if (auto* v = qobject_cast<QAbstractItemView*>(child); v && v->model()) {
                QAbstractItemModel* m = v->model();
                for (int c = 0; c < m->columnCount(v->rootIndex()); ++c)
                    out << m->headerData(c, Qt::Horizontal).toString();
                for (int r = 0; r < m->rowCount(v->rootIndex()); ++r)
                    for (int c = 0; c < m->columnCount(v->rootIndex()); ++c)
                        out << m->index(r, c, v->rootIndex()).data().toString();
            }
            for (QAction* a : child->actions())
                out << a->text();
        }
        return out;
    };
    // The folder's rows come in the background; the subfolder's kind is Swedish.
    QTRY_VERIFY(shown().contains(QStringLiteral("Mapp")));
    const QStringList texts = shown();
    for (const char* english :
         {"Look in:", "Computer", "New Folder", "&New Folder", "Folder", "Drive", "Cancel", "Open", "Name", "Size",
          "Type", "Date Modified", "Back", "Forward", "Detail View", "List View", "File &name:", "Files of type:"})
        QVERIFY2(!texts.contains(QString::fromUtf8(english)), english);
    for (const QString& t : texts)
        QVERIFY2(!t.startsWith(QStringLiteral("Show ")), qPrintable(t));
    QVERIFY(texts.contains(QStringLiteral("Leta i:")));
    QVERIFY(texts.contains(QStringLiteral("Dator")));
}

// No display reached: one Swedish line and status 1, never Qt's abort.
void DesktopTest::noDisplayGivesOneSwedishLine_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("platform");
    QTest::newRow("no DISPLAY") << ""
                                << "";
    QTest::newRow("a DISPLAY that does not answer") << ":87"
                                                    << "";
    QTest::newRow("a platform that cannot start") << ""
                                                  << "nonesuch";
}

void DesktopTest::noDisplayGivesOneSwedishLine()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QProcess kvistra;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", Path("appdata"));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    if (!platform.isEmpty())
        env.insert("QT_QPA_PLATFORM", platform);
    kvistra.setProcessEnvironment(env);
    kvistra.start(QStringLiteral(KVISTRA_BIN), {});
    QVERIFY(kvistra.waitForFinished(30000));
    QCOMPARE(kvistra.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kvistra.exitCode(), 1);
    const QString err = QString::fromUtf8(kvistra.readAllStandardError());
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.startsWith(QStringLiteral("Kvistra behöver en grafisk skärm")), qPrintable(err));
}

// The source pane shows the file as it is: typing and pasting change
// nothing; the program's own header rewrite (a version click) still works.
void DesktopTest::sourcePaneIsReadOnly()
{
    ReadAndCorrect(Sample());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QString before = page().source()->PaneText();
    page().source()->setFocus();
    QTest::keyClicks(page().source(), QStringLiteral("xyz"));
    QTest::keyClick(page().source(), Qt::Key_Delete);
    QApplication::clipboard()->setText(QStringLiteral("inklistrat"));
    page().source()->paste();
    QCOMPARE(page().source()->PaneText(), before);
    QTest::mouseClick(page().version()->Button(0), Qt::LeftButton);
    QCOMPARE(page().source()->Row(4), QStringLiteral("2 VERS 5.5"));
    // The corrected pane stays editable: its text is what is saved.
    QVERIFY(!page().corrected()->isReadOnly());
}

// A choice made before any result is on show (the correction's own version
// choice from the header among them) leaves nothing out of date: no
// "Rätta igen" while the file is only read.
void DesktopTest::choiceWithoutResultSaysNothing()
{
    Start();
    page().manualSteps()->setChecked(true);
    dialogs->QueueFile(Sample("bara-inläst.ged", SampleGedcom()));
    page().open();
    page().read();
    QVERIFY(!page().source()->IsEmpty());
    QVERIFY(page().corrected()->IsEmpty());

    page().version()->Button(0)->click();
    page().strict()->click();
    QVERIFY(!page().status()->text().contains(QStringLiteral("Rätta igen")));
    QVERIFY(!page().correctedGroup()->title().contains(QStringLiteral("Rätta igen")));
}

// Any change that makes the shown correction out of date clears all of it
// together and says "Rätta igen"; correcting again shows the new result.
void DesktopTest::changedChoiceClearsTheResult_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("strict mode") << "strict";
    QTest::newRow("version") << "version";
    QTest::newRow("save encoding") << "save";
}

void DesktopTest::changedChoiceClearsTheResult()
{
    QFETCH(QString, change);
    QByteArray bytes = SampleGedcom();
    bytes.replace("1 SEX F\r\n", "1 SEX F\r\n1 TITL\r\n");
    Start();
    dialogs->QueueFile(Sample("inaktuell.ged", bytes));
    page().open();  // the whole chain: saved and checked
    QVERIFY(w->CorrectedFileSaved());
    QVERIFY(page().resultTabs()->tabText(1).startsWith(QStringLiteral("Kontroll: ")));
    QVERIFY(!w->RowMap().IsEmpty());
    QVERIFY(page().source()->HasMark(12, TPane::kRemoved));

    if (change == "strict")
        page().strict()->click();
    else if (change == "version")
        page().version()->Button(0)->click();
    else
        page().saveEncoding()->Button(kEncAnsi)->click();

    QVERIFY(page().corrected()->IsEmpty());
    QCOMPARE(page().errorList()->PaneText(), QStringLiteral("Rättade rader"));
    QVERIFY(page().mediaList()->IsEmpty());
    QCOMPARE(page().resultTabs()->tabText(1), QStringLiteral("Kontroll"));
    QVERIFY(page().savedFile()->text().isEmpty());
    QVERIFY(!w->CorrectedFileSaved());
    QVERIFY(page().rowsRead()->text().isEmpty());
    QVERIFY(page().rowsCorrected()->text().isEmpty());
    QCOMPARE(page().progress()->value(), 0);
    QVERIFY(w->RowMap().IsEmpty());
    QVERIFY(!page().source()->HasMark(12, TPane::kRemoved));
    QVERIFY(page().lamp(Step::Correct)->IsOn() && page().lamp(Step::Correct)->Color() == QColor(0, 0, 0));
    QVERIFY(page().correctedGroup()->title().contains(QStringLiteral("Rätta igen")));
    QVERIFY(page().status()->text().contains(QStringLiteral("Rätta igen")));
    QVERIFY(!page().source()->IsEmpty());  // the file read stays

    // "Rätta fil" again: a result for the new choice, and the notice goes.
    page().correct();
    QVERIFY(!page().corrected()->IsEmpty());
    QCOMPARE(page().correctedGroup()->title(), QStringLiteral("Rättad fil."));
    QVERIFY(!page().status()->text().contains(QStringLiteral("Rätta igen")));
    QVERIFY(page().source()->HasMark(12, TPane::kRemoved));
}

// Scrolling one pane by the wheel or the scroll bar keeps the counterpart
// of its first row at the top of the other pane.
void DesktopTest::scrollingKeepsTheCounterpartInView()
{
    ReadAndCorrect(Sample("lång.ged", LongGedcom()));
    w->resize(1060, 702);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    const auto wheel = [](TPane* pane, int notches) {
        const QPointF at(pane->viewport()->width() / 2.0, pane->viewport()->height() / 2.0);
        QWheelEvent e(at, pane->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane->viewport(), &e);
    };
    for (int i = 0; i < 5; ++i)
        wheel(page().source(), 3);
    const int first = page().source()->FirstVisibleRow();
    QVERIFY2(first >= 40, qPrintable(QString::number(first)));
    QCOMPARE(page().corrected()->FirstVisibleRow(), w->RowMap().CorrectedOf(first));
    QVERIFY(page().corrected()->FirstVisibleRow() < first);  // the removed title rows
    // The wheel in the corrected pane takes the source pane back.
    wheel(page().corrected(), -2);
    const int corrected = page().corrected()->FirstVisibleRow();
    QCOMPARE(page().source()->FirstVisibleRow(), w->RowMap().SourceOf(corrected));
    // The scroll bar of either pane.
    page().source()->verticalScrollBar()->setValue(301);
    QCOMPARE(page().corrected()->FirstVisibleRow(), w->RowMap().CorrectedOf(301));
    page().corrected()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(page().source()->FirstVisibleRow(), w->RowMap().SourceOf(page().corrected()->FirstVisibleRow()));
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
    QTRY_VERIFY(!page().savedFile()->text().isEmpty());
    QCOMPARE(page().sourceFile()->text(), file);
    QVERIFY(QFile::exists(Path("släpptCorr_UTF-8.ged")));

    // On a pane, the file is opened, not pasted into the pane as text.
    QFile::remove(Path("släpptCorr_UTF-8.ged"));
    page().savedFile()->clear();
    drop(page().corrected()->viewport());
    QTRY_VERIFY(!page().savedFile()->text().isEmpty());
    QVERIFY(QFile::exists(Path("släpptCorr_UTF-8.ged")));
    QCOMPARE(page().source()->Row(0), QStringLiteral("0 HEAD"));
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
