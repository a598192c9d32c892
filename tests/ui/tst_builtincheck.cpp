// Scenarios on the real window for the built-in check: with no external
// validator chosen, "Validera rättad fil" checks the saved corrected file as
// it lies on disk and the source pane, and shows the counts and the problems
// in a window that does not block; a problem leads to its row.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>

#include "ActionButton.h"
#include "CheckResultPanel.h"
#include <QDialog>
#include <QTabWidget>
#include "ChoiceGroup.h"
#include "FormFixture.h"

using namespace kvistra;
using namespace kvistra::test;

namespace {

// The sample with a family link to a family that does not exist: the
// corrector leaves it, so the corrected file keeps one error.
QByteArray DanglingGedcom()
{
    QByteArray g = SampleGedcom();
    g.replace("1 SEX F\r\n", "1 SEX F\r\n1 FAMS @F9@\r\n");
    return g;
}

QStringList Items(const QListView* list)
{
    QStringList out;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        out << list->model()->index(i, 0).data().toString();
    return out;
}

}  // namespace

class BuiltInCheckTest : public QObject, private TFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void chainFillsTheCheckPage();
    void problemLeadsToItsRow();
    void readsTheFileAsSaved();
    void checkWithoutSavedFile();
    void externalValidatorFromCheckWindow();
};

void BuiltInCheckTest::chainFillsTheCheckPage()
{
    OpenChained(Sample());
    QCOMPARE(MessageTexts(), QStringList());
    QCOMPARE(launcher->Requests().size(), 0);
    TCheckResultPanel* d = w->CheckPanel();
    // The chain fills the page beside the error list and names the count on
    // its tab, but leaves the error list in front: nothing covers the panes.
    QCOMPARE(page().resultTabs()->currentWidget(), page().errorListGroup());
    QCOMPARE(page().resultTabs()->tabText(page().resultTabs()->indexOf(d)), QStringLiteral("Kontroll: 1 fel"));
    QVERIFY(w->findChildren<QDialog*>().isEmpty());
    QCOMPARE(d->laFile->text(), "Kontrollerad fil: " + page().savedFile()->text());
    // The exporter's file has errors (no submitter link, a Swedish date); the corrected one only the
    // header's source mark, which the correction makes longer than the standard's 20 characters.
    QVERIFY2(d->laBefore->text().startsWith("Före rättning (källfil): ") && !d->laBefore->text().contains(": 0 fel"),
             qPrintable(d->laBefore->text()));
    QVERIFY2(d->laAfter->text().startsWith("Efter rättning (rättad fil): 1 fel"), qPrintable(d->laAfter->text()));
    const QStringList items = Items(d->lbProblems);
    QVERIFY2(d->laComparison->text().contains(" -> 1 fel"), qPrintable(d->laComparison->text()));
    const QStringList errors = items.filter(": fel: ");
    QVERIFY2(errors.size() == 1 && errors[0].contains("SOUR-värdet"), qPrintable(items.join('\n')));
}

void BuiltInCheckTest::problemLeadsToItsRow()
{
    OpenChained(Sample("Länk.ged", DanglingGedcom()));
    TCheckResultPanel* d = w->CheckPanel();
    QVERIFY2(d->laAfter->text().contains(": 2 fel"), qPrintable(d->laAfter->text()));  // and the source mark
    const int at = Items(d->lbProblems).indexOf(QRegularExpression("^Rad \\d+: fel: .*@F9@.*"));
    QVERIFY2(at >= 0, qPrintable(Items(d->lbProblems).join('\n')));
    const QModelIndex item = d->lbProblems->model()->index(at, 0);
    const int row = TCheckResultPanel::RowOf(item);
    QCOMPARE(page().corrected()->Row(row - 1), QStringLiteral("1 FAMS @F9@"));

    // A double-click on the problem selects its row in the corrected pane.
    w->show();
    page().resultTabs()->setCurrentWidget(d);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QPoint p = d->lbProblems->visualRect(item).center();
    QTest::mouseClick(d->lbProblems->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(d->lbProblems->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(page().corrected()->CaretRow(), row - 1);
    QCOMPARE(page().corrected()->selectedText(), QStringLiteral("1 FAMS @F9@"));

    // Enter on another problem does the same.
    page().corrected()->setCursorPosition(0, 0);
    d->lbProblems->setCurrentIndex(item);
    QTest::keyClick(d->lbProblems, Qt::Key_Return);
    QCOMPARE(page().corrected()->CaretRow(), row - 1);
}

void BuiltInCheckTest::readsTheFileAsSaved()
{
    const QString file = Sample();
    Start();
    OpenReadAndCorrect(file);
    page().saveEncoding()->SetItemIndex(4);  // UNICODE: UTF-16 with its mark
    page().correct();
    page().save();
    QVERIFY(page().savedFile()->text().endsWith("Corr_UNICODE.ged"));
    page().source()->ClearPane();
    page().validate();

    TCheckResultPanel* d = w->CheckPanel();
    QCOMPARE(MessageTexts(), QStringList());
    QCOMPARE(d->laBefore->text(), QStringLiteral("Före rättning (källfil): källfilen är inte inläst"));
    // Read as ASCII the UTF-16 bytes would be nothing but errors; read as saved only the
    // source mark's length is one.
    QVERIFY2(d->laAfter->text().startsWith("Efter rättning (rättad fil): 1 fel"), qPrintable(d->laAfter->text()));
    QVERIFY2(d->laComparison->text().startsWith("1 fel"), qPrintable(d->laComparison->text()));
    QVERIFY(!Items(d->lbProblems).join('\n').contains("CHAR"));

    // The user's own command brings the page forward.
    QCOMPARE(page().resultTabs()->currentWidget(), d);
}

void BuiltInCheckTest::checkWithoutSavedFile()
{
    Start();
    page().validateButton()->click();
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Rättad fil saknas.\rKör rättning och spara filen")});
    QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Saknar rättad fil"));
    QCOMPARE(w->CheckPanel()->Caption(), QStringLiteral("Kontroll"));

    // A saved file that is gone since.
    OpenChained(Sample());
    QCOMPARE(w->CheckPanel()->Caption(), QStringLiteral("Kontroll: 1 fel"));
    QVERIFY(QFile::remove(page().savedFile()->text()));
    dialogs->clear();
    page().validate();
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Rättad fil saknas.\rKör rättning och spara filen")});
}

void BuiltInCheckTest::externalValidatorFromCheckWindow()
{
    const QString validator = Path("bin/gedval");
    WriteFile(validator, "#!/bin/sh\n");
    OpenChained(Sample());
    TCheckResultPanel* d = w->CheckPanel();
    // Asking for an external program offers the download first, then the choice.
    dialogs->QueueAnswer(MsgAnswer::No);
    dialogs->QueueFile(validator);
    d->btExternal->click();
    QCOMPARE(dialogs->unexpectedCount(), 0);
    QCOMPARE(dialogs->messages().value(0).title, QStringLiteral("Valideringsfil saknas."));
    QCOMPARE(page().validatorProgram()->text(), validator);
    QCOMPARE(QString::fromStdString(Ini().ReadString("Settings", "FileNameValidate")), validator);

    // From now on validating starts that program on the saved file.
    page().validate();
    QCOMPARE(launcher->Requests().size(), 1);
    QCOMPARE(launcher->Requests()[0].target, validator);
    QCOMPARE(launcher->Requests()[0].arguments, QStringList{page().savedFile()->text()});
}

QTEST_MAIN(BuiltInCheckTest)
#include "tst_builtincheck.moc"
