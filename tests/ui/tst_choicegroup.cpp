// The choice group: its change signal fires exactly when the selection
// changes, from a click or from code, and code values are clamped.
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "ChoiceGroup.h"

using kvistra::TChoiceGroup;

class ChoiceGroupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codeChangesEmitOnlyOnChange_data();
    void codeChangesEmitOnlyOnChange();
    void clicksEmitLikeCode();
};

void ChoiceGroupTest::codeChangesEmitOnlyOnChange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("emitted");
    QTest::newRow("none to 2") << -1 << 2 << 2 << 1;
    QTest::newRow("same value") << 2 << 2 << 2 << 0;
    QTest::newRow("-5 clamps to none") << 3 << -5 << -1 << 1;
    QTest::newRow("-5 while none") << -1 << -5 << -1 << 0;
    QTest::newRow("99 clamps to last") << 0 << 99 << 6 << 1;
    QTest::newRow("99 while last") << 6 << 99 << 6 << 0;
}

void ChoiceGroupTest::codeChangesEmitOnlyOnChange()
{
    QFETCH(int, start);
    QFETCH(int, set);
    QFETCH(int, expected);
    QFETCH(int, emitted);
    TChoiceGroup g(QStringLiteral("Läs fil som "), {"a", "b", "c", "d", "e", "f", "g"}, 7);
    g.SetItemIndex(start);
    QSignalSpy spy(&g, &TChoiceGroup::Click);
    g.SetItemIndex(set);
    QCOMPARE(g.ItemIndex(), expected);
    QCOMPARE(spy.count(), emitted);
    for (int i = 0; i < g.Count(); ++i)
        QCOMPARE(g.Button(i)->isChecked(), i == expected);
}

void ChoiceGroupTest::clicksEmitLikeCode()
{
    TChoiceGroup g(QStringLiteral("Testa som version"), {"5.5", "5.5.1"}, 2);
    g.show();
    QSignalSpy spy(&g, &TChoiceGroup::Click);
    QTest::mouseClick(g.Button(1), Qt::LeftButton);
    QCOMPARE(g.ItemIndex(), 1);
    QCOMPARE(spy.count(), 1);
    // Clicking the selected entry keeps it and emits nothing.
    QTest::mouseClick(g.Button(1), Qt::LeftButton);
    QCOMPARE(g.ItemIndex(), 1);
    QVERIFY(g.Button(1)->isChecked());
    QCOMPARE(spy.count(), 1);
    QTest::mouseClick(g.Button(0), Qt::LeftButton);
    QCOMPARE(g.ItemIndex(), 0);
    QVERIFY(!g.Button(1)->isChecked());
    QCOMPARE(spy.count(), 2);
}

QTEST_MAIN(ChoiceGroupTest)
#include "tst_choicegroup.moc"
