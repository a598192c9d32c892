// The correct command and the GEDCOM version choice.
#include "Gedcom_Main.h"

#include <QCheckBox>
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
#include "ProgressBarIndicator.h"
#include "RowMap.h"
#include "TextFile.h"
#include "WaitCursor.h"
#include "Workflow.h"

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
    std::u16string_view Line(int index) const override {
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

    // The source pane's text, read once; the rows are views into it.
    const QString source = Gedcomfile->PaneText();
    ViewLineList rows;
    SplitLines(View(source), rows.Views());

    MemoryLineList corrected, errors, media;
    corrected.Reserve(static_cast<std::size_t>(rows.Count()) + 16, static_cast<std::size_t>(source.size()) + 1024);
    TProgressBarIndicator progress(ProgressBar1);
    int count = 0;
    FRowMap.Clear();
    Gedcomfile->ClearMarks();
    const bool choice = StrictSaveChoiceOpen();
    // One pass for a save encoding: whether every character it wrote is ASCII.
    const auto pass = [&](int encoding) -> std::optional<bool> {
        TGedCom_Converts engine(this, QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdU16String());
        engine.SetStrict(cbStrictGedcom->isChecked());
        if (choice && encoding == kEncAnsel)
            engine.SetFileNote(kSavedAsAnselText);
        AsciiWatchSink watch(corrected);
        count = engine.Convert_Gedcomfile(rows, watch, errors, media, progress, Encoding(encoding).text);
        return watch.Ascii();
    };
    if (choice) {
        ShowChosenSaveEncoding(StrictSaveByWrittenText(IsAsciiText(View(source)), pass));
    } else {
        // The ANSEL of a strict correction before goes back to the version's choice.
        if (FSaveEncodingByVersion && rgVersion->ItemIndex() >= 0)
            ShowChosenSaveEncoding(SaveEncodingForVersion(rgVersion->ItemIndex()));
        pass(SaveEncoding());
    }
    FRowMap.Align(rows, corrected);

    // Each pane is filled in one go.
    CorrectedFile->SetRows(corrected.Joined(u"\n"));
    MarkChanges(rows, corrected);
    CorrectedLines->SetRows(errors.Joined(u"\n"));
    Mediafiler->SetRows(media.Joined(u"\n"));
    ProgressBar1->setValue(ProgressBar1->maximum());

    CorrectedRows->setText(QString::number(count) + QLatin1Char('/') + QString::number(CorrectedFile->RowCount()));
    CorrectedRows->repaint();

    UpdateMediaPanel();
    ShowCorrectionCurrent();
    SetLed(ledCorrectFile, true, kColorGreen);
    if (!Manual())
        acCorrectedFileSaveExecute();
}

void TGedcom_MainForm::ReadVersionFromHeader(TPane* memo)
{
    // The version row is looked for among the first rows only.
    MemoryLineList header;
    for (int i = 0; i < kHeaderVersionRows && i < memo->RowCount(); ++i)
        header.AppendLine(View(memo->Row(i)));
    kvistra::ReadVersionFromHeader(header, [this](int version) { rgVersion->SetItemIndex(version); });
    rgVersion->repaint();
}

void TGedcom_MainForm::rgVersionClick()
{
    const int version = rgVersion->ItemIndex();
    if (version < 0)
        return;
    ReplaceHeaderRow(QStringLiteral("2 VERS"), ToQString(VersionRow(version)));
    ResetAfterRead();
    rgSaveFileType_2->SetItemIndex(SaveEncodingForVersion(version));
    FSaveEncodingByVersion = true;
}

bool TGedcom_MainForm::StrictSaveChoiceOpen() const
{
    const int version = rgVersion->ItemIndex();
    return cbStrictGedcom->isChecked() && FSaveEncodingByVersion && version >= 0 &&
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

void TGedcom_MainForm::ReplaceHeaderRow(const QString& find, const QString& replacement)
{
    const QString source = Gedcomfile->PaneText();
    ViewLineList rows;
    SplitLines(View(source), rows.Views());
    const int at = FindHeaderRow(rows, View(find));
    if (at >= 0)
        Gedcomfile->ReplaceRow(at, replacement);
}

}  // namespace kvistra
