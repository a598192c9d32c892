// Saving the corrected file and the error list next to the source, and the
// save-encoding change.
#include "Gedcom_Main.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>

#include "ChoiceGroup.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "Pane.h"
#include "StepRunner.h"
#include "TextFile.h"
#include "WaitCursor.h"
#include "CorrectChain.h"

namespace kvistra {

namespace {

std::u16string_view View(const QString& s)
{
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

// The corrected file's bytes in the encoding: a progress point every few
// thousand rows.
std::string EncodeRows(const LineSource& rows, int encoding, TStepProgress& progress, EncodeReport& report)
{
    constexpr int kRowsPerPoint = 1 << 14;
    LineEncoder encoder(encoding);
    const int count = rows.Count();
    // The text with its breaks, and the room that the longest row asks for at the end.
    std::size_t units = 0, longest = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t n = rows.Line(i).size();
        units += n + 2;
        longest = std::max(longest, n);
    }
    encoder.Reserve(units + 4 * longest + 12);
    progress.SetMax(count / kRowsPerPoint + 1);
    progress.SetPosition(0);
    for (int i = 0; i < count; ++i) {
        encoder.AddLine(rows.Line(i));
        if (i % kRowsPerPoint == kRowsPerPoint - 1)
            progress.StepIt();
    }
    encoder.Finish();
    report = encoder.Report();
    return encoder.TakeBytes();
}

// Rows of a pane's text, as views into it.
std::vector<std::u16string_view> RowsOf(const QString& text)
{
    std::vector<std::u16string_view> rows;
    SplitLines(View(text), rows);
    return rows;
}

// Why a target that exists may not be replaced, in the words of a failed
// write; empty when it may. A file marked read-only (no write permission for
// its owner) is how a file that must not be overwritten shows on this
// platform, although its folder would let a new file take its place.
std::string HeldTargetReason(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    if (!S_ISREG(st.st_mode))
        return "Kan inte skriva " + path + ": det är ingen vanlig fil";
    if ((st.st_mode & S_IWUSR) == 0)
        return "Kan inte skriva " + path + ": filen är skrivskyddad";
    return {};
}

}  // namespace

int TGedcom_MainForm::SaveEncoding() const
{
    // GEDCOM 7.0 is UTF-8 only. No entry selected counts as entry 0, "okänd".
    if (Gedcom7())
        return kEncUtf8;
    const int i = rgSaveFileType_2->ItemIndex();
    return i >= 0 && i < kEncodingCount ? i : kEncUnknown;
}

// Output names are made from the source named in the source-file box; a box
// that names no file (empty, or a folder) gives none.
static std::string OutputFor(const QString& source, std::u16string_view ending)
{
    if (source.isEmpty() || source.endsWith(QLatin1Char('/')) || QFileInfo(source).isDir())
        throw std::runtime_error("Ingen gedcomfil är vald. Välj en fil med \"Öppna\".");
    return OutputName(source.toStdString(), ending);
}

void TGedcom_MainForm::acCorrectedFileSaveExecute()
{
    if (CorrectedFile->IsEmpty()) {
        if (dialogs_.Message(this, QStringLiteral("Källfilen är inte rättad.\rVill du rätta"), QStringLiteral("Rätta"),
                             MsgButtons::OkCancel) == MsgAnswer::Ok)
            acCorrectFileExecute();
        return;
    }
    const int encoding = SaveEncoding();
    std::string target = OutputFor(edGedcomRawFile->text(), Gedcom7() ? kGedcom7Ending : Encoding(encoding).ending);
    if (encoding == kEncUtf7 &&
        dialogs_.Message(this, QStringLiteral("UTF-7 läses inte av GEDCOM-program. Spara ändå?"),
                         QStringLiteral("Spara rättad fil"), MsgButtons::OkCancel) != MsgAnswer::Ok)
        return;  // nothing written, nothing chained

    TWaitCursor hourglass;
    const std::shared_ptr<const LineSource> rows = CorrectedText();
    std::string bytes;
    EncodeReport report;
    if (!RunStepWork(ledCorrectedFileSave, QStringLiteral("Sparandet"),
                     [&](TStepProgress& progress) { bytes = EncodeRows(*rows, encoding, progress, report); }))
        return;  // nothing written, nothing chained
    if (report.unmappable > 0) {
        const QString ask = QStringLiteral(
                                "%1 tecken kan inte sparas som %2, första på rad %3.\r"
                                "De skrivs som \"?\". Vill du spara ändå?")
                                .arg(report.unmappable)
                                .arg(QStringView(Encoding(encoding).text.data(),
                                                 static_cast<qsizetype>(Encoding(encoding).text.size()))
                                         .toString())
                                .arg(report.firstRow);
        const QString title = QStringLiteral("Spara rättad fil");
        // ANSEL, GEDCOM's own character set, holds the letters ASCII cannot.
        const MsgAnswer answer = encoding == kEncAscii
                                     ? dialogs_.MessageWithOther(this, ask, title, QStringLiteral("Spara som ANSEL"))
                                     : dialogs_.Message(this, ask, title, MsgButtons::OkCancel);
        if (answer == MsgAnswer::Other) {
            SaveAsAnsel();
            return;
        }
        if (answer != MsgAnswer::Ok)
            return;  // nothing written, nothing chained
    }
    // Written on the worker to a file of its own that takes the target's
    // place when whole: a stop before that leaves the old file as it was.
    bool written = false;
    if (!RunStepWork(ledCorrectedFileSave, QStringLiteral("Sparandet"), [&](TStepProgress& progress) {
            progress.Checkpoint();
            std::string error = HeldTargetReason(target);
            written = error.empty() && WriteFileReplacing(target, bytes, error);
        }))
        return;
    // A write that fails (a read-only target, no folder, no access, disk
    // full) leaves the old file as it was and says why in one message, which
    // offers to save elsewhere; the chain goes on from there, or nothing
    // chains on.
    if (!written && !SaveOrSaveElsewhere(
                        bytes, {QStringLiteral("Spara rättad fil som"), kGedcomFilter, QStringLiteral("ged")}, target))
        return;
    edCorrectFileName->setText(QString::fromStdString(target));
    FCorrectedFileSaved = true;
    FSavedEncoding = encoding;
    SetLed(ledCorrectedFileSave, true, kColorGreen);
    if (!Manual())
        RunStep(3);
}

void TGedcom_MainForm::SaveAsAnsel()
{
    // The choice empties the corrected pane; its text, edits included, comes
    // back with the CHAR rows that named ASCII naming ANSEL, and is saved so.
    const int before = SaveEncoding();
    const QString text = CorrectedFile->PaneText();
    rgSaveFileType_2->SetItemIndex(kEncAnsel);
    CorrectedFile->SetPaneText(text);
    const ViewLineList rows(RowsOf(text));
    for (const int i : CharRowsNaming(rows, before))
        CorrectedFile->ReplaceRow(i, QString::fromStdU16String(CharRowRenamed(rows.Line(i), kEncAnsel)));
    acCorrectedFileSaveExecute();
}

bool TGedcom_MainForm::SaveOrSaveElsewhere(const std::string& bytes, const SaveAsRequest& what, std::string& target)
{
    std::string error = HeldTargetReason(target);
    if (error.empty() && WriteFileReplacing(target, bytes, error))
        return true;
    const QString name = QFileInfo(QString::fromStdString(target)).fileName();
    for (;;) {
        const MsgAnswer a = dialogs_.Message(
            this,
            QString::fromStdString(error) +
                QStringLiteral("\rVälj \"Spara som…\" för att spara filen i en annan mapp."),
            QStringLiteral("Skrivfel"), MsgButtons::OkSaveAs);
        if (a != MsgAnswer::SaveAs)
            return false;
        OpenFileRequest r;
        r.title = what.title;
        r.filter = what.filter;
        r.defaultSuffix = what.suffix;
        r.folder = QDir::homePath();
        r.fileName = QDir(r.folder).filePath(name);
        QString chosen;
        if (!dialogs_.SaveFile(this, r, chosen))
            return false;
        error = HeldTargetReason(chosen.toStdString());
        if (error.empty() && WriteFileReplacing(chosen.toStdString(), bytes, error)) {
            target = chosen.toStdString();
            return true;
        }
    }
}

void TGedcom_MainForm::acSaveErrorlistExecute()
{
    std::string target = OutputFor(edGedcomRawFile->text(), kErrorlistEnding);
    const QString text = CorrectedLines->PaneText();
    if (SaveOrSaveElsewhere(EncodeAnsi(RowsOf(text)),
                            {QStringLiteral("Spara fellista som"), QStringLiteral("Textfiler (*.txt);;Alla filer (*)"),
                             QStringLiteral("txt")},
                            target))
        gbErrorlist->setTitle(QString::fromStdString(target));
}

void TGedcom_MainForm::rgSaveFileType_2Click()
{
    // A choice of the user's own (the version step marks its own afterwards).
    FSaveEncodingByVersion = false;
    Ini().WriteInteger("Settings", rgSaveFileType_2->objectName().toStdString(), rgSaveFileType_2->ItemIndex());
    ResetAfterRead();
}

}  // namespace kvistra
