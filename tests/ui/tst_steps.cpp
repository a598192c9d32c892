// The steps' work on the worker: the window takes events while a step runs
// (it repaints, moves, its commands wait and "Avbryt" is there), "Avbryt" or
// Esc stops the step at its next progress point with its lamp red and
// nothing half-done, and closing the window during a step asks whether to
// stop it.
//
// A step is held still without any timing: the read of a named pipe waits
// for the pipe's writer, which the test lets in only after it has looked at
// the window; a stop asked as a step starts is seen at the step's first
// progress point.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ActionButton.h"
#include "CheckResultPanel.h"
#include "ChoiceGroup.h"
#include "FormFixture.h"
#include "Led.h"
#include "Pane.h"
#include "StepRunner.h"
#include "TextFile.h"

using namespace kvistra;
using namespace kvistra::test;

namespace {
const QColor kGreen(0, 128, 0), kRed(200, 0, 0);

bool Lit(const TLed* lamp, const QColor& color)
{
    return lamp->IsOn() && lamp->Color() == color;
}
}  // namespace

class StepsTest : public QObject {
    Q_OBJECT
private:
    TFormFixture f;
    QString pipe;

    void StartShown()
    {
        f.Start();
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        f.page().readEncoding()->SetItemIndex(kEncUtf8);
    }
    // "Läs in" on the pipe: the read waits for the pipe's writer. during
    // runs inside the step, before the writer comes with the sample's bytes.
    void ReadFromPipe(const std::function<void()>& during)
    {
        f.page().sourceFile()->clear();
        f.dialogs->QueueFile(pipe);
        bool returned = false;
        QTimer::singleShot(0, f.w.get(), [&] {
            QVERIFY2(!returned, "the step's events are taken while it runs");
            during();
            const int fd = ::open(pipe.toLocal8Bit().constData(), O_WRONLY);
            QVERIFY(fd >= 0);
            const QByteArray bytes = SampleGedcom();
            QCOMPARE(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
            ::close(fd);
        });
        f.page().read();
        returned = true;
    }
    // Stops the step whose work is the n-th to start (1: the read, 2: the
    // correction, 3 and 4: the save's encoding and writing, 5: the check).
    void StopWorkNumber(int n)
    {
        auto* runner = f.w->findChild<TStepRunner*>();
        QVERIFY(runner);
        auto started = std::make_shared<int>(0);
        connect(runner, &TStepRunner::BusyChanged, f.w.get(), [this, started, n](bool busy) {
            if (busy && ++*started == n)
                f.page().stopButton()->click();
        });
    }
    void VerifyCommandsBack()
    {
        QVERIFY(!f.page().stopButton()->isEnabled());
        QVERIFY(f.page().command(Command::Open)->isEnabled());
        QVERIFY(f.page().readButton()->isEnabled());
        QVERIFY(f.page().readEncoding()->isEnabled());
        // Each pane is as it was: the corrected one can be typed into, the
        // source one not.
        QVERIFY(!f.page().corrected()->isReadOnly());
        QVERIFY(f.page().source()->isReadOnly());
    }

private Q_SLOTS:
    void init()
    {
        f.SetUp();
        pipe = f.Path(QStringLiteral("Släkt.ged"));
        QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    }
    void cleanup()
    {
        f.TearDown();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void windowTakesEventsDuringAStep();
    void escStopsTheRead();
    void escInAPaneStopsTheStep_data();
    void escInAPaneStopsTheStep();
    void stopEndsTheStepWithoutResult_data();
    void stopEndsTheStepWithoutResult();
    void closingDuringAStepAsks_data();
    void closingDuringAStepAsks();
};

void StepsTest::windowTakesEventsDuringAStep()
{
    StartShown();
    bool inside = false;
    ReadFromPipe([&] {
        inside = true;
        // The commands and choices wait; "Avbryt" and closing do not.
        QVERIFY(f.page().stopButton()->isEnabled());
        QCOMPARE(f.page().status()->text(), QStringLiteral("Inläsningen pågår. \"Avbryt\" eller Esc stoppar den."));
        for (QAction* a : {f.page().command(Command::Open), f.page().command(Command::Read),
                           f.page().command(Command::Correct), f.page().command(Command::Save),
                           f.page().command(Command::Validate), f.page().command(Command::SaveErrorList)})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!f.page().readButton()->isEnabled());
        QVERIFY(!f.page().readEncoding()->isEnabled());
        QVERIFY(!f.page().strict()->isEnabled());
        QVERIFY(f.page().command(Command::Close)->isEnabled());
        QVERIFY(f.page().corrected()->isReadOnly());
        // The window still repaints and can be moved.
        const QPoint to = f.w->pos() + QPoint(40, 30);
        f.w->move(to);
        QCoreApplication::processEvents();
        QCOMPARE(f.w->pos(), to);
        QVERIFY(!f.w->grab().isNull());
    });
    QVERIFY(inside);
    // The step ran to its end, and the chain went on from it.
    QCOMPARE(f.page().source()->RowCount(), 17);
    QVERIFY(f.page().corrected()->RowCount() > 0);
    for (TLed* l : {f.page().lamp(Step::Correct), f.page().lamp(Step::Save)})
        QVERIFY(Lit(l, kGreen));
    QVERIFY(QFileInfo::exists(f.Path(QStringLiteral("SläktCorr_UTF-8.ged"))));
    VerifyCommandsBack();
    QCOMPARE(f.MessageTexts(), QStringList());
}

void StepsTest::escStopsTheRead()
{
    StartShown();
    f.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    ReadFromPipe([&] { QTest::keyClick(f.w.get(), Qt::Key_Escape); });
    QVERIFY(Lit(f.page().lamp(Step::Read), kRed));
    QVERIFY(f.page().source()->IsEmpty());
    QVERIFY(f.page().corrected()->IsEmpty());
    QCOMPARE(f.page().status()->text(), QStringLiteral("Inläsningen avbröts."));
    QVERIFY(!QFileInfo::exists(f.Path(QStringLiteral("SläktCorr_UTF-8.ged"))));
    QVERIFY(!Lit(f.page().lamp(Step::Correct), kGreen));
    VerifyCommandsBack();
    QCOMPARE(f.MessageTexts(), QStringList());
}

void StepsTest::escInAPaneStopsTheStep_data()
{
    QTest::addColumn<int>("pane");
    QTest::newRow("source") << 0;
    QTest::newRow("corrected") << 1;
    QTest::newRow("error list") << 2;
    QTest::newRow("media") << 3;
}

// The panes are editors that have a use of their own for Esc: with the focus
// in one during a step, Esc still stops the step as "Avbryt" does.
void StepsTest::escInAPaneStopsTheStep()
{
    QFETCH(int, pane);
    StartShown();
    f.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    TPane* const panes[] = {f.page().source(), f.page().corrected(), f.page().errorList(), f.page().mediaList()};
    TPane* focused = panes[pane];
    ReadFromPipe([&] {
        focused->setFocus();
        QCOMPARE(QApplication::focusWidget(), focused);
        QTest::keyClick(focused, Qt::Key_Escape);
    });
    QVERIFY(Lit(f.page().lamp(Step::Read), kRed));
    QCOMPARE(f.page().status()->text(), QStringLiteral("Inläsningen avbröts."));
    QVERIFY(f.page().source()->IsEmpty());
    QVERIFY(f.page().corrected()->IsEmpty());
    QVERIFY(!QFileInfo::exists(f.Path(QStringLiteral("SläktCorr_UTF-8.ged"))));
    VerifyCommandsBack();
    QCOMPARE(f.MessageTexts(), QStringList());
}

void StepsTest::stopEndsTheStepWithoutResult_data()
{
    QTest::addColumn<int>("work");
    QTest::addColumn<Step>("lamp");
    QTest::addColumn<QString>("status");
    QTest::newRow("correct") << 2 << Step::Correct << "Rättningen avbröts.";
    QTest::newRow("save, encoding") << 3 << Step::Save << "Sparandet avbröts.";
    QTest::newRow("save, writing") << 4 << Step::Save << "Sparandet avbröts.";
    QTest::newRow("check") << 5 << Step::Validate << "Kontrollen avbröts.";
}

void StepsTest::stopEndsTheStepWithoutResult()
{
    QFETCH(int, work);
    QFETCH(Step, lamp);
    QFETCH(QString, status);
    const QString source = f.Sample(QStringLiteral("Släkt 2023.ged"));
    // A file saved before: a stopped save leaves it as it was.
    const QString saved = f.Path(QStringLiteral("Släkt2023Corr_UTF-8.ged"));
    TFormFixture::WriteFile(saved, "0 HEAD\r\n1 NOTE sparad tidigare\r\n0 TRLR\r\n");
    f.Start();
    StopWorkNumber(work);
    f.dialogs->QueueFile(source);
    f.page().open();

    QVERIFY(Lit(f.page().lamp(lamp), kRed));
    QCOMPARE(f.page().status()->text(), status);
    QCOMPARE(f.page().source()->RowCount(), 17);
    QVERIFY(Lit(f.page().lamp(Step::Read), kGreen));
    // Nothing of the stopped step shows as done, and nothing after it ran.
    if (work == 2) {
        QVERIFY(f.page().corrected()->IsEmpty());
        QVERIFY(f.page().rowsCorrected()->text().isEmpty());
        QVERIFY(f.w->RowMap().IsEmpty());
    } else {
        QVERIFY(Lit(f.page().lamp(Step::Correct), kGreen));
    }
    if (work < 5) {
        QCOMPARE(TFormFixture::ReadFile(saved), QByteArray("0 HEAD\r\n1 NOTE sparad tidigare\r\n0 TRLR\r\n"));
        QVERIFY(f.page().savedFile()->text().isEmpty());
        QVERIFY(!f.w->CorrectedFileSaved());
        QVERIFY(!f.page().lamp(Step::Validate)->IsOn() || !Lit(f.page().lamp(Step::Validate), kGreen));
        QCOMPARE(QDir(f.dir->path()).entryList(QDir::Files).size(), 2);  // no half-written file beside them
    } else {
        QVERIFY(f.w->CorrectedFileSaved());
        QVERIFY(TFormFixture::ReadFile(saved).contains("\xc3\x85sa"));
        QCOMPARE(f.w->CheckPanel()->Caption(), QStringLiteral("Kontroll"));
    }
    VerifyCommandsBack();
    QCOMPARE(f.MessageTexts(), QStringList());
}

void StepsTest::closingDuringAStepAsks_data()
{
    AddBoolRows("stop", "go on", "stop and close");
}

void StepsTest::closingDuringAStepAsks()
{
    QFETCH(bool, stop);
    StartShown();
    ReadFromPipe([&] {
        f.dialogs->QueueAnswer(stop ? MsgAnswer::Yes : MsgAnswer::No);
        f.w->close();
        QVERIFY(f.w->isVisible());  // not before the step has stopped
    });
    QCoreApplication::processEvents();
    QCOMPARE(f.MessageTexts(), QStringList{QStringLiteral("Ett steg pågår. Vill du avbryta det och avsluta?")});
    QCOMPARE(f.dialogs->messages().constFirst().buttons, MsgButtons::YesNo);
    QCOMPARE(f.w->isVisible(), !stop);
    QCOMPARE(QFileInfo::exists(f.Path(QStringLiteral("SläktCorr_UTF-8.ged"))), !stop);
    if (stop) {
        QVERIFY(Lit(f.page().lamp(Step::Read), kRed));
    } else {
        QVERIFY(Lit(f.page().lamp(Step::Save), kGreen));
        VerifyCommandsBack();
    }
}

QTEST_MAIN(StepsTest)
#include "tst_steps.moc"
