// The correct command and the GEDCOM version choice.
#include "Gedcom_Main.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QThread>
#include <optional>

#include "ChoiceGroup.h"
#include "Dialogs.h"
#include "Gedcom_Convert.h"
#include "IniFile.h"
#include "Pane.h"
#include "StepRunner.h"
#include "RowMap.h"
#include "TextFile.h"
#include "WaitCursor.h"
#include "CorrectChain.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kvistra {

namespace {
const char* const kSettings = "Settings";

std::u16string_view View(const QString& s)
{
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

QString ToQString(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The source pane's rows one at a time, for the look at its first rows.
class PaneRows final : public LineSource {
public:
    explicit PaneRows(const TPane* pane) : pane_(pane) {}
    int Count() const override { return pane_->RowCount(); }
    std::u16string_view Line(int index) const override
    {
        row_ = pane_->Row(index);
        return View(row_);
    }

private:
    const TPane* pane_;
    mutable QString row_;
};
}  // namespace

void TGedcom_MainForm::acCorrectFileExecute()
{
    FCorrectedFileSaved = false;
    edCorrectFileName->clear();
    CorrectedRows->clear();
    if (Gedcomfile->IsEmpty()) {
        dialogs_.Message(this, QStringLiteral("Gedcomfilen är inte inläst .\r"), QStringLiteral("Läs in Gedcomfil."),
                         MsgButtons::Ok);
        return;
    }
    if (KindOfSource(PaneRows(Gedcomfile)) == SourceKind::NotGedcom) {
        dialogs_.Message(this, QStringLiteral("Filen är ingen GEDCOM-fil: första raden är inte \"0 HEAD\"."),
                         QStringLiteral("Läs in Gedcomfil."), MsgButtons::Ok);
        return;
    }
    TWaitCursor hourglass;
    // The version step may find the shown result out of date and clear it
    // first; the counters follow it.
    ReadVersionFromHeader(Gedcomfile);
    rgVersion->repaint();
    CorrectRows->setText(QString::number(Gedcomfile->RowCount()));
    CorrectRows->repaint();
    QThread::msleep(2);

    // The source rows as the pane holds them; the pass runs on the worker
    // and fills lists of its own.
    const std::shared_ptr<const Utf8Rows> rows = SourceRows();
    const bool choice = StrictSaveChoiceOpen();
    // The ANSEL of a strict correction before goes back to the version's choice.
    if (!choice && !Gedcom7() && FSaveEncodingByVersion && rgVersion->ItemIndex() >= 0)
        ShowChosenSaveEncoding(SaveEncodingForVersion(rgVersion->ItemIndex()));
    const int saveEncoding = SaveEncoding();
    const bool strict = cbStrictGedcom->isChecked() || Gedcom7();
    const bool gedcom7 = Gedcom7();
    const bool source70 = FSource70, taken70 = FGedcom7ByHeader;
    const std::u16string exeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdU16String();
    FRowMap.Clear();
    Gedcomfile->ClearMarks();

    // The corrected rows are kept in the pane's own form, and handed to it
    // as they are; the pane's copy then takes their place.
    auto corrected = std::make_shared<Utf8Rows>();
    MemoryLineList errors, media;
    TRowMap map;
    TChangeMarks marks;
    // The panes' documents, filled by the work.
    const std::size_t size = rows->Bytes().size();
    std::unique_ptr<TPaneDocument> correctedShown = CorrectedFile->NewDocument(size);
    std::unique_ptr<TPaneDocument> errorsShown = CorrectedLines->NewDocument(size / 8);
    std::unique_ptr<TPaneDocument> mediaShown = Mediafiler->NewDocument(size / 16);
    int count = 0;
    int chosen = saveEncoding;
    const bool done = RunStepWork(ledCorrectFile, QStringLiteral("Rättningen"), [&](TStepProgress& progress) {
        corrected->Reserve(static_cast<std::size_t>(rows->Count()) + 16, size + size / 8 + 1024);
        // One pass for a save encoding: whether every character it wrote is ASCII.
        const auto pass = [&](int encoding) -> std::optional<bool> {
            TGedCom_Converts engine(exeName);
            engine.SetStrict(strict);
            engine.SetGedcom7(gedcom7);
            engine.SetGedcom7Source(source70);
            if (choice && encoding == kEncAnsel)
                engine.SetFileNote(kSavedAsAnselText);
            if (taken70)
                engine.SetFileNote(kTakenAs70Text, Rule::Gedcom7Input);
            AsciiWatchSink watch(*corrected);
            count = engine.Convert_Gedcomfile(*rows, watch, errors, media, progress, Encoding(encoding).text);
            return watch.Ascii();
        };
        if (choice)
            chosen = StrictSaveByWrittenText(IsAsciiBytes(rows->Bytes()), pass);
        else
            pass(saveEncoding);
        map.Align(*rows, *corrected);
        progress.Checkpoint();
        marks = map.Marks(*rows, *corrected);
        progress.Checkpoint();
        correctedShown->AddBytes(corrected->Bytes());
        errorsShown->AddRows(errors);
        mediaShown->AddRows(media);
    });
    if (!done)
        return;
    if (choice)
        ShowChosenSaveEncoding(chosen);
    FRowMap = std::move(map);

    // Each pane is filled in one go.
    CorrectedFile->ShowDocument(std::move(correctedShown));
    corrected->Rebase(CorrectedFile->Utf8Text());
    FCorrected = corrected;
    FCorrectedRevision = CorrectedFile->Revision();
    MarkChanges(marks);
    CorrectedLines->ShowDocument(std::move(errorsShown));
    Mediafiler->ShowDocument(std::move(mediaShown));
    ProgressBar1->setValue(ProgressBar1->maximum());

    CorrectedRows->setText(QString::number(count) + QLatin1Char('/') + QString::number(CorrectedFile->RowCount()));
    CorrectedRows->repaint();

    UpdateMediaPanel();
    ShowCorrectionCurrent();
    SetLed(ledCorrectFile, true, kColorGreen);
    if (!Manual())
        acCorrectedFileSaveExecute();
}

namespace {
// The rows a pane shows, kept beside it: read from it again once it changed.
std::shared_ptr<const Utf8Rows> KeptRows(const TPane& pane, std::shared_ptr<const Utf8Rows>& kept, quint64& revision)
{
    if (!kept || revision != pane.Revision()) {
        kept = pane.Rows();
        revision = pane.Revision();
    }
    return kept;
}
}  // namespace

std::shared_ptr<const Utf8Rows> TGedcom_MainForm::SourceRows()
{
    return KeptRows(*Gedcomfile, FSource, FSourceRevision);
}

std::shared_ptr<const Utf8Rows> TGedcom_MainForm::CorrectedText()
{
    return KeptRows(*CorrectedFile, FCorrected, FCorrectedRevision);
}

void TGedcom_MainForm::ReadVersionFromHeader(TPane* memo)
{
    // The version row is looked for among the first rows only.
    MemoryLineList header;
    for (int i = 0; i < kHeaderVersionRows && i < memo->RowCount(); ++i)
        header.AppendLine(View(memo->Row(i)));
    kvistra::ReadVersionFromHeader(header, [this](int version) { rgVersion->SetItemIndex(version); });
    rgVersion->repaint();
    FollowGedcom7Header(HeaderNames70(header));
}

void TGedcom_MainForm::FollowGedcom7Header(bool source70)
{
    FSource70 = source70;
    if (source70) {
        // Neither 5.5 nor 5.5.1: the version group shows no choice.
        const QSignalBlocker quiet(rgVersion);
        rgVersion->SetItemIndex(-1);
    }
    if (source70 == Gedcom7() || (!source70 && !FGedcom7ByHeader))
        return;
    FGedcom7ByHeader = source70;
    {
        const QSignalBlocker quiet(cbGedcom7);
        cbGedcom7->setChecked(source70);
    }
    ShowGedcom7Choice();
    ResetAfterRead();
}

void TGedcom_MainForm::rgVersionClick()
{
    const int version = rgVersion->ItemIndex();
    if (version < 0)
        return;
    // A 7.0 file keeps its version: nothing writes it back as 5.5 or 5.5.1.
    if (HeaderNames70(PaneRows(Gedcomfile))) {
        {
            const QSignalBlocker quiet(rgVersion);
            rgVersion->SetItemIndex(-1);
        }
        dialogs_.Message(this,
                         QStringLiteral("Filen är en GEDCOM 7.0-fil. Den rättas och sparas som GEDCOM 7.0 och kan inte "
                                        "skrivas om till version 5.5 eller 5.5.1."),
                         QStringLiteral("Gedcom-version"), MsgButtons::Ok);
        return;
    }
    ReplaceHeaderRow(QStringLiteral("2 VERS"), ToQString(VersionRow(version)));
    ResetAfterRead();
    rgSaveFileType_2->SetItemIndex(Gedcom7() ? kEncUtf8 : SaveEncodingForVersion(version));
    FSaveEncodingByVersion = true;
}

bool TGedcom_MainForm::StrictSaveChoiceOpen() const
{
    const int version = rgVersion->ItemIndex();
    return cbStrictGedcom->isChecked() && !Gedcom7() && FSaveEncodingByVersion && version >= 0 &&
           SaveEncodingForVersion(version) == kEncAscii;
}

void TGedcom_MainForm::ShowChosenSaveEncoding(int encoding)
{
    if (encoding == rgSaveFileType_2->ItemIndex())
        return;
    {
        const QSignalBlocker quiet(rgSaveFileType_2);
        rgSaveFileType_2->SetItemIndex(encoding);
    }
    Ini().WriteInteger(kSettings, rgSaveFileType_2->objectName().toStdString(), encoding);
}

// Strict mode on or off: stored at once, and the corrected pane, made the
// other way, goes as at a version change.
void TGedcom_MainForm::cbStrictGedcomClick()
{
    Ini().WriteInteger(kSettings, "StrictGedcom", cbStrictGedcom->isChecked() ? 1 : 0);
    ResetAfterRead();
}

bool TGedcom_MainForm::Gedcom7() const
{
    return cbGedcom7->isChecked();
}

// 7.0 on or off: stored at once; the corrected pane, made the other way,
// goes as at a version change.
void TGedcom_MainForm::cbGedcom7Click()
{
    FGedcom7ByHeader = false;
    Ini().WriteInteger(kSettings, "Gedcom7", Gedcom7() ? 1 : 0);
    ShowGedcom7Choice();
    ResetAfterRead();
}

void TGedcom_MainForm::ShowGedcom7Choice()
{
    const bool on = Gedcom7();
    {
        const QSignalBlocker quiet(cbStrictGedcom);
        cbStrictGedcom->setChecked(on || Ini().ReadInteger(kSettings, "StrictGedcom", 0) == 1);
    }
    cbStrictGedcom->setEnabled(!on);
    for (int i = 0; i < rgSaveFileType_2->Count(); ++i)
        rgSaveFileType_2->Button(i)->setEnabled(!on || i == kEncUtf8);
    const QSignalBlocker quiet(rgSaveFileType_2);
    if (on)
        rgSaveFileType_2->SetItemIndex(kEncUtf8);
    else
        LoadRadioGroupIndex(rgSaveFileType_2);
}

void TGedcom_MainForm::ReplaceHeaderRow(const QString& find, const QString& replacement)
{
    const int at = FindHeaderRow(*SourceRows(), View(find));
    if (at < 0)
        return;
    // The rows kept beside the pane are read from it again when next asked for.
    Gedcomfile->ReplaceRow(at, replacement);
}

}  // namespace kvistra
