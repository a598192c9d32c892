// The About box on real widgets: opened the way the main window's "Om"
// command opens it, and built directly for program files with other version
// resources. Dialogs the box opens are answered by a scripted stand-in.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "About1Zorv.h"
#include "AboutDialogs.h"
#include "Aboutdlg32.h"
#include "PeImageBuilder.h"
#include "VersionResourceBuilder.h"

using namespace kvistra;

namespace {

class ScriptedDialogs : public TAboutDialogs {
public:
    QStringList errors;
    QStringList questions;
    int fileDialogs = 0;
    std::optional<QStringList> chosenFiles = QStringList{"/tmp/a.log", "/tmp/b.log"};

    void ShowError(QWidget*, const QString& message) override { errors << message; }
    bool AskOkCancel(QWidget*, const QString& title, const QString& text) override {
        questions << title + "|" + text;
        return true;
    }
    std::optional<QStringList> ChooseFiles(QWidget*) override {
        ++fileDialogs;
        return chosenFiles;
    }
};

template <typename T>
T* Part(QWidget* box, const char* name) {
    T* part = box->findChild<T*>(QLatin1String(name));
    if (!part) qFatal("no part %s", name);
    return part;
}

QString Text(QWidget* box, const char* name) { return Part<QLabel>(box, name)->text(); }
QString Memo(QWidget* box) { return Part<QPlainTextEdit>(box, "Memo2")->toPlainText(); }

TAboutBoxZorv* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TAboutBoxZorv*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Runs inspect on the box that Execute opens, then leaves it with close.
bool ExecuteWith(const std::function<void(TAboutBoxZorv*)>& inspect, const std::function<void(TAboutBoxZorv*)>& close,
                 TAboutBoxDlg* dialog = nullptr) {
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        TAboutBoxZorv* box = OpenBox();
        if (!box) {
            QTest::qFail("the About box did not open", __FILE__, __LINE__);
            return;
        }
        inspect(box);
        inspected = true;
        close(box);
    });
    const bool result = dialog ? dialog->Execute(QString()) : TAboutBoxDlg::Execute(nullptr, QString());
    if (!inspected) QTest::qFail("the box was not inspected", __FILE__, __LINE__);
    return result;
}

}  // namespace

class TestAboutBox : public QObject {
    Q_OBJECT

private:
    ScriptedDialogs dialogs;
    QTemporaryDir dir;

    QString WritePe(const QString& name, std::optional<std::vector<std::pair<std::string, std::string>>> strings) {
        test::PeImageOptions options;
        if (strings) {
            VersionResourceLayout layout;
            std::tie(layout.fixed->fileVersionMS, layout.fixed->fileVersionLS) = PackVersion("2.5.0.7");
            layout.tables = {{"041D04E4", *strings}};
            layout.translations = std::vector<Translation>{{0x041D, 0x04E4}};
            options.versionResource = BuildVersionResource(layout);
        }
        const QString path = dir.filePath(name);
        test::WriteFile(path.toStdString(), test::BuildPeImage(options));
        return path;
    }

private slots:
    void initTestCase() { SetAboutDialogs(&dialogs); }
    void cleanupTestCase() { SetAboutDialogs(nullptr); }
    void init() { dialogs = ScriptedDialogs(); }

    void opensFromOmWithItsTextsAndReturnsFalse() {
        const QProgressBar defaultBar;
        const bool result = ExecuteWith(
            [&](TAboutBoxZorv* box) {
                QCOMPARE(box->windowTitle(), QString("About [64-bit]"));
                QVERIFY(box->isModal());
                QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
                QCOMPARE(Memo(box), QString("Memo2"));
                QCOMPARE(Text(box, "TotMemory"), QString());
                QCOMPARE(Text(box, "FreeMemory"), QString());
                QCOMPARE(Part<QProgressBar>(box, "ProgressBar1")->value(), defaultBar.value());

                const QString program = QCoreApplication::applicationFilePath();
                QCOMPARE(Text(box, "ProductName"), "Produkt namn\n" + QFileInfo(program).fileName() + " (64-bit)");
                QCOMPARE(Text(box, "laVersion"), QString(KVISTRA_VERSION));
                QCOMPARE(Text(box, "Comments"),
                         QString("Comments: Rättar gencom filer lägger, till saknade rader i fil från Holger8."));
                QVERIFY(Text(box, "Copyright").startsWith("LegalCopyright: "));
                QVERIFY(Text(box, "laAuthor").startsWith("Author: "));
                QVERIFY(Text(box, "laAuthor") != "Author: N/A");
                QVERIFY(!Text(box, "laCompanyName").isEmpty());
                QVERIFY(!Part<QLabel>(box, "laCompanyName")->isVisibleTo(box));
                QCOMPARE(Text(box, "CPU"), QString("64-bit"));
                QVERIFY(!Part<QLabel>(box, "CPU")->isVisibleTo(box));
                QVERIFY(!Text(box, "UserName").isEmpty());
                QVERIFY(!Part<QLineEdit>(box, "edComputerName")->text().isEmpty());
                QVERIFY(!Part<QLineEdit>(box, "edIP")->text().isEmpty());
                QVERIFY(!Text(box, "DosVersion").isEmpty());
                QVERIFY(Text(box, "FreeDisk").contains(" percent of the space on drive /"));
                QVERIFY(Text(box, "InternVersion").startsWith(program + "  Filedate "));
                QCOMPARE(Text(box, "LblPrgId"), QString("PRG Id:"));
                QCOMPARE(Text(box, "Label7"), QString("Send logfile to Tornvik."));
                QVERIFY(Part<QPushButton>(box, "Button1")->isDefault());
                QVERIFY(!Part<QLineEdit>(box, "edSMTP")->isVisibleTo(box));

                // The memory figures come with the first tick, 2 seconds on.
                QTRY_VERIFY_WITH_TIMEOUT(!Text(box, "TotMemory").isEmpty(), 6000);
                QVERIFY(Text(box, "TotMemory").endsWith(" MB"));
                QVERIFY(Text(box, "FreeMemory").endsWith(" MB"));
                const auto* bar = Part<QProgressBar>(box, "ProgressBar1");
                QVERIFY(bar->maximum() > 0);
                QVERIFY(bar->value() > 0 && bar->value() <= bar->maximum());
                QCOMPARE(Memo(box), QString("Memo2"));

                QTest::mouseClick(Part<QPushButton>(box, "Button5"), Qt::LeftButton);
                QCOMPARE(Memo(box), QString("Databas anslutning\nAnslutnigen inte initierad"));
            },
            [](TAboutBoxZorv* box) { QTest::mouseClick(Part<QPushButton>(box, "Button1"), Qt::LeftButton); });
        QCOMPARE(result, false);
        QVERIFY(dialogs.errors.isEmpty());
        QVERIFY(!OpenBox());
    }

    void closeBoxAlsoReturnsFalse() {
        TAboutBoxDlg dialog;
        QVERIFY(!dialog.AboutBox());
        TAboutBoxZorv* seen = nullptr;
        const bool result = ExecuteWith(
            [&](TAboutBoxZorv* box) {
                seen = box;
                QCOMPARE(dialog.AboutBox(), box);
            },
            [](TAboutBoxZorv* box) { box->close(); }, &dialog);
        QCOMPARE(result, false);
        QVERIFY(seen);
        QVERIFY(!dialog.AboutBox());
    }

    void smtpReachesTheOpenBoxAndComesBack() {
        TAboutBoxDlg dialog;
        dialog.SetSMTP("smtp.example.org");
        ExecuteWith(
            [&](TAboutBoxZorv* box) {
                auto* edit = Part<QLineEdit>(box, "edSMTP");
                QCOMPARE(edit->text(), QString("smtp.example.org"));
                dialog.SetSMTP("mail.example.org");
                QCOMPARE(edit->text(), QString("mail.example.org"));
                edit->setText("typed.example.org");
                QCOMPARE(box->SMTP(), QString("typed.example.org"));
            },
            [](TAboutBoxZorv* box) { box->close(); }, &dialog);
    }

    void altIRevealsTheSmtpField_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("revealed");
        for (const char* b : {"Button1", "Button2"}) {
            QTest::addRow("%s Alt+I", b) << b << int(Qt::AltModifier) << true;
            QTest::addRow("%s Alt+Shift+I", b) << b << int(Qt::AltModifier | Qt::ShiftModifier) << false;
            QTest::addRow("%s Ctrl+Alt+I", b) << b << int(Qt::AltModifier | Qt::ControlModifier) << false;
            QTest::addRow("%s I", b) << b << int(Qt::NoModifier) << false;
        }
    }
    void altIRevealsTheSmtpField() {
        QFETCH(QString, button);
        QFETCH(int, modifiers);
        QFETCH(bool, revealed);
        TAboutBoxZorv box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* target = Part<QPushButton>(&box, button.toLatin1().constData());
        QTest::keyClick(target, Qt::Key_I, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Part<QLineEdit>(&box, "edSMTP")->isVisible(), revealed);
        QVERIFY(Part<QLabel>(&box, "InternVersion")->isVisible());
    }

    void ctrlOnSendOpensTheMultiFileDialogAndSendsNothing_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("Ctrl+A") << int(Qt::ControlModifier) << int(Qt::Key_A) << 1;
        QTest::newRow("Ctrl+F5") << int(Qt::ControlModifier) << int(Qt::Key_F5) << 1;
        QTest::newRow("Ctrl+Shift+A") << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_A) << 0;
        QTest::newRow("A") << int(Qt::NoModifier) << int(Qt::Key_A) << 0;
    }
    void ctrlOnSendOpensTheMultiFileDialogAndSendsNothing() {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(int, dialogs);
        TAboutBoxZorv box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyRelease(Part<QPushButton>(&box, "Button2"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(this->dialogs.fileDialogs, dialogs);
        QTest::keyRelease(Part<QPushButton>(&box, "Button1"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(this->dialogs.fileDialogs, dialogs);                           // only on Send
        QTest::mouseClick(Part<QPushButton>(&box, "Button2"), Qt::LeftButton);  // plain Send
        QVERIFY(box.isVisible());
        QCOMPARE(Memo(&box), QString("Memo2"));
        QVERIFY(this->dialogs.errors.isEmpty());
    }

    void filInfoListsTheVersionStrings() {
        TAboutBoxZorv box;
        QTest::mouseClick(Part<QPushButton>(&box, "Button4"), Qt::LeftButton);
        const QStringList lines = Memo(&box).split('\n');
        QVERIFY(lines.size() > 3);
        QCOMPARE(lines[0], QString("Filinfo"));
        QVERIFY(lines[1].startsWith("SystemLanguage="));
        QVERIFY(lines.contains(QString("FileVersion = ") + KVISTRA_VERSION));
        QVERIFY(lines.contains(QString("ProductVersion = ") + KVISTRA_PRODUCT_VERSION));
        QVERIFY(lines.contains("ProductName = Kvistra"));
        QVERIFY(lines.contains("FileDescription = Gencom  rättare"));
    }

    void minnestestListsTheCountersOfThisProcess() {
        TAboutBoxZorv box;
        QTest::mouseClick(Part<QPushButton>(&box, "Button3"), Qt::LeftButton);
        const QStringList lines = Memo(&box).split('\n');
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0], QString("Mem usage:"));
        QCOMPARE(lines[1], QString("Process ID: %1").arg(QCoreApplication::applicationPid()));
        QVERIFY(lines[2].startsWith("\tPageFaultCount: 0x"));
        QVERIFY(lines[10].startsWith("\tPeakPagefileUsage: 0x"));
    }

    void programWithoutAuthorStringShowsNA() {
        const QString pe = WritePe("noauthor.exe", std::vector<std::pair<std::string, std::string>>{
                                                       {"CompanyName", "Annan"}, {"Comments", "Prov"}});
        TAboutBoxZorv box(nullptr, pe);
        QVERIFY(dialogs.errors.isEmpty());
        QCOMPARE(Text(&box, "laAuthor"), QString("Author: N/A"));
        QCOMPARE(Text(&box, "Copyright"), QString("LegalCopyright: N/A"));
        QCOMPARE(Text(&box, "Comments"), QString("Comments: Prov"));
        QCOMPARE(Text(&box, "laVersion"), QString("2.5.0.7"));
        QCOMPARE(Text(&box, "ProductName"), QString("Produkt namn\nnoauthor.exe (64-bit)"));
    }

    void programWithoutVersionResourceStopsFillingButOpens() {
        const QString pe = WritePe("plain.exe", std::nullopt);
        TAboutBoxZorv box(nullptr, pe);
        QCOMPARE(dialogs.errors.size(), 1);
        QCOMPARE(box.windowTitle(), QString("About [64-bit]"));
        // The steps after the first read keep their design captions.
        QCOMPARE(Text(&box, "Copyright"), QString("Copyright"));
        QCOMPARE(Text(&box, "laVersion"), QString("Version"));
        QCOMPARE(Text(&box, "InternVersion"), QString("Intern Version"));
        QCOMPARE(Text(&box, "UserName"), QString());
        QTest::mouseClick(Part<QPushButton>(&box, "Button4"), Qt::LeftButton);
        QCOMPARE(Memo(&box), QString("Filinfo\nVersionsdata saknas  "));
        QVERIFY(dialogs.questions.isEmpty());
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_AboutBox.moc"
