#pragma once
// TPane: one of the window's four text panes. A QScintilla editor (editable
// unless set read-only; the program fills a read-only pane all the same)
// in UTF-8 mode that never wraps, scrolls both ways and numbers its rows in
// a margin; one pane line is one file row. A pane is always filled in one go
// (SetRows / SetPaneText), never line by line. Rows can be marked (changed,
// removed, the counterpart of a row chosen in another pane); files dropped on
// a pane are handed on, not pasted.

#include <Qsci/qsciscintilla.h>

#include <QStringList>
#include <string_view>
#include <vector>

class QMimeData;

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

    // Row marks: a background for rows the correction changed or added, one
    // for rows it removed, and an arrow in the margin at the counterpart of a
    // row chosen in another pane.
    enum Mark { kChanged = 1, kRemoved = 2, kCounterpart = 3 };
    void MarkRows(const std::vector<int>& rows, Mark mark);
    void ClearMarks();
    bool HasMark(int row, Mark mark) const;
    // Scrolls so that row i stands screenLine lines below the top, and puts
    // the counterpart arrow on it; the caret stays where it is.
    void ShowCounterpart(int i, int screenLine);
    int FirstVisibleRow() const;
    // Scrolls so that row i is the first one shown; the caret stays.
    void ScrollToRow(int i);

Q_SIGNALS:
    // The user put the caret on another row (a click or a key).
    void RowChosen(int row);
    // Local files were dropped on the pane.
    void FilesDropped(const QStringList& paths);
    // The user scrolled the pane (by the wheel, the scroll bar or the keys;
    // not the program's own scrolls); firstRow is the first row shown.
    void Scrolled(int firstRow);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FitNumberMargin();
    int lastRow_ = -1;
    bool programScroll_ = false;  // the program scrolls: no Scrolled signal
};

// The local files a drag carries; empty when it carries none.
QStringList DroppedFiles(const QMimeData* data);

}  // namespace kvistra
