// Scenarios on the real window for the check box "Strikt GEDCOM (förlustfri
// rättning)": it sits beside the version choice, starts from the settings
// file (off when the key is missing), is stored there at once, changes what
// the correct command makes, and a change empties the corrected pane as a
// version change does.
#include <QCheckBox>
#include <QLineEdit>

#include "ActionButton.h"
#include "ChoiceGroup.h"
#include "FormFixture.h"
#include "Pane.h"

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
};

void StrictGedcomTest::offByDefaultAndStored()
{
    Start();
    QCheckBox* box = w->cbStrictGedcom;
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Strikt GEDCOM (förlustfri rättning)"));
    QCOMPARE(box->parentWidget(), w->rgVersion->parentWidget());  // beside the version choice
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
    QVERIFY(w->cbStrictGedcom->isChecked());
}

void StrictGedcomTest::changesTheCorrectionAndEmptiesThePane()
{
    const QString file = Sample();
    Start();
    w->cbManuelStep->setChecked(true);
    dialogs->QueueFile(file);
    w->acOpen->trigger();
    w->acReadGedcomFile->trigger();
    w->acCorrectFile->trigger();
    // The default correction cuts "omkring 1900" to its year.
    QVERIFY2(w->CorrectedFile->PaneText().contains("2 DATE 1900"), qPrintable(w->CorrectedFile->PaneText()));

    // Switching strict mode on empties the corrected pane like a version change.
    w->cbStrictGedcom->click();
    QVERIFY(w->CorrectedFile->IsEmpty());
    w->acCorrectFile->trigger();
    const QString strict = w->CorrectedFile->PaneText();
    QVERIFY2(strict.contains("2 DATE ABT 1900") && strict.contains("1 SOUR HOLGER_8.0\n"), qPrintable(strict));
    QVERIFY2(w->CorrectedLines->PaneText().contains("2 DATE omkring 1900-> 2 DATE ABT 1900, "),
             qPrintable(w->CorrectedLines->PaneText()));

    // And off again.
    w->cbStrictGedcom->click();
    QVERIFY(w->CorrectedFile->IsEmpty());
    w->acCorrectFile->trigger();
    QVERIFY(w->CorrectedFile->PaneText().contains("2 DATE 1900"));
}

QTEST_MAIN(StrictGedcomTest)
#include "tst_strictgedcom.moc"
