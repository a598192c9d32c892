// The settings file: what is written is on disk at once and readable by
// another object on the same path, names ignore letter case, a broken value
// reads as the default, and a failed write says which file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "IniFile.h"
#include "SettingsPath.h"

using kvistra::TIniFile;

class IniFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesAreOnDiskAtOnce();
    void readsDefaultsFromBrokenOrMissingFile();
    void parseInteger_data();
    void parseInteger();
    void eraseSectionKeepsOthers();
    void failedWriteNamesTheFile();
    void settingsPathFollowsAppdataThenXdg();
};

static QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void IniFileTest::writesAreOnDiskAtOnce()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("k.ini").toStdString();
    TIniFile outer(path);
    outer.WriteInteger("Settings", "rgReadFileType_2", 2);
    TIniFile inner(path);  // an overlapping access sees the write
    QCOMPARE(inner.ReadInteger("settings", "RGREADFILETYPE_2", 0), 2);
    inner.WriteString("Settings", "FileName", "/tmp/Släkt 2023.ged");
    outer.WriteInteger("Settings", "rgReadFileType_2", 3);  // replaces, keeps the other key
    QCOMPARE(outer.ReadString("Settings", "FileName"), std::string("/tmp/Släkt 2023.ged"));
    outer.WriteString("ProgramPath", "FileName", "/usr/bin/kvistra");
    QCOMPARE(
        ReadAll(QString::fromStdString(path)),
        QByteArray(
            "[Settings]\nrgReadFileType_2=3\nFileName=/tmp/Släkt 2023.ged\n\n[ProgramPath]\nFileName=/usr/bin/kvistra\n"));
}

void IniFileTest::readsDefaultsFromBrokenOrMissingFile()
{
    QTemporaryDir dir;
    TIniFile missing(dir.filePath("none.ini").toStdString());
    QCOMPARE(missing.ReadInteger("Settings", "Size", 2), 2);
    QCOMPARE(missing.ReadString("Settings", "FileName", "x"), std::string("x"));

    const QString path = dir.filePath("broken.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xff\xfe garbage\r\nSize=1\r\n[Settings\r\n[Settings]\r\nSize=abc\r\nFileName = a.ged \r\n");
    f.close();
    TIniFile broken(path.toStdString());
    QCOMPARE(broken.ReadInteger("Settings", "Size", 2),
             2);  // keys outside the section and broken values count as absent
    QCOMPARE(broken.ReadString("Settings", "FileName"), std::string("a.ged"));
}

void IniFileTest::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "2" << true << 2;
    QTest::newRow("negative") << "-5" << true << -5;
    QTest::newRow("blanks") << " 7 " << true << 7;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("word") << "två" << false << 0;
    QTest::newRow("trailing text") << "2x" << false << 0;
    QTest::newRow("fraction") << "2.5" << false << 0;
    QTest::newRow("too large") << "99999999999" << false << 0;
}

void IniFileTest::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int out = 0;
    QCOMPARE(TIniFile::ParseInteger(text.toStdString(), out), ok);
    if (ok)
        QCOMPARE(out, value);
}

void IniFileTest::eraseSectionKeepsOthers()
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("k.ini").toStdString());
    ini.WriteString("MediaPaths", "Path0", "/bilder");
    ini.WriteString("MediaPaths", "Path1", "/foton");
    ini.WriteInteger("MediaPathsIndex", "Count", 2);
    ini.EraseSection("mediapaths");
    QCOMPARE(ini.ReadString("MediaPaths", "Path0"), std::string());
    QCOMPARE(ini.ReadInteger("MediaPathsIndex", "Count", 0), 2);
}

void IniFileTest::failedWriteNamesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    QVERIFY(QDir().mkpath(path));  // a folder where the file should be
    TIniFile ini(path.toStdString());
    try {
        ini.WriteInteger("Settings", "Size", 2);
        QFAIL("no error");
    } catch (const kvistra::TIniWriteError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unable to write to ") + path);
    }
    QVERIFY(!QFile::exists(path + ".tmp"));
}

void IniFileTest::settingsPathFollowsAppdataThenXdg()
{
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());
    QCOMPARE(QString::fromStdString(kvistra::SettingsFilePath("kvistra")), dir.path() + "/kvistra/kvistra.ini");
    QVERIFY(QDir(dir.path() + "/kvistra").exists());
    qunsetenv("APPDATA");
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/xdg/").toUtf8());
    QCOMPARE(QString::fromStdString(kvistra::SettingsFilePath("kvistra")), dir.path() + "/xdg/kvistra/kvistra.ini");
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir.path().toUtf8());
    QCOMPARE(QString::fromStdString(kvistra::SettingsFilePath("kvistra")), dir.path() + "/.config/kvistra/kvistra.ini");
}

QTEST_MAIN(IniFileTest)
#include "tst_inifile.moc"
