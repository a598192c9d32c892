// Scenarios on the real window for what it hands to other programs: the text
// editor and the validator (through a recording launcher, and once through
// the real one with a script standing in for the validator), the media panel
// with its folder history, the single-row test tool and the About box.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cerrno>

#include "About1Zorv.h"
#include "ActionButton.h"
#include "CheckResultPanel.h"
#include "ChoiceGroup.h"
#include "FormFixture.h"
#include "TextEditor.h"

using namespace kvistra;
using namespace kvistra::test;

Q_DECLARE_METATYPE(RecordingLauncher::Kind)

namespace {

// An exporter-style file whose twelve media links give twelve media lines.
QByteArray MediaGedcom()
{
    QByteArray g =
        "0 HEAD\r\n1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n1 CHAR UTF-8\r\n"
        "0 @I1@ INDI\r\n1 NAME Karl /Ek/\r\n";
    for (int i = 1; i <= 12; ++i)
        g += "1 OBJE\r\n2 FILE C:\\Bilder\\karl" + QByteArray::number(i) + ".jpg\r\n3 FORM jpg\r\n";
    return g + "0 TRLR\r\n";
}

}  // namespace

class LaunchingTest : public QObject, private TFormFixture {
    Q_OBJECT
private:
    QByteArray savedPath_;

    RecordingLauncher::Request OnlyRequest()
    {
        if (launcher->Requests().size() != 1) {
            QTest::qFail(qPrintable(QStringLiteral("expected one launch, got %1").arg(launcher->Requests().size())),
                         __FILE__, __LINE__);
            return {};
        }
        return launcher->Requests().constFirst();
    }
    // A file that exists and may be chosen as the validator.
    QString FakeValidator()
    {
        const QString v = Path("bin/gedcom-validator");
        WriteFile(v, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(v, QFile::permissions(v) | QFile::ExeOwner);
        return v;
    }

private Q_SLOTS:
    void init()
    {
        SetUp();
        savedPath_ = qgetenv("PATH");
    }
    void cleanup()
    {
        qputenv("PATH", savedPath_);
        TearDown();
    }

    void chainStartsValidatorWithSavedFile();
    void showCommands_data();
    void showCommands();
    void editorChoice_data();
    void editorChoice();
    void failedStartIsReported();
    void downloadQuestion_data();
    void downloadQuestion();
    void validatorPathGoneIsReported();
    void validateWithoutSavedCorrection();
    void realValidatorReceivesSavedFile();
    void mediaPanelAfterCorrection();
    void mediaHistoryRoundTrip();
    void mediaHistoryFollowsFocus();
    void mediaEmptyTextErasesFolders();
    void mediaDoubleClick_data();
    void mediaDoubleClick();
    void testToolShowsAndHides();
    void testToolCopiesSourceRow();
    void testToolCorrects_data();
    void testToolCorrects();
    void testToolStartsFresh();
    void aboutBoxFromOm();
};

void LaunchingTest::chainStartsValidatorWithSavedFile()
{
    const QString validator = FakeValidator();
    const QString file = Sample(QStringLiteral("Min släkt/Släkt 2023.ged"));
    PresetIni("[Settings]\nFileNameValidate=" + validator.toUtf8() + "\n");
    OpenChained(file);

    QCOMPARE(MessageTexts(), QStringList());
    const QString saved = Path("Min släkt/Släkt2023Corr_UTF-8.ged");
    QCOMPARE(page().savedFile()->text(), saved);
    const auto r = OnlyRequest();
    QCOMPARE(r.kind, RecordingLauncher::Kind::Program);
    QCOMPARE(r.target, validator);
    QCOMPARE(r.arguments, QStringList{saved});
    QCOMPARE(r.workingDirectory, Path("Min släkt/"));
    QCOMPARE(w->CheckPanel()->Caption(), QStringLiteral("Kontroll"));  // an external validator: no built-in check
}

void LaunchingTest::showCommands_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("argument");  // "%1" stands for the temporary folder
    QTest::addColumn<QString>("folder");
    QTest::newRow("raw file with blanks and quotes") << Command::ShowSource << "%1/Min \"släkt\" 'fil'/Tree 2023.ged"
                                                     << "%1/Min \"släkt\" 'fil'/";
    QTest::newRow("corrected file before any save") << Command::ShowCorrected << ""
                                                    << "";
    QTest::newRow("settings file") << Command::ShowSettings << "%1/appdata/kvistra/kvistra.ini"
                                   << "%1/appdata/kvistra/";
    QTest::newRow("error list before it is saved") << Command::ShowErrorList << "Fellista"
                                                   << "";
}

void LaunchingTest::showCommands()
{
    QFETCH(Command, command);
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    argument.replace("%1", dir->path());
    folder.replace("%1", dir->path());
    PresetIni("[Settings]\nTextEditor=mitt-redigeringsprogram\n");
    Start();
    if (command == Command::ShowSource)
        page().sourceFile()->setText(argument);
    page().run(command);

    QCOMPARE(MessageTexts(), QStringList());
    const auto r = OnlyRequest();
    QCOMPARE(r.kind, RecordingLauncher::Kind::Program);
    QCOMPARE(r.target, QStringLiteral("mitt-redigeringsprogram"));
    QCOMPARE(r.arguments, QStringList{argument});  // one argument, whatever it holds
    QCOMPARE(r.workingDirectory, folder);
}

void LaunchingTest::editorChoice_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("onPath");  // fake programs in the only PATH folder
    QTest::addColumn<RecordingLauncher::Kind>("kind");
    QTest::addColumn<QString>("target");  // "%1" stands for that folder, "%f" for the file
    QTest::newRow("the settings name one") << QByteArray("TextEditor=/opt/ed/bin/ed2\n") << QStringList{"gedit"}
                                           << RecordingLauncher::Kind::Program << "/opt/ed/bin/ed2";
    QTest::newRow("first usual editor on the PATH")
        << QByteArray() << QStringList{"kate", "gedit", "vi"} << RecordingLauncher::Kind::Program << "%1/gedit";
    QTest::newRow("none: the desktop opens the file")
        << QByteArray() << QStringList{"vi"} << RecordingLauncher::Kind::Document << "%f";
}

void LaunchingTest::editorChoice()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, onPath);
    QFETCH(RecordingLauncher::Kind, kind);
    QFETCH(QString, target);
    const QString bin = Path("bin");
    for (const QString& name : onPath) {
        WriteFile(bin + "/" + name, "#!/bin/sh\n");
        QFile::setPermissions(bin + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", bin.toUtf8());
    PresetIni("[Settings]\n" + settings);
    Start();
    page().run(Command::ShowSettings);
    const auto r = OnlyRequest();
    QCOMPARE(r.kind, kind);
    QCOMPARE(r.target, QString(target).replace("%1", bin).replace("%f", w->PathToInifile()));
    if (kind == RecordingLauncher::Kind::Program)
        QCOMPARE(r.arguments, QStringList{w->PathToInifile()});
}

void LaunchingTest::failedStartIsReported()
{
    PresetIni("[Settings]\nTextEditor=mitt-redigeringsprogram\n");
    Start();
    page().sourceFile()->setText("/data/Tree.ged");
    launcher->QueueFailure(ENOENT);
    page().run(Command::ShowSource);
    const auto m = dialogs->messages();
    QCOMPARE(m.size(), 1);
    QCOMPARE(m[0].title, QStringLiteral("Fel på externt program"));
    QCOMPARE(m[0].buttons, MsgButtons::Ok);
    QCOMPARE(m[0].text, QStringLiteral("Fel vid körning av \"mitt-redigeringsprogram\"\r"
                                       "Parameter = \"/data/Tree.ged\"\rFelkod:2\r"
                                       "Inget program kan öppna filen: mitt-redigeringsprogram saknas"));
}

void LaunchingTest::downloadQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("chosen");  // empty: the file dialog is cancelled
    QTest::newRow("Yes, then a program is chosen") << int(MsgAnswer::Yes) << "/opt/validator/gedval";
    QTest::newRow("No, then the dialog is cancelled") << int(MsgAnswer::No) << "";
}

void LaunchingTest::downloadQuestion()
{
    QFETCH(int, answer);
    QFETCH(QString, chosen);
    Start();
    dialogs->QueueAnswer(MsgAnswer(answer));
    dialogs->QueueFile(chosen);
    page().chooseValidatorButton()->click();  // "..." with no validator chosen

    QCOMPARE(dialogs->unexpectedCount(), 0);
    const auto asked = dialogs->asked();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].title, QStringLiteral("Valideringsfil saknas."));
    QCOMPARE(asked[0].text, QStringLiteral("Vill du ladda ner valideringsprogram från .\r\"chronoplexsoftware.com\"?"));
    QCOMPARE(asked[0].buttons, MsgButtons::YesNo);
    QVERIFY(asked[1].fileDialog);  // asked in either case
    QCOMPARE(asked[1].request.title, QStringLiteral("Välj valideringsfil"));
    QCOMPARE(asked[1].request.filter, QStringLiteral("Valideringsfil (*)"));

    if (MsgAnswer(answer) == MsgAnswer::Yes) {
        const auto r = OnlyRequest();
        QCOMPARE(r.kind, RecordingLauncher::Kind::Document);
        QCOMPARE(r.target, TGedcom_MainForm::kDefaultDownloadPage);
    } else {
        QCOMPARE(launcher->Requests().size(), 0);
    }
    QCOMPARE(page().validatorProgram()->text(), chosen);
    // Written only when a program is chosen; the built-in check keeps the button usable.
    QCOMPARE(QString::fromStdString(Ini().ReadString("Settings", "FileNameValidate", "<none>")),
             chosen.isEmpty() ? QStringLiteral("<none>") : chosen);
    QVERIFY(page().validateButton()->isEnabled());
}

void LaunchingTest::validatorPathGoneIsReported()
{
    const QByteArray settings =
        "[Settings]\nFileNameValidate=/finns/inte/gedval\nValidatorDownloadPage=https://example.org/val\n";
    PresetIni(settings);
    Start();
    // The chain's validate step, and the command by hand: each says once
    // that the program is missing, with its path, and opens no chooser.
    dialogs->QueueFile(Sample());
    page().open();
    page().validate();
    QCOMPARE(dialogs->unexpectedCount(), 0);
    const auto asked = dialogs->asked();
    QCOMPARE(asked.size(), 3);  // the open dialog, then one message per validation
    for (int i : {1, 2}) {
        QCOMPARE(asked[i].title, QStringLiteral("Valideringsprogram saknas"));
        QVERIFY2(asked[i].text.startsWith(QStringLiteral("Valideringsprogrammet finns inte:\r\"/finns/inte/gedval\"")),
                 qPrintable(asked[i].text));
        QCOMPARE(asked[i].buttons, MsgButtons::Ok);
    }
    QVERIFY(w->CorrectedFileSaved());  // the file was saved all the same
    QCOMPARE(launcher->Requests().size(), 0);
    QCOMPARE(page().validatorProgram()->text(), QStringLiteral("/finns/inte/gedval"));

    // The chooser when the user asks ("..."): a path is set, so no download
    // question; cancelled, the setting stays as it was.
    dialogs->clear();
    dialogs->QueueFile(QString());
    page().run(Command::ChooseValidator);
    QCOMPARE(dialogs->unexpectedCount(), 0);
    QCOMPARE(dialogs->asked().size(), 1);
    QCOMPARE(dialogs->asked()[0].request.fileName, QStringLiteral("/finns/inte/gedval"));
    QCOMPARE(dialogs->asked()[0].request.folder, QStringLiteral("/finns/inte/"));
    QCOMPARE(ReadFile(IniPath()).contains("FileNameValidate=/finns/inte/gedval\n"), true);
    // A program chosen becomes the setting.
    const QString validator = FakeValidator();
    dialogs->QueueFile(validator);
    page().run(Command::ChooseValidator);
    QCOMPARE(QString::fromStdString(Ini().ReadString("Settings", "FileNameValidate")), validator);

    // With the path emptied the question names the page from the settings.
    page().validatorProgram()->clear();
    dialogs->clear();
    dialogs->QueueAnswer(MsgAnswer::Yes);
    dialogs->QueueFile(QString());
    page().run(Command::ChooseValidator);
    QCOMPARE(dialogs->messages().value(0).text,
             QStringLiteral("Vill du ladda ner valideringsprogram från .\r\"example.org\"?"));
    QCOMPARE(OnlyRequest().target, QStringLiteral("https://example.org/val"));
}

void LaunchingTest::validateWithoutSavedCorrection()
{
    const QString validator = FakeValidator();
    const QString file = Sample();
    PresetIni("[Settings]\nFileNameValidate=" + validator.toUtf8() + "\n");
    Start();
    OpenReadAndCorrect(file);
    // An older corrected file lies on disk, but this correction is not saved.
    const QString old = Path("Släkt2023Corr_UTF-8.ged");
    WriteFile(old, "0 HEAD\r\n0 TRLR\r\n");
    page().savedFile()->setText(old);
    page().validateButton()->click();
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Rättad fil saknas.\rKör rättning och spara filen")});
    QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Saknar rättad fil"));
    QCOMPARE(launcher->Requests().size(), 0);
}

void LaunchingTest::realValidatorReceivesSavedFile()
{
    SetDefaultLauncher(nullptr);  // the desktop launcher: a real process starts
    const QString out = Path("ut");
    QDir().mkpath(out);
    const QString script = Path("bin/validator.sh");
    WriteFile(script,
              "#!/bin/sh\n"
              "{ printf '%s\\n' \"$#\" \"$1\"; pwd; } > '" +
                  out.toUtf8() +
                  "/args.tmp'\n"
                  "cat \"$1\" > '" +
                  out.toUtf8() +
                  "/received.ged'\n"
                  "mv '" +
                  out.toUtf8() + "/args.tmp' '" + out.toUtf8() + "/args'\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString folder = Path("Släkt \"Ek\" och 'Öberg'");
    const QString file = Sample(QStringLiteral("Släkt \"Ek\" och 'Öberg'/Vår släkt.ged"));
    PresetIni("[Settings]\nFileNameValidate=" + script.toUtf8() + "\n");
    OpenChained(file);
    QCOMPARE(MessageTexts(), QStringList());

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out + "/args"), 10000);
    const QString saved = folder + "/VårsläktCorr_UTF-8.ged";
    QCOMPARE(page().savedFile()->text(), saved);
    const QStringList args = QString::fromUtf8(ReadFile(out + "/args")).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(args, (QStringList{"1", saved, folder}));  // one argument, run in the file's folder
    QCOMPARE(ReadFile(out + "/received.ged"), ReadFile(saved));
}

void LaunchingTest::mediaPanelAfterCorrection()
{
    const QString file = Sample("Media.ged", MediaGedcom());
    PresetIni("[MediaPaths]\nPath0=/bilder\n[MediaPathsIndex]\nCount=1\nIndex=0\n");
    Start();
    QCOMPARE(page().mediaFolders()->currentText(), QStringLiteral("/bilder"));
    page().manualSteps()->setChecked(true);
    page().readEncoding()->SetItemIndex(3);  // UTF-8
    page().sourceFile()->setText(file);
    page().read();
    page().correct();

    QCOMPARE(page().mediaList()->RowCount(), 12);
    QCOMPARE(page().mediaGroup()->title(), QStringLiteral("Mediafiler = 12. Dubbelklicka för att visa filen."));
    QCOMPARE(page().mediaList()->Row(0), QStringLiteral("Karl /Ek/;C:\\Bilder\\karl1.jpg"));
    // The exporter's Windows folder is no folder here: the chosen folder
    // stays, and the files are looked for there by name.
    QCOMPARE(page().mediaFolders()->count(), 1);
    QCOMPARE(page().mediaFolders()->currentText(), QStringLiteral("/bilder"));
    page().correct();
    QCOMPARE(page().mediaFolders()->count(), 1);
    // The settings file changes only when the history is stored.
    QCOMPARE(Ini().ReadInteger("MediaPathsIndex", "Count", -1), 1);
}

void LaunchingTest::mediaHistoryRoundTrip()
{
    Start();
    for (int i = 0; i < 13; ++i)
        page().mediaFolders()->addItem(QStringLiteral("/media/mapp %1").arg(i));
    page().mediaFolders()->setCurrentIndex(4);
    QVERIFY(w->close());  // closing stores the history

    for (int i = 0; i <= 10; ++i)
        QCOMPARE(QString::fromStdString(Ini().ReadString("MediaPaths", "Path" + std::to_string(i))),
                 QStringLiteral("/media/mapp %1").arg(i));
    QCOMPARE(Ini().ReadString("MediaPaths", "Path11", "<none>"), std::string("<none>"));
    QCOMPARE(Ini().ReadString("MediaPaths", "Path12", "<none>"), std::string("<none>"));
    QCOMPARE(Ini().ReadInteger("MediaPathsIndex", "Count", -1), 13);
    QCOMPARE(Ini().ReadInteger("MediaPathsIndex", "Index", -1), 4);

    Start();  // Path11 and Path12 read as empty and are skipped
    QCOMPARE(page().mediaFolders()->count(), 11);
    QCOMPARE(page().mediaFolders()->currentText(), QStringLiteral("/media/mapp 4"));

    // A folder typed in other letter case is the same folder: no second entry.
    page().mediaFolders()->setEditText(QStringLiteral("/MEDIA/Mapp 7"));
    w->cbMediaPathsExit();
    QCOMPARE(page().mediaFolders()->count(), 11);
    QCOMPARE(Ini().ReadInteger("MediaPathsIndex", "Index", -1), 7);
    // A new one goes on top; only eleven are stored.
    page().mediaFolders()->setEditText(QStringLiteral("/ny"));
    w->cbMediaPathsExit();
    QCOMPARE(page().mediaFolders()->count(), 12);
    QCOMPARE(Ini().ReadString("MediaPaths", "Path0"), std::string("/ny"));
    QCOMPARE(Ini().ReadString("MediaPaths", "Path10"), std::string("/media/mapp 9"));
    QCOMPARE(Ini().ReadInteger("MediaPathsIndex", "Count", -1), 12);
    QCOMPARE(Ini().ReadInteger("MediaPathsIndex", "Index", -1), 0);

    // A position outside the list selects nothing and keeps the text.
    PresetIni("[MediaPaths]\nPath0=/a\nPath1=/A\nPath2=/b\n[MediaPathsIndex]\nCount=3\nIndex=5\n");
    page().mediaFolders()->setEditText(QStringLiteral("/skrivet"));
    w->cbMediaPathsEnter();
    QCOMPARE(page().mediaFolders()->count(), 2);  // "/A" is "/a"
    QCOMPARE(page().mediaFolders()->currentIndex(), -1);
    QCOMPARE(page().mediaFolders()->currentText(), QStringLiteral("/skrivet"));
}

void LaunchingTest::mediaHistoryFollowsFocus()
{
    PresetIni("[MediaPaths]\nPath0=/a\n[MediaPathsIndex]\nCount=1\nIndex=0\n");
    Start();
    w->setWindowState(Qt::WindowNoState);
    w->show();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    page().mediaFolders()->setFocus();
    QTRY_VERIFY(page().mediaFolders()->hasFocus() || page().mediaFolders()->lineEdit()->hasFocus());
    page().mediaFolders()->setEditText(QStringLiteral("/ny mapp"));
    page().source()->setFocus();  // leaving stores
    QTRY_COMPARE(Ini().ReadString("MediaPaths", "Path0"), std::string("/ny mapp"));
    QCOMPARE(Ini().ReadString("MediaPaths", "Path1"), std::string("/a"));

    // Entering loads again: a folder added since the last store is dropped.
    page().mediaFolders()->insertItem(0, QStringLiteral("/ej sparad"));
    page().mediaFolders()->setFocus();
    QTRY_COMPARE(page().mediaFolders()->count(), 2);
    QCOMPARE(page().mediaFolders()->findText(QStringLiteral("/ej sparad")), -1);
}

void LaunchingTest::mediaEmptyTextErasesFolders()
{
    PresetIni("[MediaPaths]\nPath0=/a\nPath1=/b\n[MediaPathsIndex]\nCount=2\nIndex=1\n");
    Start();
    QCOMPARE(page().mediaFolders()->currentText(), QStringLiteral("/b"));
    page().mediaFolders()->setEditText(QString());
    w->cbMediaPathsExit();
    QCOMPARE(Ini().ReadString("MediaPaths", "Path0", "<none>"), std::string("<none>"));
    QCOMPARE(Ini().ReadInteger("MediaPathsIndex", "Count", -1), 2);
    QCOMPARE(Ini().ReadInteger("MediaPathsIndex", "Index", -1), 1);
    w->cbMediaPathsEnter();
    QCOMPARE(page().mediaFolders()->count(), 0);
}

void LaunchingTest::mediaDoubleClick_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("folder");  // the combo box text; "%1" stands for the temporary folder
    QTest::addColumn<QString>("opened");  // the file opened, or empty
    QTest::addColumn<QString>("title");   // the message box, or empty
    QTest::addColumn<QString>("text");
    const QString lines = "Karl /Ek/;foto\\karl.jpg\nAnna /Ek/;foto\\anna.png\nutan ägare.pdf";
    QTest::newRow("first line opens the first file") << lines << 0 << "%1/bilder"
                                                     << "%1/bilder/foto/karl.jpg"
                                                     << ""
                                                     << "";
    QTest::newRow("second line, folder with a slash") << lines << 1 << "%1/bilder/"
                                                      << "%1/bilder/foto/anna.png"
                                                      << ""
                                                      << "";
    QTest::newRow("a line without owner is the file name") << lines << 2 << "%1/bilder"
                                                           << "%1/bilder/utan ägare.pdf"
                                                           << ""
                                                           << "";
    QTest::newRow("missing file") << "Karl /Ek/;foto\\saknas.jpg" << 0 << "%1/bilder"
                                  << ""
                                  << "Filen saknas"
                                  << "Filen finns inte.\r\"saknas.jpg\"\rSökt i \"%1/bilder/\" och dess undermappar.";
    QTest::newRow("Windows path found by its name") << "C:\\Bilder\\karl.jpg" << 0 << "%1/bilder"
                                                    << "%1/bilder/foto/karl.jpg"
                                                    << ""
                                                    << "";
    QTest::newRow("Windows path found in a deeper subfolder")
        << "Anders /Åkesson/;C:\\Holger\\Bilder\\Anders Åkesson.jpg" << 0 << "%1/bilder"
        << "%1/bilder/släkt/1850/Anders Åkesson.jpg"
        << ""
        << "";
    QTest::newRow("the nearest of two") << "C:\\Holger\\anna.png" << 0 << "%1/bilder"
                                        << "%1/bilder/foto/anna.png"
                                        << ""
                                        << "";
    QTest::newRow("empty folder text") << "foto\\karl.jpg" << 0 << ""
                                       << ""
                                       << "Filen saknas"
                                       << "Filen finns inte.\r\"karl.jpg\"\r"
                                          "Välj mappen med mediafilerna under \"Sökväg mediafiler\".";
    QTest::newRow("executable refused") << "Karl /Ek/;foto\\run.jpg" << 0 << "%1/bilder"
                                        << ""
                                        << "Filen öppnas inte"
                                        << "Filen är ett program eller en programstartare och öppnas inte härifrån.\r"
                                           "\"%1/bilder/foto/run.jpg\"";
    QTest::newRow("desktop launcher refused")
        << "Karl /Ek/;foto\\visa.desktop" << 0 << "%1/bilder"
        << ""
        << "Filen öppnas inte"
        << "Filen är ett program eller en programstartare och öppnas inte härifrån.\r"
           "\"%1/bilder/foto/visa.desktop\"";
}

void LaunchingTest::mediaDoubleClick()
{
    QFETCH(QString, lines);
    QFETCH(int, row);
    QFETCH(QString, folder);
    QFETCH(QString, opened);
    QFETCH(QString, title);
    QFETCH(QString, text);
    for (QString* s : {&folder, &opened, &text})
        s->replace("%1", dir->path());
    for (const char* name : {"karl.jpg", "anna.png", "visa.desktop"})
        WriteFile(Path("bilder/foto/") + name, "x");
    WriteFile(Path("bilder/utan ägare.pdf"), "x");
    WriteFile(Path("bilder/släkt/1850/Anders Åkesson.jpg"), "x");
    WriteFile(Path("bilder/släkt/1850/anna.png"), "x");
    WriteFile(Path("bilder/foto/run.jpg"),
              "\x7f"
              "ELF");
    QFile::setPermissions(Path("bilder/foto/run.jpg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Start();
    w->setWindowState(Qt::WindowNoState);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    page().mediaList()->SetPaneText(lines);
    page().mediaFolders()->setEditText(folder);
    DoubleClickRow(page().mediaList(), row);

    if (opened.isEmpty()) {
        QCOMPARE(launcher->Requests().size(), 0);
        QCOMPARE(MessageTexts(), QStringList{text});
        QCOMPARE(dialogs->messages()[0].title, title);
    } else {
        QCOMPARE(MessageTexts(), QStringList());
        const auto r = OnlyRequest();
        QCOMPARE(r.kind, RecordingLauncher::Kind::Document);
        QCOMPARE(r.target, opened);
    }
}

void LaunchingTest::testToolShowsAndHides()
{
    Start();
    w->setWindowState(Qt::WindowNoState);
    w->resize(1060, 760);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(page().testTool()->isHidden());
    QVERIFY(!page().command(Command::ConvertRow)->isVisible());
    QVERIFY(page().testVersion()->ItemIndex() == -1);
    QCOMPARE(page().testRow()->text(), QStringLiteral("2 DATE 23 Sep 2010"));
    const int upper = page().fileArea()->height();
    const int panes = page().contentBox()->height();

    page().run(Command::TestTool);
    QVERIFY(page().testTool()->isVisible());
    QVERIFY(page().command(Command::ConvertRow)->isVisible());
    const int grown = page().fileArea()->height() - upper;
    QVERIFY2(grown >= page().testTool()->height(), qPrintable(QString::number(grown)));
    QCOMPARE(page().contentBox()->height(), panes - grown);  // the panes give up that space

    page().run(Command::TestTool);
    QVERIFY(page().testTool()->isHidden());
    QVERIFY(!page().command(Command::ConvertRow)->isVisible());
    QCOMPARE(page().fileArea()->height(), upper);
    QCOMPARE(page().contentBox()->height(), panes);
}

void LaunchingTest::testToolCopiesSourceRow()
{
    Start();
    w->setWindowState(Qt::WindowNoState);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    page().source()->SetPaneText(QStringLiteral("0 HEAD\n1 GEDC\n2 VERS 5.5\n0 TRLR"));
    DoubleClickRow(page().source(), 0);  // the tool is hidden: copied all the same
    QCOMPARE(page().testRow()->text(), QStringLiteral("0 HEAD"));
    DoubleClickRow(page().source(), 2);
    QCOMPARE(page().testRow()->text(), QStringLiteral("2 VERS 5.5"));
    QCOMPARE(page().source()->RowCount(), 4);  // the source is not changed

    // Choosing a new file empties the row.
    dialogs->QueueFile(QString());
    page().open();
    QVERIFY(page().testRow()->text().isEmpty());
}

void LaunchingTest::testToolCorrects_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("version");  // -1: nothing chosen
    QTest::addColumn<QString>("corrected");
    QTest::newRow("approximate date stays") << "2 DATE ABT 1850" << -1 << "2 DATE ABT 1850";
    QTest::newRow("Swedish approximation cut") << "2 DATE omkring 1900" << 1 << "2 DATE 1900";
    QTest::newRow("event without value") << "1 MARR" << 0 << "1 MARR Y";
    QTest::newRow("empty continuation removed") << "2 CONT" << 1 << "";
    QTest::newRow("media format, nothing chosen is 5.5") << "3 FORM jpg" << -1 << "2 FORM jpeg";
    QTest::newRow("media format under 5.5.1") << "3 FORM jpg" << 1 << "3 FORM jpg";
}

void LaunchingTest::testToolCorrects()
{
    QFETCH(QString, row);
    QFETCH(int, version);
    QFETCH(QString, corrected);
    Start();
    page().run(Command::TestTool);
    page().testResult()->setText(QStringLiteral("föregående"));
    if (version >= 0)
        page().testVersion()->Button(version)->click();
    page().testRow()->setText(row);
    page().testRowButton()->click();
    QCOMPARE(page().testResult()->text(), corrected);
    QVERIFY(page().corrected()->IsEmpty());  // nothing else changes
    QVERIFY(page().mediaList()->IsEmpty());
    QCOMPARE(page().errorList()->PaneText(), QStringLiteral("Rättade rader"));
    QCOMPARE(MessageTexts(), QStringList());
}

void LaunchingTest::testToolStartsFresh()
{
    // The header's source row is marked once per engine. A fresh engine for
    // each test marks it every time, also after a whole file was corrected.
    const QString file = Sample("Sour.ged", "0 HEAD\r\n1 SOUR HOLGER\r\n1 GEDC\r\n2 VERS 5.5\r\n0 TRLR\r\n");
    const QString marked = QStringLiteral("1 SOUR HOLGER_8.0_CORRECTION_") +
                           QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    Start();
    page().manualSteps()->setChecked(true);
    page().readEncoding()->SetItemIndex(3);  // UTF-8
    page().sourceFile()->setText(file);
    page().read();
    page().correct();
    QCOMPARE(page().corrected()->Row(1), marked);
    page().testRow()->setText(QStringLiteral("1 SOUR HOLGER"));
    for (int i = 0; i < 2; ++i) {
        page().run(Command::ConvertRow);
        QCOMPARE(page().testResult()->text(), marked);
    }
}

void LaunchingTest::aboutBoxFromOm()
{
    Start();
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        TAboutBoxZorv* box = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TAboutBoxZorv*>(top); b && b->isVisible())
                box = b;
        if (!box)
            return;
        seen = box->windowTitle() == QStringLiteral("About [64-bit]") && box->parentWidget() == w.get();
        // The box's own dialogs are the window's: Ctrl on "Send" asks for files.
        QTest::keyRelease(box->findChild<QPushButton*>("Button2"), Qt::Key_S, Qt::ControlModifier);
        box->close();
    });
    page().run(Command::About);
    QVERIFY(seen);
    QCOMPARE(dialogs->asked().size(), 1);
    QVERIFY(dialogs->asked()[0].fileDialog);
    QVERIFY(MessageTexts().isEmpty());  // the box was filled without an error
}

QTEST_MAIN(LaunchingTest)
#include "tst_launching.moc"
