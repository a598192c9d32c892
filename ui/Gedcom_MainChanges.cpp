// See what changed: after a correction the corrected pane marks the rows the
// pass changed or added and the source pane the rows it removed; a row chosen
// in one pane shows the row it became or came from in the other, and an
// entry of the error list shows its person's rows in both. Also the resets
// that keep the window from showing the results of an earlier correction.
#include "Gedcom_Main.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>

#include "CheckResultPanel.h"
#include "Led.h"
#include "Pane.h"
#include "PathEdit.h"
#include "RowMap.h"

namespace kvistra {

namespace {

constexpr int kCounterpartLine = 3;  // a person's rows are shown from this screen line

const QString kRadPrefix = QStringLiteral("Rad: ");
const QString kCorrectedCaption = QStringLiteral("Rättad fil.");
const QString kCorrectAgainCaption = QStringLiteral("Rättad fil. Rätta igen.");
const QString kCorrectAgain = QStringLiteral("Rätta igen: ett val har ändrats sedan rättningen.");

// The source row of an error-list entry's "Rad: N" line (N counts from 1).
int EntryRow(const QString& line)
{
    if (!line.startsWith(kRadPrefix))
        return -1;
    qsizetype end = kRadPrefix.size();
    while (end < line.size() && line.at(end).isDigit())
        ++end;
    bool ok = false;
    const int n = line.mid(kRadPrefix.size(), end - kRadPrefix.size()).toInt(&ok);
    return ok ? n - 1 : -1;
}

}  // namespace

void TGedcom_MainForm::ClearCorrection()
{
    FCorrectedFileSaved = false;
    edCorrectFileName->clear();
    FRowMap.Clear();
    Gedcomfile->ClearMarks();
    CorrectedFile->ClearPane();
    CorrectedFile->ClearMarks();
    CorrectedLines->SetPaneText(QStringLiteral("Rättade rader"));
    CorrectedLines->ClearMarks();
    Mediafiler->ClearPane();
    gbMediaFiles->setTitle(QStringLiteral("Mediafiler. Dubbelklicka för att visa filen."));
    CorrectRows->clear();
    CorrectedRows->clear();
    ProgressBar1->setValue(0);
    FCheckPanel->ClearResult();
    tabResults->setTabText(tabResults->indexOf(FCheckPanel), FCheckPanel->Caption());
}

void TGedcom_MainForm::ResetResults()
{
    ClearCorrection();
    gbCorrectedfile->setTitle(kCorrectedCaption);
    gbErrorlist->setTitle(QStringLiteral("Fellista"));
    RowToCorrect_2->clear();
    tabResults->setCurrentWidget(gbErrorlist);
}

void TGedcom_MainForm::ResetAfterRead()
{
    SetLed(ledCorrectFile, true, kColorBlack);
    SetLed(ledCorrectedFileSave, true, kColorBlack);
    // The validate lamp is lit only by the chain; a lamp that is off stays off.
    if (ledValidateCorrectedfile->IsOn())
        SetLed(ledValidateCorrectedfile, true, kColorBlack);
    // Everything the correction showed goes together: nothing of it is true
    // for the new choice. Only a result that was on show is out of date: the
    // version the correction itself takes from the header says nothing.
    const bool hadResult = FCorrectedFileSaved || !CorrectedFile->IsEmpty();
    ClearCorrection();
    // With a file read and a result gone, the user is told what to do next.
    if (hadResult && !Gedcomfile->IsEmpty()) {
        gbCorrectedfile->setTitle(kCorrectAgainCaption);
        StatusPanel->setText(kCorrectAgain);
    }
}

void TGedcom_MainForm::ShowCorrectionCurrent()
{
    gbCorrectedfile->setTitle(kCorrectedCaption);
    if (StatusPanel->text() == kCorrectAgain)
        StatusPanel->clear();
}

void TGedcom_MainForm::MarkChanges(const TChangeMarks& marks)
{
    Gedcomfile->MarkRows(marks.sourceChanged, TPane::kChanged);
    Gedcomfile->MarkRows(marks.sourceRemoved, TPane::kRemoved);
    CorrectedFile->MarkRows(marks.corrected, TPane::kChanged);
}

void TGedcom_MainForm::PaneScrolled(TPane* pane, int firstRow)
{
    // A pane scrolled by the user takes the other one along, so that the
    // counterpart of its first row is the other's first row (the other
    // pane's scroll is the program's and goes no further).
    if (FRowMap.IsEmpty())
        return;
    TPane* other = pane == Gedcomfile ? CorrectedFile : Gedcomfile;
    const int row = pane == Gedcomfile ? FRowMap.CorrectedOf(firstRow) : FRowMap.SourceOf(firstRow);
    if (row >= 0)
        other->ScrollToRow(row);
}

void TGedcom_MainForm::SourceRowChosen(int row)
{
    if (FRowMap.IsEmpty())
        return;
    Gedcomfile->ShowCounterpart(-1, 0);
    CorrectedFile->ShowCounterpart(FRowMap.CorrectedOf(row), row - Gedcomfile->FirstVisibleRow());
}

void TGedcom_MainForm::CorrectedRowChosen(int row)
{
    if (FRowMap.IsEmpty())
        return;
    CorrectedFile->ShowCounterpart(-1, 0);
    Gedcomfile->ShowCounterpart(FRowMap.SourceOf(row), row - CorrectedFile->FirstVisibleRow());
}

void TGedcom_MainForm::ErrorRowChosen(int row)
{
    if (FRowMap.IsEmpty())
        return;
    // An entry is the person's name and one or more "Rad: N" lines; N is the
    // row being read when the entry was written, at or after the person's rows.
    int nameLine = row;
    while (nameLine >= 0 && CorrectedLines->Row(nameLine).startsWith(kRadPrefix))
        --nameLine;
    if (nameLine < 0)
        return;
    const QString name = CorrectedLines->Row(nameLine);
    int written = -1;
    for (int i = nameLine + 1; written < 0 && i < CorrectedLines->RowCount(); ++i) {
        if (!CorrectedLines->Row(i).startsWith(kRadPrefix))
            break;
        written = EntryRow(CorrectedLines->Row(i));
    }
    if (written < 0)
        return;
    // The person's NAME row: the last one at or before that row with the
    // entry's name; its record begins at the "0" row above it.
    int at = std::min(written, FRowMap.SourceRows() - 1);
    for (; at >= 0; --at) {
        const QString r = Gedcomfile->Row(at);
        if (r.mid(2, 4) == QLatin1String("NAME") && r.mid(7, 30) == name)
            break;
    }
    if (at < 0)
        return;
    int record = at;
    while (record > 0 && !Gedcomfile->Row(record).startsWith(QLatin1String("0 ")))
        --record;
    const int line = std::min(kCounterpartLine, at - record);
    Gedcomfile->ShowCounterpart(at, line);
    CorrectedFile->ShowCounterpart(FRowMap.CorrectedOf(at), line);
}

}  // namespace kvistra
