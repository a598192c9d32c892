#pragma once
// TPane: one of the window's four text panes. An editable QScintilla editor
// in UTF-8 mode that never wraps, scrolls both ways and numbers its rows in
// a margin; one pane line is one file row. A pane is always filled in one go
// (SetRows / SetPaneText), never line by line.

#include <Qsci/qsciscintilla.h>

#include <string_view>
#include <vector>

namespace kvistra {

class TPane : public QsciScintilla {
    Q_OBJECT
public:
    explicit TPane(QWidget* parent = nullptr);

    // Replaces the whole text; rows are joined with LF.
    void SetPaneText(const QString& text);
    void SetRows(const std::vector<std::u16string_view>& rows);
    void SetRows(std::u16string_view joinedWithBreaks);  // "a\nb\n": the final break is dropped
    void ClearPane() { SetPaneText(QString()); }

    // The whole text, NUL characters included.
    QString PaneText() const;
    bool IsEmpty() const { return length() == 0; }
    // Number of rows: 0 for an empty pane; a break at the very end adds none.
    int RowCount() const;
    // Row i without its line break; empty outside the pane.
    QString Row(int i) const;
    // Replaces row i (which must exist) with text, keeping its line break.
    void ReplaceRow(int i, const QString& text);
    // The row that holds the caret.
    int CaretRow() const;
    // Puts the caret on row i, selects the row and scrolls it into view;
    // false when the pane has no such row.
    bool GoToRow(int i);

private:
    void FitNumberMargin();
};

}  // namespace kvistra
