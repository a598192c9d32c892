// Bad input through the window's chain: "Öppna" answered by the scripted
// dialogs, manual mode off, so that one command reads, corrects, saves and
// checks. Every file of the table ends in a clear Swedish message through the
// dialog interface or in a sound result (panes filled, the corrected file
// written next to the source), never in a crash or a hang, and the source is
// byte for byte as it was. Then "nothing lost": a save that fails half-way
// keeps the earlier corrected file, and a settings write that fails is
// reported and keeps the old settings file.
//
// The failing saves need the preload library that makes writes fail (ctest
// starts this program with it); run by hand without it, those cases skip.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "ErrorText.h"
#include "ChoiceGroup.h"
#include "FormFixture.h"
#include "Led.h"
#include "TextFile.h"

using namespace kvistra;
using namespace kvistra::test;  // the fixture, its page and steps

namespace {

// The scripted dialogs with a hook that runs once a file has been chosen,
// before the window goes on: the moment between choosing and reading.
class THookedDialogs final : public Dialogs {
public:
    explicit THookedDialogs(TScriptedDialogs& inner) : inner_(inner) {}
    std::function<void(const QString&)> afterChoice;

    MsgAnswer Message(QWidget* parent, const QString& text, const QString& title, MsgButtons buttons) override
    {
        return inner_.Message(parent, text, title, buttons);
    }
    bool OpenFile(QWidget* parent, const OpenFileRequest& request, QString& chosen) override
    {
        const bool ok = inner_.OpenFile(parent, request, chosen);
        if (ok && afterChoice)
            afterChoice(chosen);
        return ok;
    }
    bool SaveFile(QWidget* parent, const OpenFileRequest& request, QString& chosen) override
    {
        return inner_.SaveFile(parent, request, chosen);
    }

private:
    TScriptedDialogs& inner_;
};

constexpr uid_t kNobody = 65534;

QByteArray ImageBytes()
{
    // A PNG header, then bytes of every value with NULs and breaks among them.
    static const char kHead[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0";
    QByteArray b(kHead, sizeof kHead - 1);
    quint32 x = 12345;
    for (int i = 0; i < 4000; ++i) {
        x = x * 1103515245u + 12345u;
        b += static_cast<char>(x >> 24);
    }
    return b;
}

QByteArray Utf16Le(const QByteArray& ascii)
{
    QByteArray out;
    for (char c : ascii)
        out += QByteArray(1, c) + QByteArray(1, '\0');
    return out;
}

QByteArray Deep(int levels)
{
    QByteArray s = "0 HEAD\n";
    for (int i = 1; i < levels; ++i)
        s += QByteArray::number(i) + " NOTE djup\n";
    return s + "0 TRLR\n";
}

// How a file is put in place: written as it is, a folder, a file that goes
// away once chosen, or a file the program may not read.
enum class Kind { File, Folder, Vanishing, Unreadable };

struct Case {
    const char* what;
    QString name;
    QByteArray bytes;
    Kind kind = Kind::File;
    int readEncoding = -1;  // an entry of the read group chosen before reading; -1: the open command's guess
    // Sound result: the rows the source pane must show (0: as many as the bytes give).
    int rows = -1;
    // Message: the text expected, "@" standing for the source path; "" when sound.
    QString message;
};

QString Expand(QString text, const QString& path)
{
    return text.replace(QLatin1Char('@'), path);
}

QString Reason(int err)
{
    return QString::fromStdString(SystemErrorText(err));
}

const QString kEmpty = QStringLiteral("Filen är tom.");
const QString kNotGedcom = QStringLiteral("Filen är ingen GEDCOM-fil: första raden är inte \"0 HEAD\".");

const std::vector<Case>& Table()
{
    static const std::vector<Case> cases = {
        {"empty file", "tom.ged", "", Kind::File, -1, -1, kEmpty},
        {"only blank rows", "blank.ged", " \r\n\r\n", Kind::File, -1, -1, kEmpty},
        {"one byte", "en.ged", "0", Kind::File, -1, -1, kNotGedcom},
        {"binary image", "bild.ged", ImageBytes(), Kind::File, -1, -1, kNotGedcom},
        {"NUL bytes", "nul.ged", QByteArray("0 HEAD\n1 NOTE a\0b\n\0\n0 TRLR\n", 26), Kind::File, -1, -1,
         QStringLiteral("2 rader innehåller NUL-tecken: fel läskodning?")},
        {"UTF-16 without a mark", "le.ged", Utf16Le("0 HEAD\r\n1 NOTE a\r\n0 TRLR\r\n"), Kind::File, -1, 3, {}},
        {"invalid UTF-8", "bad8.ged", "0 HEAD\n1 NOTE \xC3\x28 \xE2\x82\n0 TRLR\n", Kind::File, -1, 3, {}},
        // Bytes that are not valid in the chosen encoding stop the chain before the correction.
        {"invalid UTF-8 read as UTF-8", "bad8u.ged", "0 HEAD\n1 NOTE \xC3\x28 \xE2\x82\n0 TRLR\n", Kind::File, kEncUtf8,
         -1, QStringLiteral("1 rad kunde inte läsas som UTF-8: fel läskodning?")},
        {"UTF-16 with an odd number of bytes", "udda.ged", Utf16Le("0 HEAD\r\n0 TRLR\r\n") + "A", Kind::File,
         kEncUnicode, -1, QStringLiteral("1 rad kunde inte läsas som UNICODE: fel läskodning?")},
        {"windows-1252 read as UTF-7", "sju.ged", "0 HEAD\n1 NOTE Sl\xE4kten\n2 CONT \xC5sa\n0 TRLR\n", Kind::File,
         kEncUtf7, -1, QStringLiteral("2 rader kunde inte läsas som UTF-7: fel läskodning?")},
        {"windows-1252 read as ASCII", "ascii.ged", "0 HEAD\n1 NOTE \xD6rebro\n0 TRLR\n", Kind::File, kEncAscii, -1,
         QStringLiteral("1 rad kunde inte läsas som ASCII: fel läskodning?")},
        {"UTF-7 read as UTF-7", "utf7.ged", "0 HEAD\n1 NOTE Sl+AOQ-kten\n0 TRLR\n", Kind::File, kEncUtf7, 3, {}},
        {"CR-only line ends", "cr.ged", "0 HEAD\r1 GEDC\r2 VERS 5.5.1\r1 CHAR ANSEL\r0 TRLR\r", Kind::File, -1, 5, {}},
        {"a row of 1,000,000 characters",
         "lang.ged",
         "0 HEAD\n1 NOTE " + QByteArray(1000000, 'x') + "\n0 TRLR\n",
         Kind::File,
         -1,
         3,
         {}},
        {"50 levels deep", "djup.ged", Deep(50), Kind::File, -1, 51, {}},
        {"a 0-byte file named .ged", ".ged", "", Kind::File, -1, -1, kEmpty},
        {"a folder named like a GEDCOM file", "x.ged", "", Kind::Folder, -1, -1, "Kan inte läsa @: " + Reason(EISDIR)},
        {"a file that goes away once chosen", "borta.ged", "0 HEAD\n0 TRLR\n", Kind::Vanishing, -1, -1,
         "Kan inte läsa @: " + Reason(ENOENT)},
        {"a file without read permission", "låst.ged", "0 HEAD\n0 TRLR\n", Kind::Unreadable, -1, -1,
         "Kan inte läsa @: " + Reason(EACCES)},
    };
    return cases;
}

// The rows the text-file layer gives for the bytes: what the pane must show.
QStringList DecodedRows(const QByteArray& bytes, int encoding)
{
    const DecodedText d = DecodeBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                      encoding);
    QStringList rows;
    for (auto r : d.lines)
        rows << QString::fromUtf16(r.data(), static_cast<qsizetype>(r.size()));
    return rows;
}

QStringList PaneRows(TPane* pane)
{
    QStringList rows;
    for (int i = 0; i < pane->RowCount(); ++i)
        rows << pane->Row(i);
    return rows;
}

// Switches the effective user for a scope (root only), so that permissions bite.
class TEffectiveUser {
public:
    explicit TEffectiveUser(uid_t uid) : active_(::geteuid() == 0 && uid != 0)
    {
        if (active_)
            active_ = ::setegid(uid) == 0 && ::seteuid(uid) == 0;
    }
    ~TEffectiveUser()
    {
        if (active_) {
            (void)!::seteuid(0);
            (void)!::setegid(0);
        }
    }
    bool Active() const { return active_; }

private:
    bool active_;
};

bool FailWriteLoaded()
{
    const QByteArray preload = qgetenv("LD_PRELOAD");
    return preload.contains("failwrite");
}

}  // namespace

class BadInputTest : public QObject {
    Q_OBJECT
private:
    TFormFixture f;
    std::unique_ptr<THookedDialogs> hooked;
    // Bytes the preload library has counted so far; it counts for the whole process.
    static inline qint64 failCounted = 0;

    void Start()
    {
        hooked = std::make_unique<THookedDialogs>(*f.dialogs);
        f.w = std::make_unique<TGedcom_MainForm>(*hooked, nullptr, QStringLiteral("kvistra"));
    }
    QStringList Entries(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    // Makes writes to files under folder fail after n more bytes (disk full).
    static void FailWritesAfter(const QString& folder, qint64 n)
    {
        failCounted += n;
        qputenv("KVISTRA_FAIL_DIR", (folder + "/").toUtf8());
        qputenv("KVISTRA_FAIL_AFTER", QByteArray::number(failCounted));
    }
    static void StopFailing()
    {
        qunsetenv("KVISTRA_FAIL_DIR");
        qunsetenv("KVISTRA_FAIL_AFTER");
        qunsetenv("KVISTRA_FAIL_RENAME");
    }

private Q_SLOTS:
    void init() { f.SetUp(); }
    void cleanup()
    {
        StopFailing();
        if (f.w)
            f.w->setAttribute(Qt::WA_DeleteOnClose, false);
        f.TearDown();
        hooked.reset();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void badFiles_data();
    void badFiles();
    void emptyFileResetsTheFigures();
    void failedSaveKeepsEarlierFile_data();
    void failedSaveKeepsEarlierFile();
    void failedSettingsWriteKeepsOldSettings_data();
    void failedSettingsWriteKeepsOldSettings();
};

// An empty file read after a corrected one: the figures and results of the
// earlier file go, and the window says why nothing is corrected.
void BadInputTest::emptyFileResetsTheFigures()
{
    Start();
    const QString good = f.Path("bra.ged"), empty = f.Path("tom.ged");
    f.WriteFile(good, "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @I1@ INDI\n1 BURI\n0 TRLR\n");
    f.WriteFile(empty, "");
    f.dialogs->QueueFile(good);
    f.page().open();
    QVERIFY(!f.page().rowsRead()->text().isEmpty());
    QVERIFY(!f.page().rowsCorrected()->text().isEmpty());
    QVERIFY(!f.page().corrected()->IsEmpty());
    const int before = f.MessageTexts().size();
    f.dialogs->QueueFile(empty);
    f.page().open();
    QCOMPARE(f.MessageTexts().mid(before), QStringList{QStringLiteral("Filen är tom.")});
    QCOMPARE(f.page().rowsInFile()->text(), QStringLiteral("0"));
    QVERIFY(f.page().rowsRead()->text().isEmpty());
    QVERIFY(f.page().rowsCorrected()->text().isEmpty());
    QVERIFY(f.page().corrected()->IsEmpty());
    QVERIFY(f.page().errorList()->IsEmpty());
}

void BadInputTest::badFiles_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < Table().size(); ++i)
        QTest::newRow(Table()[i].what) << static_cast<int>(i);
}

void BadInputTest::badFiles()
{
    QFETCH(int, index);
    const Case& c = Table()[static_cast<std::size_t>(index)];
    const QString folder = f.Path("källa");
    QVERIFY(QDir().mkpath(folder));
    const QString source = folder + "/" + c.name;
    if (c.kind == Kind::Folder)
        QVERIFY(QDir().mkpath(source));
    else
        f.WriteFile(source, c.bytes);

    Start();
    const bool root = ::geteuid() == 0;
    std::unique_ptr<TEffectiveUser> nobody;
    if (c.kind == Kind::Vanishing) {
        hooked->afterChoice = [](const QString& chosen) { QFile::remove(chosen); };
    } else if (c.kind == Kind::Unreadable) {
        QVERIFY(QFile::setPermissions(source, QFile::WriteOwner));
        if (root) {
            // Root reads everything: the window runs as "nobody" from the choice
            // on, in folders that nobody may use.
            for (const QString& d : {f.dir->path(), f.Path("appdata"), f.Path("appdata/kvistra"), folder})
                QVERIFY(::chmod(QFile::encodeName(d).constData(), 0777) == 0);
            QVERIFY(::chmod(QFile::encodeName(f.IniPath()).constData(), 0666) == 0);
            hooked->afterChoice = [&nobody](const QString&) { nobody = std::make_unique<TEffectiveUser>(kNobody); };
        }
    }

    if (c.readEncoding >= 0) {
        // Manual mode for the open, the encoding chosen in the group, then the
        // chain from "Läs in" with manual mode off.
        f.page().manualSteps()->setChecked(true);
        f.dialogs->QueueFile(source);
        f.page().open();
        QTest::mouseClick(f.page().readEncoding()->Button(c.readEncoding), Qt::LeftButton);
        QCOMPARE(f.page().readEncoding()->ItemIndex(), c.readEncoding);
        f.page().manualSteps()->setChecked(false);
        f.page().read();
    } else {
        f.dialogs->QueueFile(source);
        f.page().open();
    }
    if (c.kind == Kind::Unreadable && root) {
        QVERIFY2(nobody && nobody->Active(), "cannot act as the user nobody");
        nobody.reset();
    }

    QCOMPARE(f.dialogs->unexpectedCount(), 0);
    const QStringList texts = f.MessageTexts();
    if (!c.message.isEmpty()) {
        // One clear message that names the file or what is wrong; the chain stops there.
        QCOMPARE(texts, QStringList{Expand(c.message, source)});
        QVERIFY(f.page().savedFile()->text().isEmpty());
        QVERIFY(!f.w->CorrectedFileSaved());
        QVERIFY(f.page().corrected()->IsEmpty());
        QVERIFY(!f.page().lamp(Step::Save)->IsOn() || f.page().lamp(Step::Save)->Color() != QColor(0, 128, 0));
        QStringList expected;
        if (c.kind != Kind::Vanishing)
            expected << c.name;
        QCOMPARE(Entries(folder), expected);  // nothing written beside it
        if (c.message.endsWith(QStringLiteral("fel läskodning?"))) {
            // The read lamp says where the chain stopped; the rows stay on show.
            QVERIFY(f.page().lamp(Step::Read)->IsOn() && f.page().lamp(Step::Read)->Color() == QColor(200, 0, 0));
            QVERIFY(!f.page().lamp(Step::Correct)->IsOn() ||
                    f.page().lamp(Step::Correct)->Color() != QColor(0, 128, 0));
            QCOMPARE(PaneRows(f.page().source()),
                     DecodedRows(c.bytes, c.readEncoding >= 0 ? c.readEncoding : kEncUnknown));
        }
    } else {
        // A sound result: every row in the source pane, a corrected pane, and
        // the corrected file beside the source.
        const int encoding = f.page().readEncoding()->ItemIndex();
        const QStringList rows = DecodedRows(c.bytes, encoding);
        if (c.rows > 0)
            QCOMPARE(rows.size(), c.rows);
        QCOMPARE(f.page().source()->RowCount(), rows.size());
        QVERIFY2(PaneRows(f.page().source()) == rows, "the source pane lost or changed text");
        QVERIFY(!f.page().corrected()->IsEmpty());
        const QString saved = f.page().savedFile()->text();
        QVERIFY2(f.w->CorrectedFileSaved(), qPrintable(texts.join(" | ")));
        QCOMPARE(QFileInfo(saved).absolutePath(), folder);
        QVERIFY(QFileInfo(saved).size() > 0);
        QCOMPARE(Entries(folder), (QStringList{c.name, QFileInfo(saved).fileName()}));
        // The corrected file holds the corrected pane's rows, each ended by CR LF.
        const QStringList savedRows = DecodedRows(f.ReadFile(saved), f.page().saveEncoding()->ItemIndex());
        QCOMPARE(savedRows.size(), f.page().corrected()->RowCount());
        QVERIFY2(savedRows == PaneRows(f.page().corrected()), "the corrected file differs from the corrected pane");
        // The check of the saved file may speak, but only through the dialogs.
        for (const QString& t : texts)
            QVERIFY(!t.isEmpty());
    }
    if (c.kind == Kind::File || c.kind == Kind::Unreadable) {
        QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY2(f.ReadFile(source) == c.bytes, "the source changed");
    } else if (c.kind == Kind::Folder) {
        QVERIFY(QFileInfo(source).isDir());
    }
}

// A save that fails half-way (the disk fills) or at its very end (the new
// file cannot take the old one's place) leaves the earlier corrected file
// and the source as they were, and says why.
void BadInputTest::failedSaveKeepsEarlierFile_data()
{
    QTest::addColumn<bool>("halfWay");
    QTest::addColumn<QString>("reason");
    QTest::newRow("write fails half-way") << true << Reason(ENOSPC);
    QTest::newRow("renaming over the old file fails") << false << Reason(EIO);
}

void BadInputTest::failedSaveKeepsEarlierFile()
{
    QFETCH(bool, halfWay);
    QFETCH(QString, reason);
    if (!FailWriteLoaded())
        QSKIP("the write-failing preload library is not loaded (ctest starts this program with it)");
    const QString folder = f.Path("släkt");
    QByteArray rows = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
    for (int i = 0; rows.size() < 200000; ++i)
        rows += "0 @I" + QByteArray::number(i) + "@ INDI\n1 NAME Karl /Berg/\n1 BURI\n2 DATE ABT 1850\n";
    rows += "0 TRLR\n";
    const QString source = f.Sample("släkt/stor.ged", rows);
    const QString target = folder + "/storCorr_UTF-8.ged";
    const QByteArray earlier = "0 HEAD\r\n1 NOTE tidigare rättad\r\n0 TRLR\r\n";
    f.WriteFile(target, earlier);

    Start();
    if (halfWay)
        FailWritesAfter(folder, 100000);
    else
        qputenv("KVISTRA_FAIL_RENAME", "1"), qputenv("KVISTRA_FAIL_DIR", (folder + "/").toUtf8());
    f.dialogs->QueueFile(source);
    f.page().open();
    StopFailing();

    QCOMPARE(f.dialogs->unexpectedCount(), 0);
    QVERIFY(!f.page().corrected()->IsEmpty());  // the correction itself went well
    // The box offers to save elsewhere; OK declines.
    QCOMPARE(f.MessageTexts(), QStringList{"Kan inte skriva " + target + ": " + reason +
                                           "\rVälj \"Spara som…\" för att spara filen i en annan mapp."});
    QCOMPARE(f.dialogs->messages()[0].buttons, MsgButtons::OkSaveAs);
    QVERIFY2(f.ReadFile(target) == earlier, "the earlier corrected file changed");
    QVERIFY2(f.ReadFile(source) == rows, "the source changed");
    QCOMPARE(Entries(folder), (QStringList{"stor.ged", "storCorr_UTF-8.ged"}));  // no temporary file left
    QVERIFY(f.page().savedFile()->text().isEmpty());
    QVERIFY(!f.w->CorrectedFileSaved());
    QVERIFY(!f.page().lamp(Step::Save)->IsOn() || f.page().lamp(Step::Save)->Color() != QColor(0, 128, 0));
    // Nothing chains on: the check does not run on a file that was not saved.
    QVERIFY(!f.page().lamp(Step::Validate)->IsOn() || f.page().lamp(Step::Validate)->Color() != QColor(0, 128, 0));

    // The same save, the disk no longer full, replaces the earlier file.
    f.page().manualSteps()->setChecked(true);
    f.page().save();
    QCOMPARE(f.page().savedFile()->text(), target);
    QVERIFY(
        f.ReadFile(target).startsWith("\xEF\xBB\xBF"
                                      "0 HEAD\r\n"));
}

// A settings write that fails is reported as "Unable to write to <path>" and
// the old settings file stays readable with its old content: the temporary
// file beside it cannot be made (its name is taken by a folder), or the disk
// fills while it is written.
void BadInputTest::failedSettingsWriteKeepsOldSettings_data()
{
    AddBoolRows("diskFull", "temporary file cannot be made", "disk fills while writing");
}

void BadInputTest::failedSettingsWriteKeepsOldSettings()
{
    QFETCH(bool, diskFull);
    if (diskFull && !FailWriteLoaded())
        QSKIP("the write-failing preload library is not loaded (ctest starts this program with it)");
    const QString source = f.Sample("a.ged", "0 HEAD\n0 TRLR\n");
    Start();
    QCOMPARE(f.MessageTexts(), QStringList());
    const QByteArray old = f.ReadFile(f.IniPath());
    QVERIFY(old.contains("rgSaveFileType_2=3"));
    const QString unable = "Unable to write to " + f.IniPath();

    auto failing = [&] {
        if (diskFull)
            FailWritesAfter(f.Path("appdata/kvistra"), 10);
        else
            QVERIFY(QDir().mkpath(f.IniPath() + ".tmp"));
    };
    auto recover = [&] {
        StopFailing();
        QDir(f.IniPath() + ".tmp").removeRecursively();
    };
    auto expectOld = [&](int messages) {
        QCOMPARE(f.MessageTexts().size(), messages);
        QCOMPARE(f.MessageTexts().last(), unable);
        QCOMPARE(f.dialogs->messages().last().title, QStringLiteral("Kvistra"));
        QCOMPARE(f.ReadFile(f.IniPath()), old);
        QCOMPARE(f.Ini().ReadInteger("Settings", "rgSaveFileType_2", -1), 3);
        QCOMPARE(Entries(f.Path("appdata/kvistra")),
                 diskFull ? QStringList{"kvistra.ini"} : (QStringList{"kvistra.ini", "kvistra.ini.tmp"}));
    };

    // "Öppna" stores the file name first; the chain stops at the failure.
    failing();
    f.dialogs->QueueFile(source);
    f.page().open();
    expectOld(1);
    QVERIFY(f.page().source()->IsEmpty());

    // A click on the save group.
    QTest::mouseClick(f.page().saveEncoding()->Button(5), Qt::LeftButton);
    expectOld(2);

    // Closing reports it too, and still closes.
    QVERIFY(f.w->close());
    expectOld(3);
    recover();

    // With the disk writable again, the settings file takes new values.
    Start();
    QTest::mouseClick(f.page().saveEncoding()->Button(5), Qt::LeftButton);
    QCOMPARE(f.Ini().ReadInteger("Settings", "rgSaveFileType_2", -1), 5);
}

QTEST_MAIN(BadInputTest)
#include "tst_badinput.moc"
