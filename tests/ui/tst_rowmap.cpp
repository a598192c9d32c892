// The row map of a correction: the rows Align finds changed as it goes are
// the rows a comparison of each corrected row with its origin finds, for
// rows kept, changed, removed, added behind another and added before any.
#include <QTest>

#include "RowMap.h"

using namespace kvistra;

namespace {

MemoryLineList Rows(std::initializer_list<std::u16string_view> rows)
{
    return MemoryLineList(rows);
}

}  // namespace

class RowMapTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changedRowsAsAComparisonFindsThem_data();
    void changedRowsAsAComparisonFindsThem();
};

void RowMapTest::changedRowsAsAComparisonFindsThem_data()
{
    QTest::addColumn<int>("which");
    const char* names[] = {"kept",        "changed",        "removed",        "added behind",
                           "added first", "held row moved", "same text twice"};
    for (int i = 0; i < 7; ++i)
        QTest::newRow(names[i]) << i;
}

void RowMapTest::changedRowsAsAComparisonFindsThem()
{
    QFETCH(int, which);
    const MemoryLineList sources[] = {
        Rows({u"0 HEAD", u"1 CHAR UTF-8", u"0 TRLR"}),
        Rows({u"0 @I1@ INDI", u"1 BIRT", u"2 DATE ca 1850", u"0 TRLR"}),
        Rows({u"0 @I1@ INDI", u"1 _HDC 1", u"1 TITL", u"1 SEX M", u"0 TRLR"}),
        Rows({u"0 HEAD", u"1 GEDC", u"0 @I1@ INDI", u"0 TRLR"}),
        Rows({u"1 NOTE fri", u"0 HEAD", u"0 TRLR"}),
        Rows({u"0 @I1@ INDI", u"1 OBJE", u"2 FORM jpg", u"2 FILE a.jpg", u"1 SEX F", u"0 TRLR"}),
        Rows({u"0 @I1@ INDI", u"1 NOTE x", u"1 NOTE x", u"0 TRLR"}),
    };
    const MemoryLineList correcteds[] = {
        Rows({u"0 HEAD", u"1 CHAR UTF-8", u"0 TRLR"}),
        Rows({u"0 @I1@ INDI", u"1 BIRT", u"2 DATE 1850", u"0 TRLR"}),
        Rows({u"0 @I1@ INDI", u"1 SEX M", u"0 TRLR"}),
        Rows({u"0 HEAD", u"1 SUBM @S0@", u"1 GEDC", u"0 @I1@ INDI", u"0 @S0@ SUBM", u"1 NAME okänd", u"0 TRLR"}),
        Rows({u"0 HEAD", u"1 SUBM @S0@", u"1 NOTE fri", u"0 HEAD", u"0 TRLR"}),
        Rows({u"0 @I1@ INDI", u"1 OBJE", u"2 FILE a.jpg", u"2 FORM jpg", u"1 SEX F", u"0 TRLR"}),
        Rows({u"0 @I1@ INDI", u"1 NOTE x", u"1 NOTE x", u"1 NOTE x", u"0 TRLR"}),
    };
    const LineSource& source = sources[which];
    const LineSource& corrected = correcteds[which];
    TRowMap aligned;
    aligned.Align(source, corrected);
    // The same origins set from outside: the rows are compared afterwards.
    std::vector<int> origin;
    for (int j = 0; j < aligned.CorrectedRows(); ++j)
        origin.push_back(aligned.SourceOf(j));
    TRowMap set;
    set.Set(origin, source.Count());
    const TChangeMarks found = aligned.Marks(source, corrected);
    const TChangeMarks compared = set.Marks(source, corrected);
    QCOMPARE(found.corrected, compared.corrected);
    QCOMPARE(found.sourceChanged, compared.sourceChanged);
    QCOMPARE(found.sourceRemoved, compared.sourceRemoved);
    if (which == 0)
        QVERIFY(found.corrected.empty());
    else
        QVERIFY(!found.corrected.empty() || !found.sourceRemoved.empty());
}

QTEST_APPLESS_MAIN(RowMapTest)
#include "tst_rowmap.moc"
