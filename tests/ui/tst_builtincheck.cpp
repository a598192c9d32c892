#include <QTest>
class BuiltInCheckTest : public QObject { Q_OBJECT };
QTEST_MAIN(BuiltInCheckTest)
#include "tst_builtincheck.moc"
