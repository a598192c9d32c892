// The media panel: the folder history in the settings file, the panel update
// after a correction and opening the media file of a line.
#include "Gedcom_Main.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QSignalBlocker>
#include <algorithm>
#include <string>

#include "Dialogs.h"
#include "IniFile.h"
#include "Launcher.h"
#include "Pane.h"

namespace kvistra {

namespace {

const char* const kPathsSection = "MediaPaths";
const char* const kIndexSection = "MediaPathsIndex";
constexpr int kStoredFolders = 11;  // Path0 ... Path10
// A hand-edited Count larger than this is not read key by key.
constexpr int kMostFoldersRead = 1000;
constexpr int kMostNameLength = 255;

std::string PathKey(int i)
{
    return "Path" + std::to_string(i);
}

// Position of folder in the list, letter case ignored; -1 when absent.
int FindFolder(const QComboBox* box, const QString& folder)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).compare(folder, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// How deep below the media folder a file is looked for by its name.
constexpr int kMediaSearchDepth = 4;
constexpr int kMostFoldersSearched = 5000;

}  // namespace

QString MediaFileName(const QString& name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    return name.mid(cut + 1);
}

QString FindMediaFile(const QString& folder, const QString& name)
{
    // The exporter writes Windows names: a backslash separates folders. A
    // relative name is first taken as it stands below the folder.
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool windowsAbsolute = relative.size() > 1 && relative.at(1) == QLatin1Char(':');
    if (!windowsAbsolute && !relative.startsWith(QLatin1Char('/')) && QFileInfo(folder + relative).isFile())
        return folder + relative;
    // Then by its file name: in the folder, then in its subfolders, the
    // nearest first, a few levels down.
    const QString file = MediaFileName(name);
    if (file.isEmpty())
        return {};
    QStringList level{folder};
    int searched = 0;
    for (int depth = 0; depth <= kMediaSearchDepth && !level.isEmpty(); ++depth) {
        QStringList next;
        for (const QString& dir : level) {
            if (++searched > kMostFoldersSearched)
                return {};
            const QString candidate = QDir(dir).filePath(file);
            if (QFileInfo(candidate).isFile())
                return candidate;
            const QFileInfoList subs = QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                               QDir::Name);
            for (const QFileInfo& sub : subs)
                next << sub.absoluteFilePath();
        }
        level = next;
    }
    return {};
}

void TGedcom_MainForm::cbMediaPathsEnter()
{
    const QString text = cbMediaPaths->currentText();
    const QSignalBlocker quiet(cbMediaPaths);
    cbMediaPaths->clear();
    const TIniFile ini = Ini();
    const int n = std::min(ini.ReadInteger(kIndexSection, "Count", 0), kMostFoldersRead);
    for (int i = 0; i < n; ++i) {
        const QString folder = QString::fromStdString(ini.ReadString(kPathsSection, PathKey(i)));
        if (!folder.isEmpty() && FindFolder(cbMediaPaths, folder) < 0)
            cbMediaPaths->addItem(folder);
    }
    const int index = ini.ReadInteger(kIndexSection, "Index", 0);
    if (index >= 0 && index < cbMediaPaths->count()) {
        cbMediaPaths->setCurrentIndex(index);
    } else {
        cbMediaPaths->setCurrentIndex(-1);
        cbMediaPaths->setEditText(text);
    }
}

void TGedcom_MainForm::cbMediaPathsExit()
{
    TIniFile ini = Ini();
    ini.EraseSection(kPathsSection);
    const QString text = cbMediaPaths->currentText();
    if (text.isEmpty())
        return;
    int selected = FindFolder(cbMediaPaths, text);
    if (selected < 0) {
        cbMediaPaths->insertItem(0, text);
        cbMediaPaths->setCurrentIndex(0);
        selected = 0;
    }
    const int last = std::min(cbMediaPaths->count(), kStoredFolders) - 1;
    for (int i = 0; i <= last; ++i) {
        const QString folder = cbMediaPaths->itemText(i);
        if (!folder.isEmpty())
            ini.WriteString(kPathsSection, PathKey(i), folder.toStdString());
    }
    ini.WriteInteger(kIndexSection, "Count", cbMediaPaths->count());
    // The entry that holds the text is the selected one, also when the user
    // typed it in other letter case.
    ini.WriteInteger(kIndexSection, "Index", selected);
}

void TGedcom_MainForm::UpdateMediaPanel()
{
    gbMediaFiles->setTitle(QStringLiteral("Mediafiler = ") + QString::number(Mediafiler->RowCount()) +
                           QStringLiteral(". Dubbelklicka för att visa filen."));
    // The folder of the first line's file, when it is a folder on this
    // system; the exporter's Windows folders ("C:\\Holger\\Bilder\\") are not,
    // and the folder the user chose stays (files are found there by name).
    const QString first = Mediafiler->Row(0);
    QString file = first.mid(first.indexOf(QLatin1Char(';')) + 1);
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype cut = file.lastIndexOf(QLatin1Char('/'));
    const QString candidate = cut < 0 ? QString() : file.left(cut + 1);
    if (!candidate.startsWith(QLatin1Char('/')) || !QFileInfo(candidate).isDir())
        return;
    if (FindFolder(cbMediaPaths, candidate) < 0) {
        cbMediaPaths->insertItem(0, candidate);
        cbMediaPaths->setCurrentIndex(0);
    }
}

void TGedcom_MainForm::MediafilerDblClick()
{
    if (Mediafiler->IsEmpty())
        return;
    const QString row = Mediafiler->Row(Mediafiler->CaretRow());

    const QString chosen = cbMediaPaths->currentText();
    QString folder = chosen;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString name = row.mid(row.indexOf(QLatin1Char(';')) + 1).left(kMostNameLength);
    // Without a chosen folder nothing is searched (that would be the whole disk).
    const QString path = chosen.isEmpty() ? QString() : FindMediaFile(folder, name);

    if (path.isEmpty()) {
        const QString where = chosen.isEmpty()
                                  ? QStringLiteral("Välj mappen med mediafilerna under \"Sökväg mediafiler\".")
                                  : QStringLiteral("Sökt i \"") + folder + QStringLiteral("\" och dess undermappar.");
        dialogs_.Message(this,
                         QStringLiteral("Filen finns inte.\r\"") + MediaFileName(name) + QStringLiteral("\"\r") + where,
                         QStringLiteral("Filen saknas"), MsgButtons::Ok);
        return;
    }
    // A media line comes from the GEDCOM file, which anyone can write: what
    // it names is opened as a document, never run.
    if (WouldRunAsProgram(path)) {
        dialogs_.Message(this,
                         QStringLiteral("Filen är ett program eller en programstartare och öppnas inte härifrån.\r\"") +
                             path + QStringLiteral("\""),
                         QStringLiteral("Filen öppnas inte"), MsgButtons::Ok);
        return;
    }
    OpenInProgram(QString(), QString(), path);
}

bool TGedcom_MainForm::InMediaPaths(const QWidget* w) const
{
    // The drop-down list is a window of its own, parented to the combo box.
    for (; w; w = w->parentWidget())
        if (w == cbMediaPaths)
            return true;
    return false;
}

void TGedcom_MainForm::MediaFocusChanged(QWidget* old, QWidget* now)
{
    const bool was = InMediaPaths(old), is = InMediaPaths(now);
    if (!was && is)
        cbMediaPathsEnter();
    else if (was && !is)
        cbMediaPathsExit();
}

}  // namespace kvistra
