#pragma once
// TCheckResultPanel: the result of the built-in GEDCOM check of a saved
// corrected file, shown inside the main window beside the error list: the
// counts of errors and warnings in the source and in the corrected file, and
// the corrected file's problems as a list. Double-clicking (or Enter on) a
// problem asks for that row of the corrected pane; a button asks for an
// external validator instead.

#include <QWidget>
#include <optional>
#include <vector>

#include "GedcomCheck.h"

class QLabel;
class QListView;
class QModelIndex;
class QPushButton;

namespace kvistra {

class TCheckResultPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCheckResultPanel(QWidget* parent = nullptr);

    // Shows the check of file: the source's counts (none when no source is
    // read), the corrected file's counts and its problems (ordered by row).
    // The list reads the problems as it shows them: a million of them cost
    // no item each.
    void ShowResult(const QString& file, const std::optional<CheckSummary>& before, const CheckSummary& after,
                    std::vector<Problem> problems);
    // Back to the empty panel of a file not yet checked.
    void ClearResult();
    // The short form of the last result for a tab caption ("Kontroll: 1 fel");
    // "Kontroll" when nothing is checked.
    QString Caption() const { return caption_; }

    // The row (1-based) an entry of the list stands for; 0 for the file as a
    // whole or the line that says there is nothing to show.
    static int RowOf(const QModelIndex& entry);

    QLabel* laFile = nullptr;
    QLabel* laBefore = nullptr;
    QLabel* laAfter = nullptr;
    QLabel* laComparison = nullptr;
    QListView* lbProblems = nullptr;
    QPushButton* btExternal = nullptr;

Q_SIGNALS:
    // A problem on this row (1-based) of the corrected file was chosen.
    void RowChosen(int row);
    // The user wants an external validator program.
    void ExternalValidatorWanted();

private:
    void Choose(const QModelIndex& entry);
    class TProblemList* problems_ = nullptr;
    QString caption_;
};

}  // namespace kvistra
