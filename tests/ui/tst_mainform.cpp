// Scenarios on the real main window (offscreen), with scripted dialogs: the
// start-up and its settings file, the step chain and its lamps, reading,
// the version and encoding groups, correcting, saving and closing.
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <QStatusBar>

#include "ActionButton.h"
#include "ChoiceGroup.h"
#include "FormFixture.h"
#include "Gedcom_Main.h"
#include "IniFile.h"
#include "Led.h"
#include "MainPage.h"
#include "Pane.h"
#include "TextFile.h"
#include "ScriptedDialogs.h"

using namespace kvistra;
using kvistra::test::AddBoolRows;
using kvistra::test::Command;
using kvistra::test::MainPage;
using kvistra::test::Step;

namespace {

// A window that also records the lamps lit by name (the steps of the
// correction pass).
class TRecordingForm : public TGedcom_MainForm {
public:
    using TGedcom_MainForm::TGedcom_MainForm;
    // Each lamp set by name is logged first and then handed to the base window, so the lamps still
    // behave as in the real program. The log keeps the order of the calls.
    void SetLedByName(const QString& led, bool state, Color color) override
    {
        ledCalls.push_back({led, state, color});
        TGedcom_MainForm::SetLedByName(led, state, color);
    }
    // One logged call, holding the three arguments exactly as the window passed them.
    struct Call {
        QString led;
        bool state;
        Color color;
    };
    // Starts empty for each window, because Start builds a new TRecordingForm every time;
    // openRunsTheWholeChain reads it after one complete chain.
    std::vector<Call> ledCalls;
};

// A small exporter-style file: a 5.5.1 header (with the exporter's own VERS
// row before GEDC), Swedish letters and an underscore tag the engine drops.
QByteArray SampleGedcom(const QByteArray& version = "5.5.1")
{
    // Twenty rows in all. The version argument replaces only the value of the VERS row under GEDC;
    // the VERS 8.0 row under SOUR never changes. Pane rows are zero-based, so Row(9) is the tenth
    // row, the first NAME row, and Row(2) and Row(5) are the two VERS rows.
    return "0 HEAD\r\n1 SOUR HOLGER\r\n2 VERS 8.0\r\n2 NAME Holger\r\n1 GEDC\r\n2 VERS " + version +
           "\r\n2 FORM LINEAGE-LINKED\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xc3\x85sa /\xc3\x96"
           "berg/\r\n"
           "1 SEX F\r\n1 BIRT\r\n2 DATE omkring 1900\r\n2 PLAC \xc3\x84ngelholm\r\n1 _UID 1234\r\n"
           "0 @I2@ INDI\r\n1 NAME Karl /Ek/\r\n1 DEAT\r\n2 DATE omkring 1950\r\n0 TRLR\r\n";
}

// Lamps are compared with QColor equality, so these exact RGB values are what the window must use;
// a near shade fails.
const QColor kGreen(0, 128, 0), kBlack(0, 0, 0);
// The four chain lamps in the order the chain runs them; the loops below check every one of them
// alike.
constexpr Step kSteps[] = {Step::Read, Step::Correct, Step::Save, Step::Validate};

}  // namespace

// Qt Test calls init and cleanup around every test function, and around every row of a data-driven
// one. The fixture, inherited privately, supplies the scripted dialogs, the temporary folder, the
// window pointer w, page() and the file and settings helpers.
class MainFormTest : public QObject, private kvistra::test::TFormFixture {
    Q_OBJECT
private:
    // The window that records the lamps it lit by name.
    void Start() { w = std::make_unique<TRecordingForm>(*dialogs, nullptr, QStringLiteral("kvistra")); }
    // The static_cast holds only because Start always builds a TRecordingForm; call this only
    // after Start.
    const std::vector<TRecordingForm::Call>& LedCalls() const { return static_cast<TRecordingForm&>(*w).ledCalls; }
    // The default name has a space; the saved file comes out as "Släkt2023Corr_UTF-8.ged", so the
    // space is dropped and "Corr_" plus the save encoding's name is added.
    QString Sample(const QString& name = QStringLiteral("Släkt 2023.ged"), const QByteArray& bytes = SampleGedcom())
    {
        return TFormFixture::Sample(name, bytes);
    }
    // Reads a file into the source pane through the read command, in manual mode.
    void ReadManually(const QString& path)
    {
        // Manual mode is set first so that read does only the read step instead of running the
        // whole chain.
        page().manualSteps()->setChecked(true);
        page().sourceFile()->setText(path);
        page().read();
        // On failure QVERIFY returns only from this helper; the failure is recorded, but the
        // calling test carries on.
        QVERIFY(!page().source()->IsEmpty());
    }
    // Green and Black both need the lamp to be lit and to have the exact colour.
    bool Green(TLed* l) const { return l->IsOn() && l->Color() == kGreen; }
    bool Black(TLed* l) const { return l->IsOn() && l->Color() == kBlack; }
    // An unlit lamp is drawn in the source box's background colour, so it disappears into the box;
    // a lamp that is only unlit but has another colour does not count as off.
    bool Off(TLed* l) const
    {
        const QGroupBox* box = page().sourceBox();
        return !l->IsOn() && l->Color() == box->palette().color(box->backgroundRole());
    }

private Q_SLOTS:
    // A fresh folder and settings file before every test and data row, so no test sees another's
    // settings.
    void init() { SetUp(); }
    void cleanup()
    {
        // Guard for a test that ends before Start has run.
        if (w) {
            // The flag is cleared so that the window is deleted only through the unique_ptr reset
            // that follows.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w.reset();
        }
        // Runs after the test's own checks, so any path that leaves the busy cursor set fails
        // here, whatever the test itself checked.
        QCOMPARE(QApplication::overrideCursor(), nullptr);  // the hourglass always goes away
        TearDown();
    }

    void firstStartWritesDefaults();
    void firstStartRefusesWrongReadEncoding();
    // A _data function adds rows for the test function with the same name, and Qt Test runs that
    // function once for each row.
    void utf7SaveAsksFirst_data();
    void utf7SaveAsksFirst();
    void storedWindowStateAndValidator_data();
    void storedWindowStateAndValidator();
    void unwritableSettingsFileIsReported();
    void openRunsTheWholeChain();
    void manualModeLamps();
    void readEncodingChangeWithFileShown();
    void openWithDifferentGuessEmptiesAndRereads();
    void versionGroupRewritesHeader();
    void correctSetsVersionFromHeader_data();
    void correctSetsVersionFromHeader();
    void correctWithEmptyPane();
    void settingsValueMinusFive();
    void saveBeforeAnyCorrection_data();
    void saveBeforeAnyCorrection();
    void heldTargetKeepsOldFile_data();
    void heldTargetKeepsOldFile();
    void unmappableCharactersAskFirst_data();
    void unmappableCharactersAskFirst();
    void saveEncodingChangeEmptiesCorrectedPane();
    void saveErrorList();
    void closeQuestion_data();
    void closeQuestion();
    void closeAfterSaveAsksNothing();
    void readErrorStopsTheChain();
    void hintShowsLongPart();
};

void MainFormTest::firstStartWritesDefaults()
{
    // No settings file is preset, so this start uses the defaults.
    Start();
    // asked() holds the file-dialog requests; zero means the start opened no dialog.
    QCOMPARE(dialogs->asked().size(), 0);
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    QCOMPARE(w->windowTitle(), QStringLiteral("Kvistra. Rättning av GEDCOM fil (64-bit)"));
    QCOMPARE(w->PathToInifile(), IniPath());
    // The box names only the program's folder with a trailing slash, which is no file;
    // closeAfterSaveAsksNothing shows this is also what an empty stored name falls back to.
    QCOMPARE(page().sourceFile()->text(), QCoreApplication::applicationDirPath() + "/");
    QVERIFY(page().validatorProgram()->text().isEmpty());
    QVERIFY(page().validateButton()->isEnabled());  // the built-in check needs no program
    // UTF-8 in both groups: what GEDCOM 5.5.1 files are written in (UTF-7 is no GEDCOM character set).
    QCOMPARE(page().readEncoding()->ItemIndex(), 3);
    // Index 3 is UTF-8 in both encoding groups; the same 3 is what the settings file stores.
    QCOMPARE(page().readEncoding()->ItemText(3), QStringLiteral("UTF-8"));
    QCOMPARE(page().saveEncoding()->ItemIndex(), 3);
    // -1 means no version is selected until a header has been read and corrected.
    QCOMPARE(page().version()->ItemIndex(), -1);
    QVERIFY(!page().manualSteps()->isChecked());
    QVERIFY(page().testTool()->isHidden());
    // In automatic mode every lamp starts lit in black, meaning "to do".
    for (Step s : kSteps)
        QVERIFY(Black(page().lamp(s)));
    QCOMPARE(page().status()->text(), QStringLiteral("Help"));
    // The error list starts with only its heading line; later tests take that heading as the sign
    // that nothing has been corrected.
    QCOMPARE(page().errorList()->PaneText(), QStringLiteral("Rättade rader"));
    QVERIFY(page().info()->text().startsWith(
        QStringLiteral("Välj en Gedcomfil med knappen \"Öppna\".\nStarta kontrollen")));
    // The group restores wrote their keys back; the program path is recorded.
    QCOMPARE(ReadFile(IniPath()), "[ProgramPath]\nFileName=" + QCoreApplication::applicationFilePath().toUtf8() +
                                      "\n\n[Settings]\nrgReadFileType_2=3\nrgSaveFileType_2=3\n");
}

// A new user types a path and presses "Läs in": a windows-1252 export read
// as the first start's UTF-8 is not corrected and saved with its letters
// lost; the window says why, the read lamp is red and nothing is written.
void MainFormTest::firstStartRefusesWrongReadEncoding()
{
    // Two rows, NAME and PLAC, hold single bytes that are not valid UTF-8; that gives the "2
    // rader" in the expected message.
    const QString file = Sample("Släkt.ged",
                                "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \xC5sa /S\xF6\x64\x65rberg/\r\n"
                                "1 BIRT\r\n2 PLAC \xC4ngelholm\r\n0 TRLR\r\n");
    Start();
    QCOMPARE(page().readEncoding()->ItemIndex(), 3);
    page().sourceFile()->setText(file);
    // Manual mode is off, so a read that succeeds would run on into correcting and saving.
    page().read();
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("2 rader kunde inte läsas som UTF-8: fel läskodning?")});
    QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Läs in Gedcomfil."));
    // A failed decode lights the read lamp in exactly this red.
    QVERIFY(page().lamp(Step::Read)->IsOn() && page().lamp(Step::Read)->Color() == QColor(200, 0, 0));
    QVERIFY(!Green(page().lamp(Step::Correct)));
    QVERIFY(page().corrected()->IsEmpty());
    QVERIFY(page().savedFile()->text().isEmpty());
    // Only the source is in the folder: no corrected file was written.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"Släkt.ged"});
    // Read as "ANSI", the same file goes through the whole chain.
    dialogs->clear();
    // A real mouse click on the ANSI button in the read group, as a user would make it.
    QTest::mouseClick(page().readEncoding()->Button(kEncAnsi), Qt::LeftButton);
    // Still in automatic mode, so this read runs the chain through to a saved file, which
    // CorrectedFileSaved confirms.
    page().read();
    QCOMPARE(dialogs->unexpectedCount(), 0);
    QVERIFY(Green(page().lamp(Step::Read)));
    QVERIFY(w->CorrectedFileSaved());
    // Row(3) is the fourth row, the NAME row, now decoded with its letters intact.
    QCOMPARE(page().source()->Row(3), QStringLiteral("1 NAME Åsa /Söderberg/"));
}

// UTF-7 is no GEDCOM character set: a save in it asks first.
void MainFormTest::utf7SaveAsksFirst_data()
{
    // The answer is carried as an int in the data table and cast back to MsgAnswer where it is
    // used.
    QTest::addColumn<int>("answer");
    QTest::newRow("Cancel: nothing written") << int(MsgAnswer::Cancel);
    QTest::newRow("OK: saved as UTF-7") << int(MsgAnswer::Ok);
}

void MainFormTest::utf7SaveAsksFirst()
{
    QFETCH(int, answer);
    const QString file = Sample();
    Start();
    ReadManually(file);
    // The first correct uses UTF-8. Choosing UTF-7 then empties the corrected pane, as
    // saveEncodingChangeEmptiesCorrectedPane shows, so correct is run again before the save.
    page().correct();
    QTest::mouseClick(page().saveEncoding()->Button(kEncUtf7), Qt::LeftButton);
    page().correct();
    // Clearing the log makes messages()[0] the save question and nothing earlier.
    dialogs->clear();
    // The queued answer is used by the next message box, here the UTF-7 question.
    dialogs->QueueAnswer(MsgAnswer(answer));
    page().save();
    // Zero means every dialog that came up found a queued answer.
    QCOMPARE(dialogs->unexpectedCount(), 0);
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("UTF-7 läses inte av GEDCOM-program. Spara ändå?")});
    QCOMPARE(dialogs->messages()[0].buttons, MsgButtons::OkCancel);
    // The target name follows the source name without its space, then "Corr_" and the save group's
    // item text.
    const QString target = dir->path() + "/Släkt2023Corr_UTF-7.ged";
    if (MsgAnswer(answer) == MsgAnswer::Ok) {
        // Only the escaped NAME row is checked, not the whole file.
        QVERIFY(ReadFile(target).contains("1 NAME +AMU-sa /+ANY-berg/\r\n"));
        QCOMPARE(page().savedFile()->text(), target);
    } else {
        QVERIFY(!QFile::exists(target));
        QVERIFY(page().savedFile()->text().isEmpty());
        QVERIFY(!w->CorrectedFileSaved());
    }
}

void MainFormTest::storedWindowStateAndValidator_data()
{
    // The size is raw bytes placed in the settings file, so values that are out of range or not
    // numbers can be tried.
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<int>("state");
    QTest::newRow("normal") << QByteArray("0") << int(Qt::WindowNoState);
    QTest::newRow("minimised") << QByteArray("1") << int(Qt::WindowMinimized);
    QTest::newRow("maximised") << QByteArray("2") << int(Qt::WindowMaximized);
    // Both bad values fall back to maximised, the same state as a first start.
    QTest::newRow("out of range") << QByteArray("7") << int(Qt::WindowMaximized);
    QTest::newRow("not a number") << QByteArray("stor") << int(Qt::WindowMaximized);
}

void MainFormTest::storedWindowStateAndValidator()
{
    QFETCH(QByteArray, size);
    QFETCH(int, state);
    // Indices 5 and 6 differ from the default 3, so a restore that failed would show up.
    PresetIni("[Settings]\nSize=" + size +
              "\nFileName=/data/Tree.ged\nFileNameValidate=/opt/validator\n"
              "rgReadFileType_2=5\nrgSaveFileType_2=6\n");
    Start();
    QCOMPARE(int(w->windowState()), state);
    QCOMPARE(page().sourceFile()->text(), QStringLiteral("/data/Tree.ged"));
    QCOMPARE(page().validatorProgram()->text(), QStringLiteral("/opt/validator"));
    // Enabled with a validator program named, just as with none at first start.
    QVERIFY(page().validateButton()->isEnabled());
    QCOMPARE(page().readEncoding()->ItemIndex(), 5);
    QCOMPARE(page().saveEncoding()->ItemIndex(), 6);
    // Closing stores the state it has then.
    w->setWindowState(Qt::WindowMinimized);
    // Nothing has been read or corrected, so closing asks nothing and succeeds.
    QVERIFY(w->close());
    // Size follows the table's mapping: 0 normal, 1 minimised, 2 maximised.
    QCOMPARE(Ini().ReadInteger("Settings", "Size", -1), 1);
    QCOMPARE(Ini().ReadString("Settings", "FileName"), std::string("/data/Tree.ged"));
}

void MainFormTest::unwritableSettingsFileIsReported()
{
    // A folder at the settings path makes every write to it fail.
    QVERIFY(QDir().mkpath(IniPath()));  // a folder where the settings file should be
    Start();
    const QStringList texts = MessageTexts();
    // Exactly one message; the start does not report the failure more than once.
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts[0], QStringLiteral("Unable to write to ") + IniPath());
    // The rest of the start-up was skipped: the groups were not restored.
    QCOMPARE(page().readEncoding()->ItemIndex(), -1);
    // A click on a group reports the failed write the same way and the window goes on.
    QTest::mouseClick(page().readEncoding()->Button(3), Qt::LeftButton);
    // MessageTexts holds every message so far; the second one comes from the click.
    QCOMPARE(MessageTexts().size(), 2);
    QCOMPARE(MessageTexts()[1], QStringLiteral("Unable to write to ") + IniPath());
    // The selection still moves to UTF-8 even though storing it failed.
    QCOMPARE(page().readEncoding()->ItemIndex(), 3);
}

void MainFormTest::openRunsTheWholeChain()
{
    const QString file = Sample();
    Start();
    // The queued name answers the next open-file dialog.
    dialogs->QueueFile(file);
    // In automatic mode open chooses, reads, corrects, saves and validates in one go.
    page().open();

    QCOMPARE(dialogs->unexpectedCount(), 0);
    QCOMPARE(MessageTexts(), QStringList());
    // The first and only dialog request; its filter and default suffix are checked.
    const auto& request = dialogs->asked().constFirst().request;
    QCOMPARE(request.filter, QStringLiteral("Gedcom-filer (*.ged *.GED);;Alla filer (*)"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("ged"));

    QCOMPARE(page().sourceFile()->text(), file);
    // Open stores the chosen name at once. A name typed into the box is stored only at close, as
    // closeQuestion shows.
    QCOMPARE(QString::fromStdString(Ini().ReadString("Settings", "FileName")), file);
    QCOMPARE(page().readEncoding()->ItemIndex(), 3);  // guessed UTF-8
    // The guessed read encoding is stored at open as well.
    QCOMPARE(Ini().ReadInteger("Settings", "rgReadFileType_2", -1), 3);
    QCOMPARE(page().version()->ItemIndex(), 1);       // the header says 5.5.1
    QCOMPARE(page().saveEncoding()->ItemIndex(), 3);  // ... so UTF-8 is saved

    // All twenty rows of the sample, which rowsInFile and rowsRead both report.
    QCOMPARE(page().source()->RowCount(), 20);
    QCOMPARE(page().source()->Row(9), QStringLiteral("1 NAME Åsa /Öberg/"));
    QCOMPARE(page().rowsInFile()->text(), QStringLiteral("20"));
    QCOMPARE(page().rowsRead()->text(), QStringLiteral("20"));
    QVERIFY(page().corrected()->RowCount() > 0);
    QVERIFY(!page().errorList()->PaneText().contains(QStringLiteral("Rättade rader")));
    QVERIFY(page().errorList()->PaneText().contains(QStringLiteral("Rad: ")));
    // The counter reads "n/m", where m is the number of rows in the corrected pane and n is
    // greater than zero.
    const QStringList counters = page().rowsCorrected()->text().split('/');
    QCOMPARE(counters.size(), 2);
    QVERIFY(counters[0].toInt() > 0);
    QCOMPARE(counters[1].toInt(), page().corrected()->RowCount());
    QCOMPARE(page().progress()->value(), page().progress()->maximum());

    // The pass turned the correct lamp teal, then the command made it green.
    QCOMPARE(LedCalls().size(), std::size_t(1));
    // Only one lamp is set by name during the whole chain, the correct lamp; the other lamps are
    // lit by other routes.
    QCOMPARE(LedCalls()[0].led, QStringLiteral("ledCorrectFile"));
    QCOMPARE(LedCalls()[0].color, kColorTeal);

    // The corrected file is saved next to the source.
    const QString saved = dir->path() + "/Släkt2023Corr_UTF-8.ged";
    QCOMPARE(page().savedFile()->text(), saved);
    QVERIFY(w->CorrectedFileSaved());
    const QByteArray bytes = ReadFile(saved);
    // The saved file starts with the UTF-8 byte-order mark and then the header row with CRLF.
    // QVERIFY2 prints the bytes when this fails.
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"
                              "0 HEAD\r\n"),
             bytes.constData());
    QVERIFY(bytes.endsWith("0 TRLR\r\n"));
    QVERIFY(bytes.contains("\xc3\x85sa"));
    QCOMPARE(ReadFile(file), SampleGedcom());  // the source is never written

    for (Step s : kSteps)
        QVERIFY(Green(page().lamp(s)));
}

void MainFormTest::manualModeLamps()
{
    const QString file = Sample();
    Start();
    // Toggling manual mode switches every lamp between off and black, in both directions.
    page().manualSteps()->setChecked(true);
    for (Step s : kSteps)
        QVERIFY(Off(page().lamp(s)));
    page().manualSteps()->setChecked(false);
    for (Step s : kSteps)
        QVERIFY(Black(page().lamp(s)));
    page().manualSteps()->setChecked(true);

    // "Öppna" only chooses; nothing is read.
    dialogs->QueueFile(file);
    page().open();
    // In manual mode open only fills the box.
    QVERIFY(page().source()->IsEmpty());

    page().read();  // the box names the file: no dialog
    // Still one dialog: read took the file name from the box.
    QCOMPARE(dialogs->asked().size(), 1);
    QVERIFY(Green(page().lamp(Step::Read)));
    QVERIFY(Off(page().lamp(Step::Correct)));
    QVERIFY(page().corrected()->IsEmpty());
    // The read step alone sets the row count of the file.
    QCOMPARE(page().rowsInFile()->text(), QStringLiteral("20"));

    page().correct();
    QVERIFY(Green(page().lamp(Step::Correct)));
    QVERIFY(!page().corrected()->IsEmpty());
    QVERIFY(Black(page().lamp(Step::Save)));  // the version taken from the header marks the save as to do
    QVERIFY(page().savedFile()->text().isEmpty());

    page().save();
    QVERIFY(Green(page().lamp(Step::Save)));
    // The save does not chain on in manual mode, so the validate lamp stays off.
    QVERIFY(Off(page().lamp(Step::Validate)));
    QVERIFY(QFile::exists(page().savedFile()->text()));
    QCOMPARE(MessageTexts(), QStringList());
}

void MainFormTest::readEncodingChangeWithFileShown()
{
    const QString file = Sample();
    Start();
    ReadManually(file);
    page().correct();
    QVERIFY(!page().corrected()->IsEmpty());
    dialogs->clear();

    // Set from code rather than by a click, the change is still handled in full: a message, both
    // panes emptied and the setting stored.
    page().readEncoding()->SetItemIndex(5);
    QCOMPARE(dialogs->messages().size(), 1);
    // The window's messages use "\r" as their line break.
    QCOMPARE(dialogs->messages()[0].text, QStringLiteral("Filkodningen ändrad.\rLäs in filen på nytt"));
    QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Ny filkodning"));
    QVERIFY(page().source()->IsEmpty());
    QVERIFY(page().corrected()->IsEmpty());
    QVERIFY(Green(page().lamp(Step::Correct)));  // lamps keep their colours
    QCOMPARE(Ini().ReadInteger("Settings", "rgReadFileType_2", -1), 5);

    // With nothing shown, only the setting is stored.
    page().readEncoding()->SetItemIndex(1);
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(Ini().ReadInteger("Settings", "rgReadFileType_2", -1), 1);

    // "Läs in" then reads in the new encoding: UTF-8 bytes as ANSI.
    page().readEncoding()->SetItemIndex(5);
    page().read();
    QCOMPARE(page().source()->Row(9), QStringLiteral("1 NAME Ã…sa /Ã–berg/"));
}

void MainFormTest::openWithDifferentGuessEmptiesAndRereads()
{
    const QString utf8 = Sample();
    // This file has no CHAR row, a 5.5 version, and a single-byte letter on the NAME row.
    const QString ansi = Sample("Ansi.ged",
                                "0 HEAD\r\n1 GEDC\r\n2 VERS 5.5\r\n0 @I1@ INDI\r\n1 NAME \xc5sa /Ek/\r\n0 TRLR\r\n");
    Start();
    page().manualSteps()->setChecked(true);
    dialogs->QueueFile(utf8);
    page().open();
    // The read fills the pane, so the second open finds a file shown when the guess changes.
    page().read();
    QCOMPARE(page().readEncoding()->ItemIndex(), 3);
    // Automatic mode again, so the second open reads the file once more after its guess.
    page().manualSteps()->setChecked(false);
    dialogs->clear();

    dialogs->QueueFile(ansi);
    page().open();
    // The open dialog preselects the file opened last.
    QCOMPARE(dialogs->asked()[0].request.fileName, utf8);  // the last file preselected
    QCOMPARE(MessageTexts().value(0), QStringLiteral("Filkodningen ändrad.\rLäs in filen på nytt"));
    // The message comes because a file was shown when the guess changed the encoding.
    QCOMPARE(page().readEncoding()->ItemIndex(), 0);  // "okänd": windows-1252
    // Row(4) is the NAME row of the short file, read correctly in the new encoding.
    QCOMPARE(page().source()->Row(4), QStringLiteral("1 NAME Åsa /Ek/"));
    // A 5.5 header selects ASCII, index 1, in the save group.
    QCOMPARE(page().saveEncoding()->ItemIndex(), 1);  // 5.5 saves as ASCII
}

void MainFormTest::versionGroupRewritesHeader()
{
    const QString file = Sample();
    Start();
    ReadManually(file);
    page().correct();
    // Manual mode, so the save does not go on to validating.
    page().save();
    const QString saved = page().savedFile()->text();
    QVERIFY(w->CorrectedFileSaved());
    QCOMPARE(page().version()->ItemIndex(), 1);

    // Index 0 is version 5.5.
    page().version()->SetItemIndex(0);
    QCOMPARE(page().source()->Row(2), QStringLiteral("2 VERS 8.0"));  // before GEDC: untouched
    // Only the VERS row under GEDC is rewritten, in place.
    QCOMPARE(page().source()->Row(5), QStringLiteral("2 VERS 5.5"));
    // The row count is unchanged: the row is replaced, nothing is added.
    QCOMPARE(page().source()->RowCount(), 20);
    QVERIFY(page().corrected()->IsEmpty());
    // Correcting and saving are marked to do again, and the saved flag is cleared.
    QVERIFY(Black(page().lamp(Step::Correct)));
    QVERIFY(Black(page().lamp(Step::Save)));
    QVERIFY(!w->CorrectedFileSaved());
    // The earlier file is no longer what the panes show: no saved name, so
    // neither validating nor closing takes it for this correction.
    QVERIFY(QFile::exists(saved));
    QCOMPARE(page().savedFile()->text(), QString());
    // Version 5.5 also selects ASCII for saving and stores it.
    QCOMPARE(page().saveEncoding()->ItemIndex(), 1);
    QCOMPARE(page().saveEncoding()->ItemText(1), QStringLiteral("ASCII"));
    QCOMPARE(Ini().ReadInteger("Settings", "rgSaveFileType_2", -1), 1);

    // Back to 5.5.1: the row is rewritten again and UTF-8 is selected.
    page().version()->SetItemIndex(1);
    QCOMPARE(page().source()->Row(5), QStringLiteral("2 VERS 5.5.1"));
    QCOMPARE(page().saveEncoding()->ItemIndex(), 3);

    // No GEDC row: no row changes, but the rest happens all the same.
    page().source()->SetPaneText(QStringLiteral("0 HEAD\n2 VERS 5.5.1\n0 TRLR"));
    // Text in the corrected pane here proves that the version change empties it even when no row
    // changes.
    page().corrected()->SetPaneText(QStringLiteral("x"));
    page().version()->SetItemIndex(0);
    QCOMPARE(page().source()->PaneText(), QStringLiteral("0 HEAD\n2 VERS 5.5.1\n0 TRLR"));
    QVERIFY(page().corrected()->IsEmpty());
    QCOMPARE(page().saveEncoding()->ItemIndex(), 1);
}

void MainFormTest::correctSetsVersionFromHeader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("save");
    QTest::addColumn<QString>("charRow");
    // Each row gives the version index and save index expected after correcting, plus the CHAR row
    // expected in the corrected pane.
    QTest::newRow("5.5.1") << SampleGedcom("5.5.1") << 1 << 3 << "1 CHAR UTF-8";
    QTest::newRow("5.5") << SampleGedcom("5.5") << 0 << 1 << "1 CHAR ASCII";
    // Ten NOTE rows push GEDC and VERS so far down that the version is not taken: it stays -1 and
    // the save group keeps its UTF-8.
    QByteArray late = "0 HEAD\r\n";
    for (int i = 0; i < 10; ++i)
        late += "1 NOTE x\r\n";
    late += "1 GEDC\r\n2 VERS 5.5.1\r\n0 TRLR\r\n";         // the VERS row is the twelfth
    // An empty charRow skips the CHAR check below.
    QTest::newRow("twelfth row") << late << -1 << 3 << "";  // the first start's UTF-8 stays
}

void MainFormTest::correctSetsVersionFromHeader()
{
    QFETCH(QByteArray, file);
    QFETCH(int, version);
    QFETCH(int, save);
    QFETCH(QString, charRow);
    Start();
    // An upper-case suffix is read like any other.
    ReadManually(Sample("Tree.GED", file));
    page().correct();
    QCOMPARE(page().version()->ItemIndex(), version);
    QCOMPARE(page().saveEncoding()->ItemIndex(), save);
    // The CHAR row is rewritten to the save encoding: a 5.5 source that says UTF-8 gets "1 CHAR
    // ASCII".
    if (!charRow.isEmpty())
        QVERIFY2(page().corrected()->PaneText().contains(charRow), qPrintable(page().corrected()->PaneText()));
    QVERIFY(!page().corrected()->IsEmpty());  // the save-group change came before the pass
}

void MainFormTest::correctWithEmptyPane()
{
    Start();
    // Leftovers put in place before anything has been read.
    page().corrected()->SetPaneText(QStringLiteral("kvar"));
    page().savedFile()->setText(QStringLiteral("/x/gammal.ged"));
    page().correct();
    QCOMPARE(dialogs->messages().size(), 1);
    // The text, with its space before the dot and a trailing "\r", must match exactly.
    QCOMPARE(dialogs->messages()[0].text, QStringLiteral("Gedcomfilen är inte inläst .\r"));
    QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Läs in Gedcomfil."));
    QCOMPARE(dialogs->messages()[0].buttons, MsgButtons::Ok);
    // The leftover corrected text stays, and the error list still has only its heading.
    QCOMPARE(page().corrected()->PaneText(), QStringLiteral("kvar"));
    QCOMPARE(page().errorList()->PaneText(), QStringLiteral("Rättade rader"));
    // The saved name is cleared even though correct refuses to run.
    QVERIFY(page().savedFile()->text().isEmpty());
    QVERIFY(Black(page().lamp(Step::Correct)));
}

void MainFormTest::settingsValueMinusFive()
{
    const QString file = Sample();
    // -5 is out of range, so the read group is left with nothing selected.
    PresetIni("[Settings]\nrgReadFileType_2=-5\nFileName=" + file.toUtf8() + "\n");
    Start();
    QCOMPARE(page().readEncoding()->ItemIndex(), -1);
    // A read with no encoding selected lights the lamp, reads nothing and sets the row count to
    // "0".
    page().read();
    QVERIFY(Green(page().lamp(Step::Read)));
    QVERIFY(page().source()->IsEmpty());
    QCOMPARE(page().rowsInFile()->text(), QStringLiteral("0"));
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Gedcomfilen är inte inläst .\r")});
}

void MainFormTest::saveBeforeAnyCorrection_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    // OK runs correct first, which then reports that nothing is read, giving two messages; Cancel
    // gives only the question.
    QTest::newRow("OK corrects first") << int(MsgAnswer::Ok)
                                       << QStringList{"Källfilen är inte rättad.\rVill du rätta",
                                                      "Gedcomfilen är inte inläst .\r"};
    QTest::newRow("Cancel") << int(MsgAnswer::Cancel) << QStringList{"Källfilen är inte rättad.\rVill du rätta"};
}

void MainFormTest::saveBeforeAnyCorrection()
{
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    Start();
    // Nothing has been read, so save first asks whether to correct.
    dialogs->QueueAnswer(MsgAnswer(answer));
    page().save();
    QCOMPARE(MessageTexts(), texts);
    QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Rätta"));
    QCOMPARE(dialogs->messages()[0].buttons, MsgButtons::OkCancel);
    QVERIFY(page().savedFile()->text().isEmpty());
    QVERIFY(Black(page().lamp(Step::Save)));
    QVERIFY(Black(page().lamp(Step::Validate)));
}

void MainFormTest::heldTargetKeepsOldFile_data()
{
    // One row for each value of the bool column saveAs.
    AddBoolRows("saveAs", "OK: nothing saved", "Spara som: saved elsewhere");
}

void MainFormTest::heldTargetKeepsOldFile()
{
    QFETCH(bool, saveAs);
    const QString file = Sample();
    const QString target = dir->path() + "/Släkt2023Corr_UTF-8.ged";
    // An older corrected file at the default target is made read-only, so the save there fails.
    WriteFile(target, "gammal fil\r\n");
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString elsewhere = dir->path() + "/annan/Släkt.ged";
    // The folder for the save-as target must exist beforehand.
    QDir().mkpath(dir->path() + "/annan");
    Start();
    dialogs->QueueFile(file);
    // Only the saveAs row queues a save-file answer; the checks below show it ends with the file
    // written elsewhere.
    if (saveAs)
        dialogs->QueueSaveFile(elsewhere);
    page().open();  // automatic: read, correct, save

    // One message with the reason and the offer to save elsewhere.
    QCOMPARE(MessageTexts(),
             QStringList{"Kan inte skriva " + target +
                         ": filen är skrivskyddad\rVälj \"Spara som…\" för att spara filen i en annan mapp."});
    QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Skrivfel"));
    QCOMPARE(dialogs->messages()[0].buttons, MsgButtons::OkSaveAs);
    QCOMPARE(dialogs->unexpectedCount(), 0);
    // In both rows the read-only old file keeps its bytes.
    QCOMPARE(ReadFile(target), QByteArray("gammal fil\r\n"));
    if (saveAs) {
        // The chain goes on from the file saved elsewhere.
        QVERIFY(
            ReadFile(elsewhere).startsWith("\xEF\xBB\xBF"
                                           "0 HEAD\r\n"));
        QCOMPARE(page().savedFile()->text(), elsewhere);
        QVERIFY(Green(page().lamp(Step::Save)));
        // The chain goes on, so the validate lamp turns green too.
        QVERIFY(Green(page().lamp(Step::Validate)));
    } else {
        // Nothing chains on: no second box about a missing saved file.
        QVERIFY(page().savedFile()->text().isEmpty());
        QVERIFY(!w->CorrectedFileSaved());
        QVERIFY(!Green(page().lamp(Step::Save)));
        QVERIFY(!Green(page().lamp(Step::Validate)));
        // Just the source and the old target remain.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 2);  // no temporary file left
        // Closing now asks about the unsaved correction.
        dialogs->QueueAnswer(MsgAnswer::Ok);
        QVERIFY(w->close());
        QCOMPARE(MessageTexts().last(), QStringLiteral("Rättningen är inte sparad.\rVill du avsluta "));
    }
    // Write permission is restored so the temporary folder can be removed.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

void MainFormTest::unmappableCharactersAskFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("written");  // the file written, or ""
    QTest::addColumn<QByteArray>("nameRow");
    QTest::newRow("Cancel writes nothing") << int(MsgAnswer::Cancel) << QString() << QByteArray();
    // ASCII writes each letter it cannot hold as "?".
    QTest::newRow("OK writes") << int(MsgAnswer::Ok) << QStringLiteral("TreeCorr_ASCII.ged")
                               << QByteArray("1 NAME ?sa /?berg/\r\n");
    QTest::newRow("Spara som ANSEL keeps the letters") << int(MsgAnswer::Other) << QStringLiteral("TreeCorr_ANSEL.ged")
                                                       << QByteArray(
                                                              "1 NAME \xEA"
                                                              "Asa /\xE8"
                                                              "Oberg/\r\n");
}

void MainFormTest::unmappableCharactersAskFirst()
{
    QFETCH(int, answer);
    QFETCH(QString, written);
    QFETCH(QByteArray, nameRow);
    const QString file = Sample("Tree.ged", SampleGedcom("5.5"));  // 5.5 saves as ASCII
    Start();
    dialogs->QueueFile(file);
    // Answers the question about characters that cannot be saved.
    dialogs->QueueAnswer(MsgAnswer(answer));
    page().open();
    const auto m = dialogs->messages();
    QCOMPARE(m.size(), 1);  // ANSEL holds them all: no second question
    QCOMPARE(m[0].title, QStringLiteral("Spara rättad fil"));
    QCOMPARE(m[0].buttons, MsgButtons::OkCancelOther);
    QCOMPARE(m[0].other, QStringLiteral("Spara som ANSEL"));
    // Å and Ö on the NAME row, Ä on the PLAC row; the NAME row is row 10 of the corrected file.
    const int nameAt = page().corrected()->PaneText().split('\n').indexOf(QStringLiteral("1 NAME Åsa /Öberg/")) + 1;
    QCOMPARE(m[0].text, QStringLiteral("3 tecken kan inte sparas som ASCII, första på rad %1.\r"
                                       "De skrivs som \"?\". Vill du spara ändå?")
                            .arg(nameAt));
    const bool saved = !written.isEmpty();
    // Only files matching TreeCorr_* are counted, so the source does not interfere.
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("TreeCorr_*")}, QDir::Files),
             saved ? QStringList{written} : QStringList{});
    QCOMPARE(Green(page().lamp(Step::Save)), saved);
    QCOMPARE(Green(page().lamp(Step::Validate)), saved);  // Cancel ends the chain
    if (!saved)
        return;
    QCOMPARE(page().savedFile()->text(), dir->path() + "/" + written);
    const QByteArray bytes = ReadFile(dir->path() + "/" + written);
    QVERIFY(bytes.contains(nameRow));
    // "Spara som ANSEL" changes the save group for good, rewrites the CHAR row and keeps the
    // letters in the pane.
    if (MsgAnswer(answer) == MsgAnswer::Other) {
        // The choice is ANSEL from now on, and the file says so.
        QCOMPARE(page().saveEncoding()->ItemIndex(), int(kEncAnsel));
        QCOMPARE(Ini().ReadInteger("Settings", "rgSaveFileType_2", -1), int(kEncAnsel));
        QVERIFY(bytes.contains("1 CHAR ANSEL\r\n"));
        QVERIFY(page().corrected()->PaneText().contains(QStringLiteral("\n1 CHAR ANSEL\n")));
        QVERIFY(page().corrected()->PaneText().contains(QStringLiteral("1 NAME Åsa /Öberg/")));
    }
}

void MainFormTest::saveEncodingChangeEmptiesCorrectedPane()
{
    const QString file = Sample();
    Start();
    dialogs->QueueFile(file);
    // Automatic open: the chain runs to the end, so the validate lamp is green.
    page().open();
    const QString saved = page().savedFile()->text();
    QVERIFY(!page().corrected()->IsEmpty());

    QVERIFY(Green(page().lamp(Step::Validate)));
    // Index 6 is the big-endian encoding, as the later file name shows.
    page().saveEncoding()->SetItemIndex(6);
    QVERIFY(page().corrected()->IsEmpty());
    QCOMPARE(Ini().ReadInteger("Settings", "rgSaveFileType_2", -1), 6);
    // What the correct, save and check steps did is gone with the pane: their
    // lamps are to do again, and "Sparade fil" no longer names the old file.
    QVERIFY(Green(page().lamp(Step::Read)));
    QVERIFY(Black(page().lamp(Step::Correct)));
    QVERIFY(Black(page().lamp(Step::Save)));
    QVERIFY(Black(page().lamp(Step::Validate)));
    QCOMPARE(page().savedFile()->text(), QString());
    QVERIFY(!w->CorrectedFileSaved());
    QCOMPARE(dialogs->messages().size(), 0);
    // Validating now finds no saved file instead of checking the old one.
    page().validate();
    // With no saved name, validating reports a missing file instead of checking the old one.
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Rättad fil saknas.\rKör rättning och spara filen")});
    dialogs->clear();

    // Correct and save again: a second file, big-endian with its mark.
    page().manualSteps()->setChecked(true);
    page().correct();
    page().save();
    QCOMPARE(page().savedFile()->text(), dir->path() + "/Släkt2023Corr_Big_e.ged");
    // The length 4 is needed because of the embedded zero byte; the file starts with the FE FF
    // mark and then the header's first character in big-endian form.
    QVERIFY(ReadFile(page().savedFile()->text())
                .startsWith(QByteArray("\xFE\xFF\x00"
                                       "0",
                                       4)));
    // The first saved file is not removed.
    QVERIFY(QFile::exists(saved));
}

void MainFormTest::saveErrorList()
{
    const QString file = Sample();
    Start();
    page().manualSteps()->setChecked(true);
    dialogs->QueueFile(file);
    page().open();
    // The list is named after the source without its space, plus "_Errorlist.txt".
    const QString list = dir->path() + "/Släkt2023_Errorlist.txt";
    QCOMPARE(page().errorListGroup()->title(), QStringLiteral("Fellista"));

    // A manual open reads nothing, so the list holds only its heading, written with one byte for
    // the letter and CRLF.
    page().saveErrorList();  // before any correction: the design line
    QCOMPARE(ReadFile(list), QByteArray("R\xe4ttade rader\r\n"));
    // The group title shows the path of the list last written.
    QCOMPARE(page().errorListGroup()->title(), list);

    page().read();
    page().correct();
    page().saveErrorList();  // overwritten without a question, in windows-1252
    const QByteArray bytes = ReadFile(list);
    // The list holds the corrected row text in single bytes and the "Rad: " entries, with CRLF.
    QVERIFY2(bytes.contains("\r\n\xc5sa /\xd6"
                            "berg/\r\nRad: "),
             bytes.constData());
    QVERIFY(bytes.contains("Rad: "));
    QCOMPARE(dialogs->messages().size(), 0);

    // A read-only list is not overwritten: the reason, and "Spara som…" to a text file elsewhere.
    QVERIFY(QFile::setPermissions(list, QFile::ReadOwner));
    const QString elsewhere = dir->path() + "/annan_fellista.txt";
    dialogs->QueueSaveFile(elsewhere);
    page().saveErrorList();
    QCOMPARE(MessageTexts(),
             QStringList{"Kan inte skriva " + list +
                         ": filen är skrivskyddad\rVälj \"Spara som…\" för att spara filen i en annan mapp."});
    // The save-as dialog offers text files.
    QCOMPARE(dialogs->asked().last().request.filter, QStringLiteral("Textfiler (*.txt);;Alla filer (*)"));
    // The same bytes are written elsewhere, and the title follows the new path.
    QCOMPARE(ReadFile(elsewhere), bytes);
    QCOMPARE(page().errorListGroup()->title(), elsewhere);
    QFile::setPermissions(list, QFile::ReadOwner | QFile::WriteOwner);
    dialogs->clear();

    // A source box that names no file writes nothing and says so.
    page().sourceFile()->setText(dir->path() + "/");
    page().saveErrorList();
    QCOMPARE(dialogs->messages().size(), 1);
    // The title is unchanged, since nothing was written.
    QCOMPARE(page().errorListGroup()->title(), elsewhere);
}

void MainFormTest::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("OK closes without saving") << int(MsgAnswer::Ok);
    QTest::newRow("Cancel stays and saves") << int(MsgAnswer::Cancel);
}

void MainFormTest::closeQuestion()
{
    QFETCH(int, answer);
    const QString file = Sample();
    Start();
    // The window is shown so that its visibility after a refused close can be checked.
    w->show();
    // A typed path rather than open, so FileName is not stored until a close succeeds.
    ReadManually(file);
    page().correct();
    dialogs->QueueAnswer(MsgAnswer(answer));
    // The correction is unsaved, so close asks first.
    const bool closed = w->close();

    const auto m = dialogs->messages();
    QCOMPARE(m.size(), 1);
    QCOMPARE(m[0].text, QStringLiteral("Rättningen är inte sparad.\rVill du avsluta "));
    QCOMPARE(m[0].title, QStringLiteral("Avsluta"));
    QCOMPARE(m[0].buttons, MsgButtons::OkCancel);
    const QString target = dir->path() + "/Släkt2023Corr_UTF-8.ged";
    // OK closes without saving and stores the name and Size 2, the maximised state of a first
    // start.
    if (MsgAnswer(answer) == MsgAnswer::Ok) {
        QVERIFY(closed);
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QString::fromStdString(Ini().ReadString("Settings", "FileName")), file);
        QCOMPARE(Ini().ReadInteger("Settings", "Size", -1), 2);
    } else {
        // Cancel keeps the window open and saves the correction to the default target.
        QVERIFY(!closed);
        QVERIFY(w->isVisible());
        QVERIFY(QFile::exists(target));
        QCOMPARE(page().savedFile()->text(), target);
        QVERIFY(Ini().ReadString("Settings", "FileName").empty());  // not closed: nothing stored
    }
}

void MainFormTest::closeAfterSaveAsksNothing()
{
    const QString file = Sample();
    Start();
    dialogs->QueueFile(file);
    page().open();
    // After a full automatic chain the correction is saved, so close asks nothing.
    QVERIFY(w->close());
    QCOMPARE(dialogs->messages().size(), 0);
    // Cancelling the open dialog empties the box, and that is stored at close.
    Start();
    // An empty name stands for a cancelled open dialog.
    dialogs->QueueFile(QString());
    page().open();
    QVERIFY(page().sourceFile()->text().isEmpty());
    QVERIFY(w->close());
    // The default "x" shows that the key exists and is empty.
    QCOMPARE(Ini().ReadString("Settings", "FileName", "x"), std::string());
    Start();
    // An empty stored name falls back to the program's folder.
    QCOMPARE(page().sourceFile()->text(), QCoreApplication::applicationDirPath() + "/");
}

void MainFormTest::readErrorStopsTheChain()
{
    Start();
    // A path that does not exist.
    const QString missing = dir->path() + "/finns inte.ged";
    dialogs->QueueFile(missing);
    page().open();
    QCOMPARE(dialogs->messages().size(), 1);
    QVERIFY2(dialogs->messages()[0].text.contains(missing), qPrintable(dialogs->messages()[0].text));
    // The error comes under the program's title, not the read title.
    QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Kvistra"));
    QVERIFY(Green(page().lamp(Step::Read)));  // lit before the read failed
    QVERIFY(Off(page().lamp(Step::Correct)));
    QVERIFY(page().source()->IsEmpty());
    // The row count stays empty here, unlike the "0" in settingsValueMinusFive.
    QVERIFY(page().rowsInFile()->text().isEmpty());
}

void MainFormTest::hintShowsLongPart()
{
    Start();
    // Only the part after the bar is shown.
    w->DisplayHint(QStringLiteral("Kort|Den långa delen"));
    QCOMPARE(page().status()->text(), QStringLiteral("Den långa delen"));
    // An empty hint leaves the last text in place.
    w->DisplayHint(QString());
    QCOMPARE(page().status()->text(), QStringLiteral("Den långa delen"));
    // The open button's status tip shows as given.
    w->DisplayHint(page().openButton()->statusTip());
    QCOMPARE(page().status()->text(), QStringLiteral("Välj gedcomfil att testa."));
    // The status bar uses a 14-point font.
    QCOMPARE(w->statusBar()->font().pointSize(), 14);
}

// Builds the QApplication and runs every private slot as a test; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(MainFormTest)
#include "tst_mainform.moc"
