// The media panel: the folder history in the settings file, the panel update
// after a correction and opening the media file of a line.
#include "Gedcom_Main.h"

#include <QApplication>
#include <QComboBox>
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

}  // namespace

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
    // The first line's folder, as the exporter wrote it.
    const QString first = Mediafiler->Row(0);
    const qsizetype cut = std::max(first.lastIndexOf(QLatin1Char('\\')), first.lastIndexOf(QLatin1Char(':')));
    const QString candidate = cut < 0 ? QString() : first.left(cut + 1);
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

    QString folder = cbMediaPaths->currentText();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The exporter writes Windows names: a backslash separates folders.
    QString name = row.mid(row.indexOf(QLatin1Char(';')) + 1).left(kMostNameLength);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = folder + name;

    if (!QFileInfo(path).isFile()) {  // follows a link to its target
        dialogs_.Message(this, QStringLiteral("Filen finns inte.\r\"") + path + QStringLiteral("\""),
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
