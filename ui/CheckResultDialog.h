#pragma once
// TCheckResultDialog: the result of the built-in GEDCOM check of a saved
// corrected file, in a window that does not block the main window: the counts
// of errors and warnings in the source and in the corrected file, and the
// corrected file's problems as a list. Double-clicking (or Enter on) a problem
// asks for that row of the corrected pane; a button asks for an external
// validator instead.

#include <QDialog>
#include <optional>
#include <vector>

#include "GedcomCheck.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kvistra {

class TCheckResultDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCheckResultDialog(QWidget* parent = nullptr);

    // Shows the check of file: the source's counts (none when no source is
    // read), the corrected file's counts and its problems (ordered by row).
    void ShowResult(const QString& file, const std::optional<CheckSummary>& before, const CheckSummary& after,
                    const std::vector<Problem>& problems);

    // The row (1-based) an item stands for; 0 for the file as a whole or the
    // line that says there is nothing to show.
    static int RowOf(const QListWidgetItem* item);

    QLabel* laFile = nullptr;
    QLabel* laBefore = nullptr;
    QLabel* laAfter = nullptr;
    QLabel* laComparison = nullptr;
    QListWidget* lbProblems = nullptr;
    QPushButton* btExternal = nullptr;
    QPushButton* btClose = nullptr;

Q_SIGNALS:
    // A problem on this row (1-based) of the corrected file was chosen.
    void RowChosen(int row);
    // The user wants an external validator program.
    void ExternalValidatorWanted();

private:
    void Choose(QListWidgetItem* item);
};

}  // namespace kvistra
