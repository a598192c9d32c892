// The built-in check: when no external validator is chosen, "Validera rättad
// fil" checks the saved corrected file (read back as written) and the source
// pane against GEDCOM 5.5 / 5.5.1 (7.0 when the header names it) and shows the result on the page beside the
// error list. The chain only fills the page and names the counts on its tab;
// the user's own command also brings the page forward.
#include "Gedcom_Main.h"

#include <QFileInfo>
#include <QLineEdit>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

#include "CheckResultPanel.h"
#include <QTabWidget>
#include "ChoiceGroup.h"
#include "Dialogs.h"
#include "GedcomCheck.h"
#include "Pane.h"
#include "StepRunner.h"
#include "TextFile.h"
#include "WaitCursor.h"

namespace kvistra {

namespace {

// Whether the file begins with the byte-order mark of the encoding. Only a
// plain file is looked at again: a named pipe read once would wait here for
// a writer that never comes.
bool StartsWithMark(const std::string& path, int encoding)
{
    const std::string_view mark = Encoding(encoding).bom;
    struct stat st {};
    if (mark.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char head[4] = {};
    const std::size_t got = std::fread(head, 1, mark.size(), f);
    std::fclose(f);
    return std::string_view(head, got) == mark;
}

bool ValidEncoding(int i)
{
    return i >= 0 && i < kEncodingCount;
}

}  // namespace

void TGedcom_MainForm::RunBuiltInCheck(bool shown)
{
    const QString corrected = edCorrectFileName->text();
    if (!FCorrectedFileSaved || corrected.isEmpty() || !QFileInfo(corrected).isFile()) {
        dialogs_.Message(this, QStringLiteral("Rättad fil saknas.\rKör rättning och spara filen"),
                         QStringLiteral("Saknar rättad fil"), MsgButtons::Ok);
        return;
    }
    TWaitCursor hourglass;
    // The corrected file as it lies on disk, in the encoding it was saved in;
    // the source as the panes show it, with the encoding it was read in.
    const int encoding = ValidEncoding(FSavedEncoding) ? FSavedEncoding : SaveEncoding();
    const std::string correctedPath = corrected.toStdString();
    const std::shared_ptr<const Utf8Rows> source = Gedcomfile->IsEmpty() ? nullptr : SourceRows();
    const int read = rgReadFileType_2->ItemIndex();
    const std::string sourcePath = edGedcomRawFile->text().toStdString();
    std::vector<Problem> after;
    std::optional<CheckSummary> before;
    const bool checked = RunStepWork(
        ledValidateCorrectedfile, QStringLiteral("Kontrollen"), [&](TStepProgress& progress) {
            constexpr int kRowsPerPoint = 1 << 14;
            progress.Phase(0, 2);
            {
                // Read, decoded and checked row by row: the file is never whole in memory.
                GedcomChecker checker({encoding, StartsWithMark(correctedPath, encoding)});
                int rows = 0;
                std::string error;
                const auto check = [&](std::u16string_view row) {
                    checker.AddLine(row);
                    if (++rows % kRowsPerPoint == 0)
                        progress.Checkpoint();
                };
                if (!ReadTextRows(correctedPath, encoding, check, error))
                    throw std::runtime_error(error);
                after = checker.Finish();
            }
            progress.Phase(1, 2);
            if (source) {
                // Only the counts are shown: the problems are not kept.
                GedcomChecker checker(
                    {ValidEncoding(read) ? read : -1, ValidEncoding(read) && StartsWithMark(sourcePath, read)},
                    [](const ProblemView&) {});
                const int n = source->Count();
                for (int i = 0; i < n; ++i) {
                    checker.AddLine(source->Line(i));
                    if (i % kRowsPerPoint == kRowsPerPoint - 1)
                        progress.Checkpoint();
                }
                checker.Finish();
                before = checker.Summary();
            }
            progress.Phase(2, 2);
        });
    if (!checked)
        return;

    const CheckSummary counts = Summarize(after);
    FCheckPanel->ShowResult(corrected, before, counts, std::move(after));
    tabResults->setTabText(tabResults->indexOf(FCheckPanel), FCheckPanel->Caption());
    if (shown)
        tabResults->setCurrentWidget(FCheckPanel);
}

void TGedcom_MainForm::GoToCorrectedRow(int row)
{
    // Rows of the saved file are the rows of the corrected pane.
    if (!CorrectedFile->GoToRow(row - 1))
        return;
    activateWindow();
    CorrectedFile->setFocus();
}

}  // namespace kvistra
