// Scenarios on the real window for the check box "Strikt GEDCOM (förlustfri
// rättning)": it sits beside the version choice, starts from the settings
// file (off when the key is missing), is stored there at once, changes what
// the correct command makes, and a change empties the corrected pane as a
// version change does.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "ActionButton.h"
#include "ChoiceGroup.h"
#include "FormFixture.h"
#include "Pane.h"
#include "TextFile.h"

using namespace kvistra;
using namespace kvistra::test;

class StrictGedcomTest : public QObject, private TFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void offByDefaultAndStored();
    void readFromTheSettings();
    void changesTheCorrectionAndEmptiesThePane();
    void saves55AsAnselWhenAsciiWouldLose_data();
    void saves55AsAnselWhenAsciiWouldLose();
    void aSaveEncodingOfTheUsersOwnStays();
    void gedcom7ImpliesStrictAndUtf8();
    void gedcom7SavesUnderItsOwnName();
    void gedcom7FileTurnsGedcom7On();
};

namespace {
// A 5.5 file in UTF-8; name: the person's name, submitter: the header's link
// and its record.
QByteArray File55(const QByteArray& name, bool submitter)
{
    return "0 HEAD\r\n1 SOUR KVISTRA\r\n1 GEDC\r\n2 VERS 5.5\r\n2 FORM LINEAGE-LINKED\r\n1 CHAR UTF-8\r\n" +
           QByteArray(submitter ? "1 SUBM @U1@\r\n0 @U1@ SUBM\r\n1 NAME Test\r\n" : "") + "0 @I1@ INDI\r\n1 NAME " +
           name + "\r\n0 TRLR\r\n";
}
const QString kAnselNote = QStringLiteral("Sparad som ANSEL: ASCII kan inte hålla å, ä, ö och filens andra tecken, ");
}  // namespace

void StrictGedcomTest::offByDefaultAndStored()
{
    Start();
    QCheckBox* box = page().strict();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Strikt GEDCOM (förlustfri rättning)"));
    QCOMPARE(box->parentWidget(), page().version()->parentWidget());  // beside the version choice
    QVERIFY(!box->isChecked());
    box->click();
    QCOMPARE(Ini().ReadInteger("Settings", "StrictGedcom", -1), 1);
    box->click();
    QCOMPARE(Ini().ReadInteger("Settings", "StrictGedcom", -1), 0);
}

void StrictGedcomTest::readFromTheSettings()
{
    PresetIni("[Settings]\r\nStrictGedcom=1\r\n");
    Start();
    QVERIFY(page().strict()->isChecked());
}

void StrictGedcomTest::changesTheCorrectionAndEmptiesThePane()
{
    const QString file = Sample();
    Start();
    OpenReadAndCorrect(file);
    // The default correction cuts "omkring 1900" to its year.
    QVERIFY2(page().corrected()->PaneText().contains("2 DATE 1900"), qPrintable(page().corrected()->PaneText()));

    // Switching strict mode on empties the corrected pane like a version change.
    page().strict()->click();
    QVERIFY(page().corrected()->IsEmpty());
    page().correct();
    const QString strict = page().corrected()->PaneText();
    QVERIFY2(strict.contains("2 DATE ABT 1900") && strict.contains("1 SOUR HOLGER_8.0\n"), qPrintable(strict));
    QVERIFY2(page().errorList()->PaneText().contains("2 DATE omkring 1900-> 2 DATE ABT 1900, "),
             qPrintable(page().errorList()->PaneText()));

    // And off again.
    page().strict()->click();
    QVERIFY(page().corrected()->IsEmpty());
    page().correct();
    QVERIFY(page().corrected()->PaneText().contains("2 DATE 1900"));
}

// Strict mode saves a 5.5 file as ANSEL when ASCII, the version's choice,
// would lose characters, also those of a row the correction adds (the added
// submitter's name); the save group shows it, no question is asked, and the
// error list says so.
void StrictGedcomTest::saves55AsAnselWhenAsciiWouldLose_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("row");  // a row of the written file
    QTest::newRow("letters") << File55(
                                    "\xc3\x85sa /\xc3\x96"
                                    "berg/",
                                    true)
                             << QStringLiteral("TreeCorr_ANSEL.ged")
                             << QByteArray(
                                    "1 NAME \xEA"
                                    "Asa /\xE8"
                                    "Oberg/\r\n");
    QTest::newRow("added submitter") << File55("Karl /Berg/", false) << QStringLiteral("TreeCorr_ANSEL.ged")
                                     << QByteArray(
                                            "1 NAME Ok\xE8"
                                            "and inskickare\r\n");
    QTest::newRow("plain") << File55("Karl /Berg/", true) << QStringLiteral("TreeCorr_ASCII.ged")
                           << QByteArray("1 NAME Karl /Berg/\r\n");
}

void StrictGedcomTest::saves55AsAnselWhenAsciiWouldLose()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, written);
    QFETCH(QByteArray, row);
    PresetIni("[Settings]\r\nStrictGedcom=1\r\n");
    const QString file = Sample(QStringLiteral("Tree.ged"), source);
    Start();
    dialogs->QueueFile(file);
    page().open();  // read, correct, save, check
    QCOMPARE(dialogs->unexpectedCount(), 0);
    QCOMPARE(dialogs->messages().size(), 0);
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("TreeCorr_*")}, QDir::Files), QStringList{written});
    const QByteArray bytes = ReadFile(Path(written));
    QVERIFY2(bytes.contains(row), bytes.constData());
    const bool ansel = written.endsWith(QStringLiteral("ANSEL.ged"));
    QVERIFY(bytes.contains(ansel ? "1 CHAR ANSEL\r\n" : "1 CHAR ASCII\r\n"));
    QCOMPARE(page().saveEncoding()->ItemIndex(), ansel ? int(kEncAnsel) : int(kEncAscii));
    QCOMPARE(page().errorList()->PaneText().contains(kAnselNote), ansel);
    QCOMPARE(page().savedFile()->text(), Path(written));
}

// A save encoding the user picks after the version step stays, as
// --save-encoding does: ASCII asks before it writes "?", and the answer
// "Spara som ANSEL" saves as ANSEL. Without strict mode the version's ASCII
// comes back.
void StrictGedcomTest::aSaveEncodingOfTheUsersOwnStays()
{
    PresetIni("[Settings]\r\nStrictGedcom=1\r\n");
    const QString file = Sample(QStringLiteral("Tree.ged"), File55("\xc3\x85sa /\xc3\x96"
                                                                   "berg/",
                                                                   true));
    Start();
    OpenReadAndCorrect(file);
    QCOMPARE(page().saveEncoding()->ItemIndex(), int(kEncAnsel));
    const int withNote = page().rowsCorrected()->text().section('/', 0, 0).toInt();

    page().saveEncoding()->Button(kEncAscii)->click();  // the user's own choice
    QVERIFY(page().corrected()->IsEmpty());
    page().correct();
    QCOMPARE(page().saveEncoding()->ItemIndex(), int(kEncAscii));
    QVERIFY(page().corrected()->PaneText().contains(QStringLiteral("\n1 CHAR ASCII\n")));
    QVERIFY(!page().errorList()->PaneText().contains(kAnselNote));
    // The note counts one, and its entry of the error list one, as every entry does.
    QCOMPARE(page().rowsCorrected()->text().section('/', 0, 0).toInt(), withNote - 2);

    dialogs->QueueAnswer(MsgAnswer::Other);
    page().save();
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(dialogs->messages()[0].other, QStringLiteral("Spara som ANSEL"));
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("TreeCorr_*")}, QDir::Files),
             QStringList{QStringLiteral("TreeCorr_ANSEL.ged")});
    QVERIFY(ReadFile(Path(QStringLiteral("TreeCorr_ANSEL.ged"))).contains("1 CHAR ANSEL\r\n"));

    // The version step's choice again: strict mode's ANSEL, and ASCII without it.
    page().version()->SetItemIndex(1);
    page().version()->SetItemIndex(0);
    page().correct();
    QCOMPARE(page().saveEncoding()->ItemIndex(), int(kEncAnsel));
    QVERIFY(page().errorList()->PaneText().contains(kAnselNote));
    page().strict()->click();
    page().correct();
    QCOMPARE(page().saveEncoding()->ItemIndex(), int(kEncAscii));
    QVERIFY(page().corrected()->PaneText().contains(QStringLiteral("\n1 CHAR ASCII\n")));
    QCOMPARE(dialogs->unexpectedCount(), 0);
}

// "Spara som GEDCOM 7.0" beside strict mode: stored at once; while on,
// strict mode is on and cannot be switched off, and UTF-8 is the only save
// encoding; off again, both are as the settings hold them.
void StrictGedcomTest::gedcom7ImpliesStrictAndUtf8()
{
    PresetIni("[Settings]\r\nrgSaveFileType_2=5\r\n");
    Start();
    QCheckBox* box = page().gedcom7();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Spara som GEDCOM 7.0"));
    QCOMPARE(box->parentWidget(), page().strict()->parentWidget());
    QVERIFY(!box->isChecked());
    const auto enabledEncodings = [this] {
        QList<int> on;
        for (int i = 0; i < page().saveEncoding()->Count(); ++i)
            if (page().saveEncoding()->Button(i)->isEnabled())
                on << i;
        return on;
    };
    QCOMPARE(page().saveEncoding()->ItemIndex(), 5);

    box->click();
    QCOMPARE(Ini().ReadInteger("Settings", "Gedcom7", -1), 1);
    QVERIFY(page().strict()->isChecked());
    QVERIFY(!page().strict()->isEnabled());
    QCOMPARE(enabledEncodings(), QList<int>{int(kEncUtf8)});
    QCOMPARE(page().saveEncoding()->ItemIndex(), int(kEncUtf8));
    QCOMPARE(Ini().ReadInteger("Settings", "StrictGedcom", -1), -1);  // the user's own choice is not touched

    box->click();
    QCOMPARE(Ini().ReadInteger("Settings", "Gedcom7", -1), 0);
    QVERIFY(!page().strict()->isChecked());
    QVERIFY(page().strict()->isEnabled());
    QCOMPARE(enabledEncodings().size(), page().saveEncoding()->Count());
    QCOMPARE(page().saveEncoding()->ItemIndex(), 5);
}

// The chain with 7.0 on writes one file, "<name>Corr_GEDCOM7.ged", in
// UTF-8, with the 7.0 header, asking nothing.
void StrictGedcomTest::gedcom7SavesUnderItsOwnName()
{
    PresetIni("[Settings]\r\nGedcom7=1\r\n");
    const QString file = Sample(QStringLiteral("Tree.ged"), File55("\xc3\x85sa /\xc3\x96"
                                                                   "berg/",
                                                                   true));
    Start();
    QVERIFY(page().strict()->isChecked());
    dialogs->QueueFile(file);
    page().open();  // read, correct, save, check
    QCOMPARE(dialogs->unexpectedCount(), 0);
    QCOMPARE(dialogs->messages().size(), 0);
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("TreeCorr_*")}, QDir::Files),
             QStringList{QStringLiteral("TreeCorr_GEDCOM7.ged")});
    const QByteArray bytes = ReadFile(Path(QStringLiteral("TreeCorr_GEDCOM7.ged")));
    QVERIFY2(bytes.startsWith("\xef\xbb\xbf"
                              "0 HEAD\r\n"),
             bytes.constData());
    QVERIFY2(bytes.contains("\r\n1 GEDC\r\n2 VERS 7.0\r\n"), bytes.constData());
    QVERIFY2(!bytes.contains("1 CHAR"), bytes.constData());
    QVERIFY2(bytes.contains("1 NAME \xc3\x85sa /\xc3\x96"
                            "berg/\r\n"),
             bytes.constData());
    QCOMPARE(page().savedFile()->text(), Path(QStringLiteral("TreeCorr_GEDCOM7.ged")));
}

// A 7.0 file (one the chain wrote as 7.0) opened with 7.0 off: its header
// turns 7.0 on for it (not stored: the user's choice stays in the settings),
// and the chain saves the same bytes under "<name>Corr_GEDCOM7.ged", the note
// first in the error list; the next file whose header names 5.5 turns 7.0 off
// again.
void StrictGedcomTest::gedcom7FileTurnsGedcom7On()
{
    PresetIni("[Settings]\r\nGedcom7=1\r\n");
    const QString file = Sample(QStringLiteral("Tree.ged"), File55("\xc3\x85sa /\xc3\x96"
                                                                   "berg/",
                                                                   true));
    Start();
    dialogs->QueueFile(file);
    page().open();
    const QByteArray seven = ReadFile(Path(QStringLiteral("TreeCorr_GEDCOM7.ged")));
    QVERIFY2(seven.contains("\r\n2 VERS 7.0\r\n"), seven.constData());
    page().gedcom7()->click();
    QCOMPARE(Ini().ReadInteger("Settings", "Gedcom7", -1), 0);

    dialogs->QueueFile(Sample(QStringLiteral("Sju.ged"), seven));
    page().open();
    QCOMPARE(dialogs->unexpectedCount(), 0);
    QCOMPARE(dialogs->messages().size(), 0);
    QVERIFY(page().gedcom7()->isChecked());
    QVERIFY(page().strict()->isChecked());
    QCOMPARE(Ini().ReadInteger("Settings", "Gedcom7", -1), 0);
    QCOMPARE(ReadFile(Path(QStringLiteral("SjuCorr_GEDCOM7.ged"))), seven);
    const QString errors = page().errorList()->PaneText();
    QVERIFY2(errors.contains(QStringLiteral("Felkod: Filhuvudet anger GEDCOM 7.0: filen rättad strikt och sparad som "
                                            "GEDCOM 7.0, ")),
             qPrintable(errors));
    // Neither version shown; a version chosen for the 7.0 file is refused
    // with a message, the file's version row untouched.
    QCOMPARE(page().version()->ItemIndex(), -1);
    page().version()->Button(1)->click();
    QCOMPARE(dialogs->messages().size(), 1);
    QVERIFY(
        dialogs->messages().front().text.contains(QStringLiteral("kan inte skrivas om till version 5.5 eller 5.5.1")));
    QCOMPARE(page().version()->ItemIndex(), -1);
    QVERIFY(page().source()->PaneText().contains(QStringLiteral("2 VERS 7.0")));

    dialogs->QueueFile(file);
    page().open();
    QVERIFY(!page().gedcom7()->isChecked());
    QVERIFY(!page().strict()->isChecked());
    const QString corrected = page().corrected()->PaneText();
    QVERIFY2(corrected.contains(QStringLiteral("2 VERS 5.5")) && !corrected.contains(QStringLiteral("2 VERS 7.0")),
             qPrintable(corrected));
}

QTEST_MAIN(StrictGedcomTest)
#include "tst_strictgedcom.moc"
