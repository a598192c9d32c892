#pragma once
// What the window scenarios share: a temporary folder that is also APPDATA,
// scripted dialogs, a recording launcher in place of the desktop one, the
// window itself with its page (MainPage), and a few file helpers.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Gedcom_Main.h"
#include "IniFile.h"
#include "MainPage.h"
#include "Pane.h"
#include "RecordingLauncher.h"
#include "ScriptedDialogs.h"

namespace kvistra::test {

// A small exporter-style 5.5.1 file in UTF-8: the submitter record without
// a link from the header, a Swedish date and an underscore tag.
inline QByteArray SampleGedcom()
{
    return "0 HEAD\r\n1 SOUR HOLGER\r\n2 VERS 8.0\r\n1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n"
           "1 CHAR UTF-8\r\n0 @S1@ SUBM\r\n1 NAME Karin\r\n0 @I1@ INDI\r\n1 NAME \xc3\x85sa /\xc3\x96"
           "berg/\r\n1 SEX F\r\n1 BIRT\r\n"
           "2 DATE omkring 1900\r\n2 PLAC \xc3\x84ngelholm\r\n1 _UID 1234\r\n0 TRLR\r\n";
}

// The data of a scenario that runs both ways: one bool column, the row
// whenFalse with false and the row whenTrue with true.
inline void AddBoolRows(const char* column, const char* whenFalse, const char* whenTrue)
{
    QTest::addColumn<bool>(column);
    QTest::newRow(whenFalse) << false;
    QTest::newRow(whenTrue) << true;
}

class TFormFixture {
public:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TScriptedDialogs> dialogs;
    std::unique_ptr<RecordingLauncher> launcher;
    std::unique_ptr<TGedcom_MainForm> w;

    void SetUp()
    {
        dir = std::make_unique<QTemporaryDir>();
        qputenv("APPDATA", (dir->path() + "/appdata").toUtf8());
        dialogs = std::make_unique<TScriptedDialogs>();
        launcher = std::make_unique<RecordingLauncher>();
        SetDefaultLauncher(launcher.get());
    }
    void TearDown()
    {
        w.reset();
        SetDefaultLauncher(nullptr);
        launcher.reset();
        dialogs.reset();
        dir.reset();
    }
    void Start() { w = std::make_unique<TGedcom_MainForm>(*dialogs, nullptr, QStringLiteral("kvistra")); }
    // The window's commands, lamps, panes and controls.
    MainPage page() const { return MainPage(*w); }

    // The window started and "Öppna" on the file, the steps chaining: read,
    // correct, save, check.
    void OpenChained(const QString& file)
    {
        Start();
        dialogs->QueueFile(file);
        page().open();
    }
    // "Öppna" on the file, then "Läs in" and "Rätta fil" one step at a time.
    void OpenReadAndCorrect(const QString& file)
    {
        page().manualSteps()->setChecked(true);
        dialogs->QueueFile(file);
        page().open();
        page().read();
        page().correct();
    }

    QString Path(const QString& name) const { return dir->path() + "/" + name; }
    QString IniPath() const { return Path("appdata/kvistra/kvistra.ini"); }
    TIniFile Ini() const { return TIniFile(IniPath().toStdString()); }
    void PresetIni(const QByteArray& content)
    {
        QDir().mkpath(Path("appdata/kvistra"));
        WriteFile(IniPath(), content);
    }
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString Sample(const QString& name = QStringLiteral("Släkt 2023.ged"), const QByteArray& bytes = SampleGedcom())
    {
        const QString path = Path(name);
        WriteFile(path, bytes);
        return path;
    }
    QStringList MessageTexts() const
    {
        QStringList out;
        for (const auto& m : dialogs->messages())
            out << m.text;
        return out;
    }
    // A real double-click on row i of a pane, as the user makes it.
    static void DoubleClickRow(TPane* pane, int i)
    {
        const long pos = pane->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(i));
        const int x = static_cast<int>(pane->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, pos));
        const int y = static_cast<int>(pane->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos));
        const int h = static_cast<int>(
            pane->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, static_cast<unsigned long>(i)));
        // A double-click is a press and a release, then the second press and release.
        const QPoint at(x + 3, y + h / 2);
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(pane->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

}  // namespace kvistra::test
